// The main window's root control: the whole client area, with the hover test of the window itself, the
// on-demand render step and the suspension while the window is hidden or moved.
#pragma once

#include "gui/IMRootControl.h"

#include <cstdint>

class IMWindow : public IMRootControl {
public:
    IMWindow();
    ~IMWindow() override;

    long Destroy() override;
    void Tick() override;
    virtual long RenderFrame();

    bool IsSuspended() const { return suspended; }
    void SetSuspended(bool on) { suspended = on; }

private:
    // How long a frame that missed a picture waits before it is drawn again.
    static constexpr int kRedrawRetryMs = 100;

    // How many passes in a row a frame may wait for children that are not live yet.
    static constexpr int kMaxPendingDeferrals = 8;

    static constexpr unsigned kNoKeptFrame = ~0u;

    bool suspended = false;
    // The device generation whose kept frame holds this window's last frame; kNoKeptFrame for none.
    unsigned keptFrameGeneration = kNoKeptFrame;
    int pendingDeferrals = 0;
    // Clock time in milliseconds at which a frame that missed a picture is drawn again; -1 for none.
    std::int64_t redrawAtMs = -1;
};
