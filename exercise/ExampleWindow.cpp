// The example window's caption band, tint and outline round a read-only file manager.
#include "exercise/ExampleWindow.h"

#include "exercise/ScreenText.h"
#include "vfs/IMFileViewDialog.h"

ExampleWindow::ExampleWindow(IMDialogBase<IMEmptyView>* parent_, int layer, int x, int y, int width,
                             int explorerHeight)
    : IMDialogBase<IMEmptyView>(parent_, nullptr, layer)
{
    const int height = kCaptionHeight + explorerHeight;
    SetRect(RECT{x, y, x + width, y + height});

    CreatePicture(0, 0, L"EditBarBackGround", 0, kCaptionTint)->Resize(width, kCaptionHeight);
    caption = AddText(this, L"Пример", 18, true, 10, 0);
    caption->MoveTo(10, (kCaptionHeight - caption->Height()) / 2);

    explorer = new IMFileViewDialog<XMLFileSystem>(this, 0, L"");
    explorer->MoveTo(0, kCaptionHeight);
    explorer->Resize(width, explorerHeight);
    explorer->list->readOnly = true;
    explorer->background->SetColour(kWindowTint);
    explorer->listBackground->SetColour(kListTint);

    // A thicker warm outline than the working window's thin dark one, drawn over the explorer's edges.
    for (const RECT& line : {RECT{0, 0, width, 2}, RECT{0, height - 2, width, height}, RECT{0, 0, 2, height},
                             RECT{width - 2, 0, width, height}})
        CreatePicture(0, 0, L"EditBarBackGround", 0, kOutlineTint)->SetRect(line);
}
