// The example window's caption band, close box, tint and outline round a read-only file manager.
#include "exercise/ExampleWindow.h"

#include "exercise/ScreenText.h"
#include "vfs/IMFileViewDialog.h"

ExampleWindow::ExampleWindow(IMDialogBase<IMEmptyView>* parent_, int layer, int x, int y, int width, int explorerHeight)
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
    // Nothing in the example can be changed, so the buttons that would change it look so; going up and
    // showing the folders still browse it.
    for (IMButton* edit : {explorer->deleteButton, explorer->cutButton, explorer->copyButton, explorer->pasteButton})
        edit->Disable();

    // A thicker warm outline than the working window's thin dark one, drawn over the explorer's edges.
    for (const RECT& line : {RECT{0, 0, width, 2}, RECT{0, height - 2, width, height}, RECT{0, 0, 2, height},
                             RECT{width - 2, 0, width, height}})
        CreatePicture(0, 0, L"EditBarBackGround", 0, kOutlineTint)->SetRect(line);

    // Made after the outline, so that it is drawn over it.
    for (const wchar_t* look : {L"ExampleCloseButton", L"ExampleCloseButtonNuv", L"ExampleCloseButtonKlick"})
        closeTextures.push_back(std::make_unique<IMBuiltInTexture>(look));
    closeButton = CreateButton(0, 0, L"ExampleCloseButton", L"ExampleCloseButton", L"ExampleCloseButtonNuv",
                               L"ExampleCloseButtonKlick");
    const RECT box = closeButton->GetRect();
    const int side = box.bottom - box.top;
    closeButton->MoveTo(width - side - (kCaptionHeight - side) / 2, (kCaptionHeight - side) / 2);
    closeButton->ConnectClick([this](const IMMouseEvent&) {
        Hide();
        return 0L;
    });
}
