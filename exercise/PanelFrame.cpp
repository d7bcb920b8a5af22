// Panel background and frame.
#include "exercise/PanelFrame.h"

#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextureView.h"

void DressPanel(IMDialogBase<IMEmptyView>* panel, const RECT& rect)
{
    panel->SetRect(rect);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    panel->CreatePicture(0, 0, L"DefaultBackGround")->Resize(w, h);
    for (const RECT& line : {RECT{0, 0, 1, h}, RECT{0, 0, w, 1}, RECT{0, h - 1, w, h}, RECT{w - 1, 0, w, h}})
        panel->CreatePicture(0, 0, L"EditBarKaretka")->SetRect(line);
}
