// The one source of time: the performance counter, the millisecond clock and the calendar all read it,
// so tests can run the whole program on a clock they advance themselves.
#pragma once

#include "platform/Win32Types.h"

#include <cstdint>
#include <memory>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Ticks of the performance counter and their number per second.
    virtual std::int64_t Counter() const = 0;
    virtual std::int64_t Frequency() const = 0;
    // Seconds since the epoch.
    virtual std::int64_t CalendarSeconds() const = 0;
    // Blocks until input may have arrived or `ms` milliseconds passed (negative: no limit).
    virtual void WaitForInput(int ms) = 0;
};

// Real time; waiting sleeps on the event queue.
class SystemClock final : public Clock {
public:
    SystemClock();
    std::int64_t Counter() const override;
    std::int64_t Frequency() const override;
    std::int64_t CalendarSeconds() const override;
    void WaitForInput(int ms) override;
private:
    std::int64_t m_calendarAtStart;
    std::int64_t m_counterAtStart;
};

// Time that moves only when told; waiting moves it by the wait's length.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t calendarStart = 1'800'000'000);
    std::int64_t Counter() const override { return m_microseconds; }
    std::int64_t Frequency() const override { return 1'000'000; }
    std::int64_t CalendarSeconds() const override { return m_calendarStart + m_microseconds / 1'000'000; }
    void WaitForInput(int ms) override;
    void AdvanceMs(std::int64_t ms) { m_microseconds += ms * 1000; }
    void AdvanceMicroseconds(std::int64_t us) { m_microseconds += us; }
    // How often the program asked to sleep until input came, with nothing due; the clock cannot advance
    // for such a wait, so a test driving the loop as the program does sees it here.
    int IndefiniteWaits() const { return m_indefiniteWaits; }
private:
    std::int64_t m_calendarStart;
    int m_indefiniteWaits = 0;
    std::int64_t m_microseconds = 0;
};

// The clock in use (a system clock unless one was installed).
Clock& CurrentClock();
// Installs a clock; null goes back to the system clock.
void InstallClock(std::unique_ptr<Clock> clock);

}

// Windows-style readings of the current clock.
BOOL QueryPerformanceCounter(std::int64_t* counter);
BOOL QueryPerformanceFrequency(std::int64_t* frequency);
DWORD timeGetTime();
std::int64_t CalendarTimeSeconds();
