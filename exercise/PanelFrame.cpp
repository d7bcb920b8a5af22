// Panel background, caption and frame.
#include "exercise/PanelFrame.h"

#include "exercise/ScreenText.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextureView.h"

namespace {

// Above the panel's own parts, so that none of them covers a piece of the frame.
constexpr int kFrameLayer = 10;

}

void DressPanel(IMDialogBase<IMEmptyView>* panel, const RECT& rect, const std::wstring& caption)
{
    panel->SetRect(rect);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    panel->CreatePicture(0, 0, L"DefaultBackGround")->Resize(w, h);
    if (!caption.empty())
        AddText(panel, caption, 16, true, 12, 8);
    for (const RECT& line : {RECT{0, 0, 1, h}, RECT{0, 0, w, 1}, RECT{0, h - 1, w, h}, RECT{w - 1, 0, w, h}})
        panel->CreatePicture(0, 0, L"EditBarKaretka", kFrameLayer)->SetRect(line);
}
