// The control that plays an animation view in time: each update pass it works out from the performance
// counter which frame is due and asks the view for it, and it signals the start, every frame change and
// the end.
#pragma once

#include "gui/IMViewControl.h"
#include "media/IMTheoraView.h"

#include <cstdint>
#include <string>

template <class V>
class IMAnimationBase : public IMViewControl<V> {
public:
    using EventSignal = IMControl::EventSignal;

    IMAnimationBase(IMDialogBase<IMEmptyView>* parent, int layer = 0) : IMViewControl<V>(parent, layer) {}

    // Open the view's stream as the view does, except that a damaged stream is reported on standard error
    // instead of raised: the animation then has no frames and ends at its first pass, so that the screen
    // goes on without the video. False when there is nothing to show.
    bool OpenResource(int number);
    bool OpenNamed(const std::wstring& name);

    // Fires sigStart and sigFrame and starts the clock; starting again plays from the first frame.
    void Start();
    // Paces the view; run by every update pass of the control tree.
    void Tick() override;
    bool IsRunning() const { return running; }

    IMConnection ConnectStart(const EventSignal::slot_type& h) { return sigStart.connect(h); }
    IMConnection ConnectEnd(const EventSignal::slot_type& h) { return sigEnd.connect(h); }
    IMConnection ConnectFrame(const EventSignal::slot_type& h) { return sigFrame.connect(h); }

    // Frame duration in units of 1/60000 s (2400: 25 frames per second); set by the owner before Start.
    std::int32_t framePeriod = 2400;

protected:
    // Marks the animation over and tells the owner.
    void End();

    std::int64_t startTime = 0;
    bool running = false;
    bool forward = false;
    EventSignal sigStart;
    EventSignal sigEnd;
    EventSignal sigFrame;
};

extern template class IMAnimationBase<IMTheoraView>;
