// The visible half of a wrong "done": the example button flashes its lit picture a few times, inviting the
// child to compare the drive with the example, where a sound alone goes unheard in a quiet classroom.
#pragma once

#include "gui/IMButtonBase.h"
#include "gui/IMDialogBase.h"
#include "gui/IMEmptyView.h"
#include "gui/IMViewControl.h"

class IMRootControl;

class ExampleHint : public IMViewControl<IMEmptyView> {
public:
    // An invisible helper in `screen` that flashes `button`, a child of the same screen.
    ExampleHint(IMDialogBase<IMEmptyView>* screen, IMButton* button);
    ~ExampleHint() override;

    // Starts the flashing anew; a flash already running starts over.
    long Start();
    bool IsFlashing() const { return step > 0; }

    static constexpr int kStepMs = 200;
    // Lit, normal, lit, normal, lit, normal.
    static constexpr int kSteps = 6;

private:
    long Step();
    void Light(bool lit);

    IMButton* button;
    IMRootControl* timerRoot = nullptr;
    int timer = 0;
    int step = 0;
};
