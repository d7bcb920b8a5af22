// The root control: the whole client area, with millisecond timers, the hover test of the window
// itself and the on-demand render step.
#pragma once

#include "gui/IMDialogBase.h"

#include <cstdint>
#include <map>
#include <memory>

struct WindowTimer {
    std::uint32_t interval = 0;   // milliseconds
    std::int64_t lastTime = 0;    // performance counter at creation or last firing
    IMControl::EventSignal sigTimer;
};

class IMWindow : public IMDialogBase<IMEmptyView> {
public:
    IMWindow();
    ~IMWindow() override;

    long Destroy() override;
    void Tick() override;
    virtual long RenderFrame();

    // Timers: ids start at 1 and are never reused; a timer fires until it is removed.
    int AddTimer(std::uint32_t intervalMs);
    long RemoveTimer(int id);
    IMConnection ConnectTimer(int id, const EventSignal::slot_type& handler);
    bool HasTimers() const { return !timers.empty(); }
    // Fires every due timer once; run by the message loop after drawing.
    void FireDueTimers();
    // Milliseconds until the next timer falls due (0 when one is due now), or -1 without timers.
    int MillisecondsToNextTimer() const;

    // Asks the loop to wake within `ms` milliseconds even if no input or timer comes (animations).
    void RequestWakeWithin(int ms);
    int TakeWakeRequest();

    bool IsSuspended() const { return suspended; }
    void SetSuspended(bool on) { suspended = on; }

private:
    bool suspended = false;
    int nextTimerId = 0;
    std::map<int, std::unique_ptr<WindowTimer>> timers;
    int wakeRequestMs = -1;
};
