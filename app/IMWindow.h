// The main window's root control: the whole client area, with the hover test of the window itself, the
// on-demand render step and the suspension while the window is hidden or moved.
#pragma once

#include "gui/IMRootControl.h"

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
    bool suspended = false;
};
