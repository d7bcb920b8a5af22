// Root control behaviour: its destruction ends the message loop, its tick raises the window's own
// enter and leave, and its render step draws only when something in the tree changed.
#include "app/IMWindow.h"

#include "app/MainWindow.h"
#include "graphics/IMResourceManager.h"
#include "platform/Clock.h"
#include "platform/Window.h"

#include <algorithm>

IMWindow::IMWindow() : IMDialogBase<IMEmptyView>(nullptr, nullptr, 0) {}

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
    timers.clear();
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
    const bool inside = client.left <= cursor.x && cursor.x < client.right && client.top <= cursor.y &&
                        cursor.y < client.bottom;
    if (inside && !IsMouseOver())
        OnMouseEnter(IMMouseEvent(this, EV_MOUSE_ENTER, 0, cursor.x, cursor.y));
    else if (!inside && IsMouseOver())
        OnMouseLeave(IMMouseEvent(this, EV_MOUSE_LEAVE, 0, cursor.x, cursor.y));
}

long IMWindow::RenderFrame()
{
    if (suspended || !g_engine || !g_engine->device)
        return 0;
    if (!IsDirty()) {
        ++g_engine->frameCount;
        return 0;
    }
    IDirect3DDevice9* device = g_engine->device;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    OnPaint(IMEvent(this, EV_PAINT));
    ++g_engine->frameCount;
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    Invalidate(false);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Timers

int IMWindow::AddTimer(std::uint32_t intervalMs)
{
    auto timer = std::make_unique<WindowTimer>();
    timer->interval = intervalMs;
    QueryPerformanceCounter(&timer->lastTime);
    const int id = ++nextTimerId;
    timers[id] = std::move(timer);
    return id;
}

long IMWindow::RemoveTimer(int id)
{
    const auto it = timers.find(id);
    if (id == 0 || it == timers.end())
        return 0;
    it->second->sigTimer.disconnect_all_slots();
    timers.erase(it);
    return 0;
}

IMConnection IMWindow::ConnectTimer(int id, const EventSignal::slot_type& handler)
{
    const auto it = timers.find(id);
    if (id == 0 || it == timers.end())
        return IMConnection();
    return it->second->sigTimer.connect(handler);
}

void IMWindow::FireDueTimers()
{
    if (timers.empty())
        return;
    std::int64_t now = 0, frequency = 1;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    const IMEvent e(this, EV_GENERIC);
    // Step by id rather than by iterator: a handler may remove its own timer or add new ones.
    auto it = timers.begin();
    while (it != timers.end()) {
        const int id = it->first;
        WindowTimer* timer = it->second.get();
        ++it;
        const int nextId = it == timers.end() ? 0 : it->first;
        std::int64_t elapsed = (now - timer->lastTime) * 1000 / frequency;
        if (elapsed < 0)
            elapsed = 0;
        if (elapsed >= static_cast<std::int64_t>(timer->interval)) {
            QueryPerformanceCounter(&timer->lastTime);
            if (!timer->sigTimer.empty())
                timer->sigTimer(e);
            // The handler may have removed the next timer too; continue after the one just fired.
            it = nextId ? timers.lower_bound(nextId) : timers.upper_bound(id);
        }
    }
}

int IMWindow::MillisecondsToNextTimer() const
{
    if (timers.empty())
        return -1;
    std::int64_t now = 0, frequency = 1;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    std::int64_t best = INT32_MAX;
    for (const auto& [id, timer] : timers) {
        const std::int64_t elapsed = std::max<std::int64_t>(0, (now - timer->lastTime) * 1000 / frequency);
        best = std::min<std::int64_t>(best, std::max<std::int64_t>(0, timer->interval - elapsed));
    }
    return static_cast<int>(best);
}

void IMWindow::RequestWakeWithin(int ms)
{
    ms = std::max(ms, 0);
    wakeRequestMs = wakeRequestMs < 0 ? ms : std::min(wakeRequestMs, ms);
}

int IMWindow::TakeWakeRequest()
{
    const int ms = wakeRequestMs;
    wakeRequestMs = -1;
    return ms;
}
