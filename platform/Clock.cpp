// Clocks over SDL's performance counter and the C library's calendar time.
#include "platform/Clock.h"

#include <SDL.h>

#include <ctime>

namespace platform {

namespace {
std::unique_ptr<Clock>& Installed()
{
    static std::unique_ptr<Clock> clock;
    return clock;
}
}

SystemClock::SystemClock()
    : m_calendarAtStart(static_cast<std::int64_t>(std::time(nullptr))),
      m_counterAtStart(static_cast<std::int64_t>(SDL_GetPerformanceCounter()))
{}

std::int64_t SystemClock::Counter() const
{
    return static_cast<std::int64_t>(SDL_GetPerformanceCounter());
}
std::int64_t SystemClock::Frequency() const
{
    return static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
}
std::int64_t SystemClock::CalendarSeconds() const
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

void SystemClock::WaitForInput(int ms)
{
    if (!SDL_WasInit(SDL_INIT_EVENTS)) {
        if (ms > 0)
            SDL_Delay(static_cast<Uint32>(ms));
        return;
    }
    // Waits without taking the event, so the message queue still sees it in order.
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
        return;
    // Without an event to fill, the wait leaves what arrives in the queue: taking one and pushing it back
    // would put it behind events that came with it, and a click would arrive release first.
    if (ms < 0)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, ms);
}

ManualClock::ManualClock(std::int64_t calendarStart) : m_calendarStart(calendarStart)
{}

void ManualClock::WaitForInput(int ms)
{
    if (ms > 0)
        AdvanceMs(ms);
    else if (ms < 0)
        ++m_indefiniteWaits;
}

Clock& CurrentClock()
{
    auto& clock = Installed();
    if (!clock)
        clock = std::make_unique<SystemClock>();
    return *clock;
}

void InstallClock(std::unique_ptr<Clock> clock)
{
    Installed() = std::move(clock);
}

}

BOOL QueryPerformanceCounter(std::int64_t* counter)
{
    *counter = platform::CurrentClock().Counter();
    return TRUE;
}

BOOL QueryPerformanceFrequency(std::int64_t* frequency)
{
    *frequency = platform::CurrentClock().Frequency();
    return TRUE;
}

DWORD timeGetTime()
{
    const auto& c = platform::CurrentClock();
    return static_cast<DWORD>(c.Counter() * 1000 / c.Frequency());
}

std::int64_t CalendarTimeSeconds()
{
    return platform::CurrentClock().CalendarSeconds();
}
