// Scroll bar behaviour: auto-repeat on the root window's timers (500 ms, then every 50 ms) and slider
// dragging by following the root's pointer moves, since there is no pointer capture.
#include "gui/IMScroll.h"

#include "gui/IMRootControl.h"

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <cmath>

using boost::placeholders::_1;

namespace {

IMButton* MakePart(IMDialog* parent, const std::wstring& texture)
{
    return parent->CreateButton(0, 0, texture, texture, texture, texture);
}

}

IMScroll::IMScroll(IMDialogBase<IMEmptyView>* parent_, const RECT* rect) : IMDialogBase<IMEmptyView>(parent_, rect, 0)
{
    background = CreatePicture(0, 0, L"ScrollBackground", 0, 0xFFFFFFFF);
    buttonUp = MakePart(this, L"ScrollButtonUp");
    buttonDown = MakePart(this, L"ScrollButtonDown");
    pageUp = MakePart(this, L"ScrollBackground");
    pageDown = MakePart(this, L"ScrollBackground");
    slider = MakePart(this, L"ScrollSlider");
    for (IMButton* part : {buttonDown, buttonUp, pageUp, pageDown}) {
        part->ConnectMouseButton(boost::bind(&IMScroll::OnPartMouse, this, _1));
        part->ConnectMouseLeave(boost::bind(&IMScroll::OnPartMouse, this, _1));
    }
    slider->ConnectMouseButton(boost::bind(&IMScroll::OnSliderMouse, this, _1));
    if (IMRootControl* root = Root()) {
        root->ConnectMouseLeave(boost::bind(&IMScroll::OnSliderMouse, this, _1));
        root->ConnectMouseButton(boost::bind(&IMScroll::OnSliderMouse, this, _1));
    }
    if (!rect && parent_) {
        const RECT p = parent_->GetRect();
        const int w = p.right - p.left, h = p.bottom - p.top;
        SetRect(RECT{w - 16, 0, w, h});
    } else {
        Layout();
    }
}

IMScroll::~IMScroll()
{
    StopRepeat();
}

bool IMScroll::SetRect(const RECT& r)
{
    const bool same = IMDialogBase<IMEmptyView>::SetRect(r);
    Layout();
    return same;
}

int IMScroll::StepFor(IMControl* part) const
{
    if (part == buttonUp)
        return -(page / 10);
    if (part == buttonDown)
        return page / 10;
    if (part == pageUp)
        return -page;
    if (part == pageDown)
        return page;
    return 0;
}

void IMScroll::StopRepeat()
{
    IMRootControl* root = repeatTimer ? Root() : nullptr;
    if (root)
        root->RemoveTimer(repeatTimer);
    repeatTimer = 0;
    holdConnection.disconnect();
}

long IMScroll::SetPosition(int p)
{
    const int c = std::min(rangeMax - page, std::max(p, rangeMin));
    if (c == position)
        return 0;
    position = c;
    if (!sigPosition.empty())
        sigPosition(IMEvent(this, EV_GENERIC), c);
    Layout();
    return 0;
}

long IMScroll::Layout()
{
    const RECT r = GetRect();
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int L = h - 2 * w;
    const int R = rangeMax - rangeMin;
    auto place = [](IMControl* c, int x, int y, int cw, int ch) { c->SetRect(RECT{x, y, x + cw, y + ch}); };
    place(buttonUp, 0, 0, w, w);
    place(buttonDown, 0, h - w, w, w);
    place(background, 0, 0, w, h);
    if (R <= 0 || L <= 0) {
        // A range or track of zero length has nowhere to move: the slider fills the track.
        const int track = std::max(L, 0);
        place(pageUp, 0, w, w, 0);
        place(pageDown, 0, w + track, w, 0);
        if (!holdConnection.connected())
            place(slider, 0, w, w, track);
        return 0;
    }
    place(pageUp, 0, w, w, L * (position - rangeMin) / R + w);
    const int below = L * (position - rangeMin + page) / R;
    place(pageDown, 0, below + w, w, L - below);
    if (!holdConnection.connected())
        place(slider, 0, L * (position - rangeMin) / R + w, w, L * page / R);
    return 0;
}

long IMScroll::OnPartMouse(const IMMouseEvent& e)
{
    const int step = StepFor(e.sender);
    const auto message = static_cast<UINT>(e.type);
    if (e.type == EV_GENERIC || message == WM_LBUTTONDOWN) {
        if (e.type == EV_GENERIC)
            StopRepeat();
        SetPosition(position + step);
        if (IMRootControl* root = Root()) {
            repeatTimer = root->AddTimer(e.type == EV_GENERIC ? 50 : 500);
            const IMMouseEvent tick(e.sender, EV_GENERIC, e.wParam, e.x, e.y);
            holdConnection = root->ConnectTimer(repeatTimer, boost::bind(&IMScroll::OnPartMouse, this, tick));
        }
    } else if (message == WM_LBUTTONUP || e.type == EV_MOUSE_LEAVE) {
        // Only a held part ends here; a slider drag that passes over the track keeps going until the
        // button is released or the pointer leaves the window.
        if (holdConnection.connected() && repeatTimer != 0)
            StopRepeat();
    }
    return 0;
}

long IMScroll::OnSliderMouse(const IMMouseEvent& e)
{
    const auto message = static_cast<UINT>(e.type);
    IMRootControl* root = Root();
    if (e.sender == slider && message == WM_LBUTTONDOWN && root) {
        dragX = root->MouseX();
        dragY = root->MouseY();
        holdConnection = root->ConnectMouseMove(boost::bind(&IMScroll::OnSliderMouse, this, _1));
        return 0;
    }
    if ((message == WM_LBUTTONUP || e.type == EV_MOUSE_LEAVE) && holdConnection.connected()) {
        holdConnection.disconnect();
        return 0;
    }
    if (message == WM_MOUSEMOVE && holdConnection.connected()) {
        const RECT r = GetRect();
        const int w = r.right - r.left, h = r.bottom - r.top;
        const int L = h - 2 * w;
        const int R = rangeMax - rangeMin;
        const RECT s = slider->GetRect();
        const int sH = s.bottom - s.top;
        const int t = std::clamp(static_cast<int>(s.top) + (e.y - dragY), w, std::max(w, h - w - sH));
        if (L > 0) {
            const int p = static_cast<int>(std::floor(static_cast<double>(R) * (t - w) / L + 0.5)) + rangeMin;
            if (p != position)
                SetPosition(p);
        }
        slider->MoveTo(0, t);
        dragX = e.x;
        dragY = e.y;
        Layout();
    }
    return 0;
}
