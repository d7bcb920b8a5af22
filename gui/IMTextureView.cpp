// Texture views keep a slot and one reference to it; hit testing reads the alpha of the system-memory
// copy, so transparent parts of a picture let the pointer through to what lies below.
#include "gui/IMTextureView.h"

#include "graphics/IMResourceManager.h"

#include <cmath>

IMTextureView::~IMTextureView()
{
    if (hasTexture && g_engine)
        g_engine->Release(static_cast<unsigned>(texture));
}

void IMTextureView::SetTexture(const std::wstring& name)
{
    if (!g_engine)
        return;
    const unsigned acquired = g_engine->LoadTexture(name);
    if (acquired >= g_engine->SlotCount())
        return;
    if (static_cast<int>(acquired) != texture || !hasTexture) {
        g_engine->AddRef(acquired);
        const bool held = hasTexture;
        const int old = texture;
        texture = static_cast<int>(acquired);
        if (held)
            g_engine->Release(static_cast<unsigned>(old));
        hasTexture = true;
        SetSourceRect(g_engine->Entry(acquired)->imageRect);
        SetDirty(true);
    }
    g_engine->Release(acquired);
}

void IMTextureView::SetTexture(int slot)
{
    if (!g_engine || (slot == texture && hasTexture))
        return;
    if (g_engine->AddRef(static_cast<unsigned>(slot)) >= g_engine->SlotCount())
        return;
    if (hasTexture)
        g_engine->Release(static_cast<unsigned>(texture));
    hasTexture = true;
    SetSourceRect(g_engine->Entry(static_cast<unsigned>(slot))->imageRect);
    texture = slot;
    SetDirty(true);
}

void IMTextureView::SetColour(DWORD c)
{
    if (c == colour)
        return;
    colour = c;
    SetDirty(true);
}

void IMTextureView::SetRotation(float r)
{
    if (r == rotation)
        return;
    rotation = r;
    SetDirty(true);
}

void IMTextureView::Draw()
{
    if (hasTexture && g_engine) {
        const RECT src = GetSourceRect();
        g_engine->DrawTexture(static_cast<unsigned>(texture), GetRect(), &src, colour, rotation);
    }
    dirty = false;
}

bool IMTextureView::HitTest(const POINT& p)
{
    // Without a texture there are no pixels to test, so nothing of the view is solid.
    if (!hasTexture || !g_engine)
        return false;
    const RECT dst = GetRect();
    const RECT src = GetSourceRect();
    const float cx = static_cast<float>((dst.right - dst.left) / 2 + dst.left);
    const float cy = static_cast<float>((dst.bottom - dst.top) / 2 + dst.top);
    const float a = -rotation;
    const float dx = static_cast<float>(p.x) - cx, dy = static_cast<float>(p.y) - cy;
    const int x = static_cast<int>(cx + std::cos(a) * dx - std::sin(a) * dy);
    const int y = static_cast<int>(cy + std::sin(a) * dx + std::cos(a) * dy);
    if (!(dst.left <= x && x < dst.right && dst.top <= y && y < dst.bottom))
        return false;
    const int u = (src.right - src.left) * (x - dst.left) / (dst.right - dst.left);
    const int v = (y - dst.top) * (src.bottom - src.top) / (dst.bottom - dst.top);
    if (!(src.left <= u && u < src.right && src.top <= v && v < src.bottom))
        return false;
    const unsigned slot = static_cast<unsigned>(texture);
    g_engine->RestoreTexture(slot);
    // One texel read where the pixels are: a copy of a whole picture for each pointer move would cost
    // megabytes for a screen-sized one.
    int alpha = 0;
    if (!g_engine->AlphaAt(slot, u, v, alpha))
        return false;
    return static_cast<int>(colour >> 24) / 255 * alpha >= alphaThreshold;
}
