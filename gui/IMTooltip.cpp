// The tooltip's parts and placement: the text on white, a one-pixel frame, a few pixels of margin.
#include "gui/IMTooltip.h"

#include "gui/IMBuiltInTexture.h"

#include <algorithm>

namespace {

// Space in pixels between the note's edge and the text on every side; the one-pixel frame is drawn
// inside it.
constexpr int kMargin = 3;

}

IMTooltip::IMTooltip(IMDialogBase<IMEmptyView>* parent_, int layer) : IMDialogBase<IMEmptyView>(parent_, nullptr, layer)
{
    {
        const IMBuiltInTexture white(L"EditBarBackGround");
        background = CreatePicture(0, 0, L"EditBarBackGround");
    }
    {
        const IMBuiltInTexture line(L"EditBarKaretka");
        for (auto*& side : frame)
            side = CreatePicture(0, 0, L"EditBarKaretka");
    }
    text = CreateText(kMargin, kMargin, L"");
    text->SetTextColour(0xFF000000);
    Hide();
}

IMTooltip::~IMTooltip() = default;

void IMTooltip::ShowText(const std::wstring& shown, int x, int y, const RECT& bounds)
{
    // The new text has to be set first, because its extent gives the label's size, and that size
    // plus both margins gives the note's.
    text->SetText(shown);
    const RECT extent = text->GetSourceRect();
    text->Resize(extent.right - extent.left, extent.bottom - extent.top);
    const int w = text->Width() + 2 * kMargin, h = text->Height() + 2 * kMargin;
    // With bounds from 0 to 800 and a width of 100, x = 750 becomes 700. The outer max wins when
    // the note is larger than the bounds, so its left and top edges stay inside and the far side
    // overflows.
    x = std::max<int>(bounds.left, std::min<int>(x, bounds.right - w));
    y = std::max<int>(bounds.top, std::min<int>(y, bounds.bottom - h));
    SetRect(RECT{x, y, x + w, y + h});
    background->SetRect(RECT{0, 0, w, h});
    frame[0]->SetRect(RECT{0, 0, w, 1});
    frame[1]->SetRect(RECT{0, h - 1, w, h});
    frame[2]->SetRect(RECT{0, 0, 1, h});
    frame[3]->SetRect(RECT{w - 1, 0, w, h});
    // A note already showing just takes the new text and place.
    if (IsHidden())
        Show();
}

bool IMTooltip::HitTest(int, int)
{
    return false;
}
