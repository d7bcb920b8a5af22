// Joins a control and its view in one object, so that geometry and dirty state have one owner: whatever
// changes the view ends in the control's Invalidate.
#pragma once

#include "gui/IMControl.h"
#include "gui/IMView.h"

template <class V>
class IMViewControl : public IMControl, public V {
public:
    IMViewControl(IMDialogBase<IMEmptyView>* parent, int layer) : IMControl(parent, layer), V() {}

    // Both halves declare these; one override serves both.
    bool SetRect(const RECT& r) override
    {
        if (r == GetRect() || r == this->V::rect)
            return true;
        this->V::rect = r;
        SetDirty(true);
        return false;
    }
    RECT GetRect() override { return this->V::rect; }
    bool IsDirty() override { return this->V::dirty; }
    void SetDirty(bool d) override { Invalidate(d); }
    bool PaintsInsideRect() override { return V::PaintsInsideRect(); }
    void Draw() override
    {
        if (!hidden && parent)
            V::Draw();
        Invalidate(false);
    }

    void Invalidate(bool d) override
    {
        this->V::dirty = d;
        IMControl::Invalidate(d);
    }
    bool HitTest(int x, int y) override
    {
        if (hidden)
            return false;
        return V::HitTest(POINT{x, y});
    }
    using V::HitTest;

    void Disable() override
    {
        IMControl::Disable();
        Invalidate(true);
    }
    void Enable() override
    {
        IMControl::Enable();
        Invalidate(true);
    }
    void Hide() override
    {
        IMControl::Hide();
        Invalidate(true);
    }
    void Show() override
    {
        IMControl::Show();
        Invalidate(true);
    }
};
