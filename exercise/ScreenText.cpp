// Screen texts: one place for the style every screen shares.
#include "exercise/ScreenText.h"

#include "gui/IMTextureView.h"

ScreenText* AddText(IMDialogBase<IMEmptyView>* dialog, const std::wstring& text, int size, bool bold, int x, int y,
                    DWORD colour)
{
    auto* label = new ScreenText(dialog, 0);
    label->SetFontSize(size);
    label->SetBold(bold);
    label->SetTextColour(colour);
    label->SetText(text);
    // The extent is measured only now because it depends on the size, weight and text set above.
    const RECT extent = label->GetSourceRect();
    label->SetRect(RECT{x, y, x + extent.right - extent.left, y + extent.bottom - extent.top});
    return label;
}

ScreenText* CentreText(ScreenText* text, int width, int y)
{
    // Half the text's width is taken from the middle: in a dialog 800 wide a text of 101 starts at
    // 400 - 50 = 350. A text wider than the dialog gets a negative x.
    text->MoveTo(width / 2 - text->Width() / 2, y);
    return text;
}

void AddScreenHeader(IMDialogBase<IMEmptyView>* screen, const std::wstring& caption, const std::wstring& course)
{
    const int width = screen->Width();
    screen->CreatePicture(0, 0, L"DefaultBackGround")->SetRect(screen->GetRect());
    CentreText(AddText(screen, caption, 14), width, 10);
    CentreText(AddText(screen, course, 18, true), width, 35);
}
