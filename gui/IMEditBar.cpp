// The edit field's frame of stretched caret pictures, its focus handed on to the edit, and the sideways
// scrolling that follows every key.
#include "gui/IMEditBar.h"

#include <algorithm>
#include <boost/bind/bind.hpp>

namespace {

// Where the edit sits inside the bar when nothing is scrolled.
constexpr int kEditLeft = 3;
constexpr int kEditTop = 2;
// Room kept between the caret and the bar's right edge.
constexpr int kRightMargin = 3;
// The narrowest a field sized to its text gets.
constexpr int kMinWidth = 24;

IMEditBar::Picture* MakePart(IMDialog* bar, const wchar_t* texture)
{
    auto* part = new IMEditBar::Picture(bar, 0);
    part->SetTexture(texture);
    return part;
}

// SetFocus as a handler; bound to the control itself, it goes when the control is deleted.
long FocusControl(IMControl* control, bool on)
{
    control->SetFocus(on);
    return 0;
}

}

IMEditBar::IMEditBar(IMDialogBase<IMEmptyView>* parent_) : IMDialogBase<IMEmptyView>(parent_, nullptr, 0)
{
    background = MakePart(this, L"EditBarBackGround");
    cornerLT = MakePart(this, L"EditBarKaretka");
    cornerRT = MakePart(this, L"EditBarKaretka");
    cornerLB = MakePart(this, L"EditBarKaretka");
    cornerRB = MakePart(this, L"EditBarKaretka");
    borderL = MakePart(this, L"EditBarKaretka");
    borderT = MakePart(this, L"EditBarKaretka");
    borderR = MakePart(this, L"EditBarKaretka");
    borderB = MakePart(this, L"EditBarKaretka");
    edit = new IMTextEdit(this);
    ConnectFocusGained(boost::bind(&FocusControl, edit, true));
    ConnectFocusLost(boost::bind(&FocusControl, edit, false));
    edit->SetTextColour(0xFF000000);
    // Connected after the edit's own key handler, so it sees every key already applied.
    edit->ConnectKey(boost::bind(&IMEditBar::ScrollToCaret, this));
}

bool IMEditBar::SetRect(const RECT& r)
{
    const bool same = IMDialogBase<IMEmptyView>::SetRect(r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    background->SetRect(RECT{1, 1, w - 1, h - 1});
    cornerLT->SetRect(RECT{0, 0, 1, 1});
    cornerRT->SetRect(RECT{w - 1, 0, w, 1});
    cornerLB->SetRect(RECT{0, h - 1, 1, h});
    cornerRB->SetRect(RECT{w - 1, h - 1, w, h});
    borderL->SetRect(RECT{0, 1, 1, h - 1});
    borderT->SetRect(RECT{1, 0, w - 1, 1});
    borderR->SetRect(RECT{w - 1, 1, w, h - 1});
    borderB->SetRect(RECT{1, h - 1, w - 1, h});
    edit->SetRect(RECT{kEditLeft, kEditTop, w - 1, h - 1});
    return same;
}

long IMEditBar::SetText(std::wstring text)
{
    edit->SetText(text);
    ScrollToCaret();
    return 0;
}

long IMEditBar::ScrollToCaret()
{
    IMTextEdit::Caret* caret = edit->GetCaret();
    if (!caret)
        return 0;
    const RECT c = caret->GetRect();
    const RECT bar = GetRect();
    const int limit = (bar.right - bar.left) - kRightMargin;

    if (c.right > limit) {
        RECT e = edit->GetRect();
        const int shift = limit - c.right;
        e.left += shift;
        e.right += shift;
        if (c.right > e.right)
            e.right = c.right;   // the edit must stay wide enough to show its text up to the caret
        edit->SetRect(e);
    }
    if (c.left < 0) {
        const RECT e = edit->GetRect();
        edit->MoveTo(e.left - c.left + 2, e.top);
    }
    // A text that fits the bar is shown from its start: after a shorter text replaces a scrolled one,
    // or enough of it is deleted, nothing of it may stay hidden on the left while room is free on the right.
    const RECT extent = edit->GetSourceRect();
    const RECT e = edit->GetRect();
    if (e.left < kEditLeft && kEditLeft + extent.right + 1 <= limit)
        edit->MoveTo(kEditLeft, e.top);

    // An emptied or very short text keeps a field the child can see and click into, with room for the
    // caret: at least kMinWidth wide and as tall as the caret (a space of the edit's style).
    const RECT caretNow = caret->GetRect();
    const LONG bottom = std::max<LONG>(extent.bottom, caretNow.bottom - caretNow.top);
    const LONG right = std::max<LONG>(extent.right + 6, extent.left + kMinWidth);
    SetSourceRect(RECT{extent.left, extent.top, right, bottom + 2});
    return 0;
}
