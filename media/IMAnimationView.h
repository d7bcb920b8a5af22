// What a paced animation control needs from the view it drives: show a frame by number, and the range
// of frame numbers it plays.
#pragma once

class IMAnimationView {
public:
    IMAnimationView() = default;
    IMAnimationView(const IMAnimationView&) = delete;
    IMAnimationView& operator=(const IMAnimationView&) = delete;

    virtual void ShowFrame(int n) = 0;
    virtual int GetFrame() = 0;
    virtual int GetFirstFrame() = 0;
    virtual int GetLastFrame() = 0;
    virtual void SetFirstFrame(int n) = 0;
    virtual void SetLastFrame(int n) = 0;

protected:
    // Views are deleted through their own class, never through this interface.
    ~IMAnimationView() = default;
};
