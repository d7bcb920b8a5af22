// Geometry of a view; every change goes through SetRect and SetDirty, which view controls redirect.
#include "gui/IMView.h"

bool IMView::SetRect(const RECT& r)
{
    if (r == rect)
        return true;
    rect = r;
    SetDirty(true);
    return false;
}

void IMView::SetSourceRect(const RECT& r)
{
    if (r == sourceRect)
        return;
    sourceRect = r;
    SetDirty(true);
}

void IMView::MoveTo(const POINT& p)
{
    const int w = Width(), h = Height();
    SetRect(RECT{p.x, p.y, p.x + w, p.y + h});
}

void IMView::Resize(int w, int h)
{
    SetRect(RECT{rect.left, rect.top, rect.left + w, rect.top + h});
}

bool IMView::HitTest(const POINT& p)
{
    return rect.left <= p.x && p.x < rect.right && rect.top <= p.y && p.y < rect.bottom;
}
