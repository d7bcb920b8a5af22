// Screen texts: one place for the style every screen shares.
#include "exercise/ScreenText.h"

ScreenText* AddText(IMDialogBase<IMEmptyView>* dialog, const std::wstring& text, int size, bool bold, int x, int y,
                    DWORD colour)
{
    auto* label = new ScreenText(dialog, 0);
    label->SetFontSize(size);
    label->SetBold(bold);
    label->SetTextColour(colour);
    label->SetText(text);
    const RECT extent = label->GetSourceRect();
    label->SetRect(RECT{x, y, x + extent.right - extent.left, y + extent.bottom - extent.top});
    return label;
}

ScreenText* CentreText(ScreenText* text, int width, int y)
{
    text->MoveTo(width / 2 - text->Width() / 2, y);
    return text;
}
