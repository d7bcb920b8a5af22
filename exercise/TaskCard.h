// The card that announces a new task: its name in large letters over the middle of the task screen, for
// two seconds or until the child's first click; it takes no pointer, so that click still does what it does
// on the screen under it. Keys pass it by (the key that ended the screen before reaches this one too).
#pragma once

#include "gui/IMDialogBase.h"

#include <string>

class IMRootControl;

class TaskCard : public IMDialogBase<IMEmptyView> {
public:
    static constexpr int kShownMs = 2000;
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 150;
    static constexpr int kTitleSize = 48;

    // Over the middle of `screen`, above its note and windows; `root` runs the timer that takes it away.
    TaskCard(IMDialogBase<IMEmptyView>* screen, IMRootControl* root, const std::wstring& title);
    ~TaskCard() override;

    bool HitTest(int x, int y) override;
    using IMDialogBase<IMEmptyView>::HitTest;

private:
    long Dismiss();
    long OnScreenButton(const IMMouseEvent& e);

    IMRootControl* timerRoot;
    int timer = 0;
};
