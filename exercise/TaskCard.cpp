// The task card: a framed panel with the task's name, closed by its timer or by the screen's first press.
#include "exercise/TaskCard.h"

#include "exercise/PanelFrame.h"
#include "exercise/ScreenText.h"
#include "gui/IMRootControl.h"

#include <boost/bind/bind.hpp>

#include <cassert>

using boost::placeholders::_1;

namespace {

// Above the note (layer 2) and both file manager windows.
constexpr int kCardLayer = 20;

}

TaskCard::TaskCard(IMDialogBase<IMEmptyView>* screen, IMRootControl* root, const std::wstring& title)
    : IMDialogBase<IMEmptyView>(screen, nullptr, kCardLayer), timerRoot(root)
{
    assert(root);
    const int left = (screen->Width() - kWidth) / 2, top = (screen->Height() - kHeight) / 2;
    DressPanel(this, RECT{left, top, left + kWidth, top + kHeight});
    ScreenText* text = AddText(this, title, kTitleSize, true);
    CentreText(text, kWidth, (kHeight - text->Height()) / 2);

    timer = timerRoot->AddTimer(kShownMs);
    // Bound to the card, so that neither handler outlives it.
    timerRoot->ConnectTimer(timer, boost::bind(&TaskCard::Dismiss, this));
    screen->ConnectMouseButton(boost::bind(&TaskCard::OnScreenButton, this, _1));
}

TaskCard::~TaskCard()
{
    if (timer)
        timerRoot->RemoveTimer(timer);
}

bool TaskCard::HitTest(int, int)
{
    return false;
}

long TaskCard::Dismiss()
{
    if (!timer)
        return 0;
    timerRoot->RemoveTimer(timer);
    timer = 0;
    Hide();
    Close();
    return 0;
}

long TaskCard::OnScreenButton(const IMMouseEvent& e)
{
    const auto message = static_cast<UINT>(e.type);
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN)
        Dismiss();
    return 0;
}
