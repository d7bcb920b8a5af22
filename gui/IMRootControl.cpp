// Timer table and wake requests of the root control. Timers are stepped by id so that their handlers may
// add and remove timers freely.
#include "gui/IMRootControl.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cstdint>

IMRootControl::IMRootControl() : IMDialogBase<IMEmptyView>(nullptr, nullptr, 0)
{}

long IMRootControl::Close()
{
    if (closing)
        return 0;
    const IMEvent e(this, EV_CLOSE);
    closing = true;
    keepOpen = false;
    sigClosing(e);
    closing = false;
    if (keepOpen)
        return 0;
    return OnClose(e);
}

IMRootControl::~IMRootControl()
{
    // The children go while the timer table is still here, so that each may take its own timers with it.
    DeleteChildren();
}

int IMRootControl::AddTimer(std::uint32_t intervalMs)
{
    auto timer = std::make_unique<WindowTimer>();
    timer->interval = intervalMs;
    QueryPerformanceCounter(&timer->lastTime);
    const int id = ++nextTimerId;
    timers[id] = std::move(timer);
    return id;
}

long IMRootControl::RemoveTimer(int id)
{
    const auto it = timers.find(id);
    if (id == 0 || it == timers.end())
        return 0;
    it->second->sigTimer.disconnect_all_slots();
    timers.erase(it);
    return 0;
}

IMConnection IMRootControl::ConnectTimer(int id, const EventSignal::slot_type& handler)
{
    const auto it = timers.find(id);
    if (id == 0 || it == timers.end())
        return IMConnection();
    return it->second->sigTimer.connect(handler);
}

void IMRootControl::FireDueTimers()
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

int IMRootControl::MillisecondsToNextTimer() const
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

void IMRootControl::RequestWakeWithin(int ms)
{
    ms = std::max(ms, 0);
    wakeRequestMs = wakeRequestMs < 0 ? ms : std::min(wakeRequestMs, ms);
}

int IMRootControl::TakeWakeRequest()
{
    const int ms = wakeRequestMs;
    wakeRequestMs = -1;
    return ms;
}
