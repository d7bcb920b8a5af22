// The look of a control: a rectangle, a source rectangle, a dirty flag and one Draw operation.
#pragma once

#include "platform/Win32Types.h"

class IMView {
public:
    IMView() = default;
    virtual ~IMView() = default;

    virtual bool SetRect(const RECT& r);
    virtual RECT GetRect() { return rect; }
    virtual void SetSourceRect(const RECT& r);
    virtual RECT GetSourceRect() { return sourceRect; }
    virtual void MoveTo(int x, int y) { MoveTo(POINT{x, y}); }
    virtual void MoveTo(const POINT& p);
    virtual POINT GetPosition() { return POINT{rect.left, rect.top}; }
    virtual void Resize(int w, int h);
    virtual int Height() { return rect.bottom - rect.top; }
    virtual int Width() { return rect.right - rect.left; }
    virtual void Draw() = 0;
    virtual bool HitTest(const POINT& p);
    virtual bool IsDirty() { return dirty; }
    virtual void SetDirty(bool d) { dirty = d; }
    // Whether everything Draw puts on the screen lies inside the rectangle, so that a change of this view
    // alone can be shown by drawing that rectangle again.
    virtual bool PaintsInsideRect() { return false; }

protected:
    RECT rect{};
    RECT sourceRect{};
    bool dirty = false;
};
