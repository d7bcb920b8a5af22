// Root control behaviour: its destruction ends the message loop, its tick raises the window's own
// enter and leave, and its render step draws only when something in the tree changed.
#include "app/IMWindow.h"

#include "app/MainWindow.h"
#include "graphics/IMResourceManager.h"
#include "platform/Clock.h"
#include "platform/window/Window.h"

#include <algorithm>

namespace {

std::int64_t NowMs()
{
    const platform::Clock& clock = platform::CurrentClock();
    return clock.Counter() * 1000 / clock.Frequency();
}

}

IMWindow::IMWindow() = default;

IMWindow::~IMWindow()
{
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
    ProcessRemovals();
    IMResourceManager::Shutdown();
    if (g_mainWindowHandle) {
        DestroyWindow(g_mainWindowHandle);
        g_mainWindowHandle = nullptr;
    }
    UnregisterClassW(kMainWindowClass, nullptr);
}

long IMWindow::Destroy()
{
    PostQuitMessage(0);
    return 0;
}

void IMWindow::Tick()
{
    RECT client{};
    if (g_mainWindowHandle)
        GetClientRect(g_mainWindowHandle, &client);
    POINT cursor;
    GetCursorPos(&cursor);
    const bool inside =
        client.left <= cursor.x && cursor.x < client.right && client.top <= cursor.y && cursor.y < client.bottom;
    if (inside && !IsMouseOver())
        OnMouseEnter(IMMouseEvent(this, EV_MOUSE_ENTER, 0, cursor.x, cursor.y));
    else if (!inside && IsMouseOver())
        OnMouseLeave(IMMouseEvent(this, EV_MOUSE_LEAVE, 0, cursor.x, cursor.y));
}

long IMWindow::RenderFrame()
{
    if (suspended || !g_engine || !g_engine->Device())
        return 0;
    if (redrawAtMs >= 0 && !IsDirty()) {
        const std::int64_t now = NowMs();
        if (now >= redrawAtMs)
            Invalidate(true);
        else
            RequestWakeWithin(static_cast<int>(redrawAtMs - now));
    }
    if (!IsDirty()) {
        g_engine->CountFrame();
        return 0;
    }
    // A screen that closed in this pass while the next one is still waiting to become live would be
    // presented as a half-built or black frame, and nothing might ask for another before the next input.
    // The frame waits instead: the tree stays dirty, so the loop runs the next pass at once, and that
    // pass makes the new screen live and draws it. A tree that keeps adding children is drawn anyway.
    if (HasPendingChildren() && pendingDeferrals < kMaxPendingDeferrals) {
        ++pendingDeferrals;
        return 0;
    }
    pendingDeferrals = 0;
    IDirect3DDevice9* device = g_engine->Device();
    D3DVIEWPORT9 whole;
    device->GetViewport(&whole);
    RECT damage{0, 0, 0, 0};
    const bool partial = keptFrameGeneration == g_engine->DeviceGeneration() && g_engine->KeepsFrame() &&
                         CollectDamage(POINT{0, 0}, damage);
    if (partial) {
        damage =
            RECT{std::max(damage.left, static_cast<LONG>(whole.X)), std::max(damage.top, static_cast<LONG>(whole.Y)),
                 std::min(damage.right, static_cast<LONG>(whole.X + whole.Width)),
                 std::min(damage.bottom, static_cast<LONG>(whole.Y + whole.Height))};
        if (damage.left >= damage.right || damage.top >= damage.bottom) {
            // What changed shows nowhere (a hidden picture hidden again): the kept frame is still right.
            Invalidate(false);
            g_engine->CountFrame();
            return 0;
        }
        // Everything that reaches the damage is drawn as for a whole frame, and only the damage is kept, so
        // that the part comes out exactly as a whole redraw would make it.
        device->SetScissorRect(&damage);
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    OnPaint(IMEvent(this, EV_PAINT));
    g_engine->CountFrame();
    device->EndScene();
    if (partial)
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    const bool shown =
        device->Present(partial ? &damage : nullptr, partial ? &damage : nullptr, nullptr, nullptr) == D3D_OK;
    // A frame that did not reach the screen leaves nothing to draw over; the next one is drawn whole.
    keptFrameGeneration = shown ? g_engine->DeviceGeneration() : kNoKeptFrame;
    Invalidate(false);
    // A picture left out because video memory was full is tried again a little later, when memory may
    // have come free, instead of staying missing until something else changes.
    redrawAtMs = -1;
    if (g_engine->TakeMissedDraw()) {
        redrawAtMs = NowMs() + kRedrawRetryMs;
        RequestWakeWithin(kRedrawRetryMs);
    }
    return 0;
}
