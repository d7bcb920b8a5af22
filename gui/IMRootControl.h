// The control at the top of a tree: it owns the millisecond timers and the wake requests that every
// control below reaches through IMControl::Root().
#pragma once

#include "gui/IMDialogBase.h"
#include "gui/WindowTimer.h"

#include <cstdint>
#include <map>
#include <memory>

class IMRootControl : public IMDialogBase<IMEmptyView> {
public:
    IMRootControl();
    ~IMRootControl() override;

    // Closing the root runs its closing handlers first; one of them may keep it open (KeepOpen), for a
    // message the person must read before the program ends, and close it again later.
    long Close() override;
    void KeepOpen() { keepOpen = true; }
    // Whether the closing handlers are running now.
    bool IsClosing() const { return closing; }

    // Timers: ids start at 1 and are never reused; a timer fires until it is removed.
    int AddTimer(std::uint32_t intervalMs);
    long RemoveTimer(int id);
    IMConnection ConnectTimer(int id, const EventSignal::slot_type& handler);
    bool HasTimers() const { return !timers.empty(); }
    std::size_t TimerCount() const { return timers.size(); }
    // Fires every due timer once; run by the message loop after drawing.
    void FireDueTimers();
    // Milliseconds until the next timer falls due (0 when one is due now), or -1 without timers.
    int MillisecondsToNextTimer() const;

    // Asks the loop to wake within `ms` milliseconds even if no input or timer comes (animations).
    void RequestWakeWithin(int ms);
    int TakeWakeRequest();

private:
    int nextTimerId = 0;
    std::map<int, std::unique_ptr<WindowTimer>> timers;
    int wakeRequestMs = -1;
    bool closing = false;
    bool keepOpen = false;
};
