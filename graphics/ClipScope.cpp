// Saving, narrowing and restoring the device viewport and the engine's drawing origin.
#include "graphics/ClipScope.h"

#include "graphics/IMResourceManager.h"

#include <algorithm>

// Shifts the rectangle by the current origin, cuts it by the current viewport, and narrows the
// viewport to what is left. The destructor puts viewport and origin back, so nested scopes must
// end in reverse order of their making.
ClipScope::ClipScope(const RECT& rect)
{
    device = g_engine ? g_engine->Device() : nullptr;
    if (!device)
        return;
    device->GetViewport(&savedViewport);
    savedOrigin = g_engine->Origin();
    const D3DVIEWPORT9& view = savedViewport;
    clip = RECT{std::max(static_cast<LONG>(view.X), rect.left + savedOrigin.x),
                std::max(static_cast<LONG>(view.Y), rect.top + savedOrigin.y),
                std::min(static_cast<LONG>(view.X + view.Width), rect.right + savedOrigin.x),
                std::min(static_cast<LONG>(view.Y + view.Height), rect.bottom + savedOrigin.y)};
    if (clip.left >= clip.right || clip.top >= clip.bottom)
        return;
    D3DVIEWPORT9 inner = savedViewport;
    inner.X = static_cast<DWORD>(clip.left);
    inner.Y = static_cast<DWORD>(clip.top);
    inner.Width = static_cast<DWORD>(clip.right - clip.left);
    inner.Height = static_cast<DWORD>(clip.bottom - clip.top);
    device->SetViewport(&inner);
    // The origin goes to the uncut corner, so partly clipped content keeps its place: with origin
    // x 100, viewport X 95 and rect.left -10, the clip starts at 95 but the origin becomes 90.
    g_engine->SetOrigin(POINT{savedOrigin.x + rect.left, savedOrigin.y + rect.top});
    applied = true;
}

ClipScope::~ClipScope()
{
    if (!applied)
        return;
    g_engine->SetOrigin(savedOrigin);
    device->SetViewport(&savedViewport);
}
