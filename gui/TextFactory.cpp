// The container's label factory: a text label sized to the extent of its text.
#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"

IMStaticPictureBase<IMTextView>* IMDialogBase<IMEmptyView>::CreateText(int x, int y, const std::wstring& text,
                                                                       int layer)
{
    auto* label = new IMStaticPictureBase<IMTextView>(this, layer);
    label->SetText(text);
    const RECT extent = label->GetSourceRect();
    label->SetRect(RECT{0, 0, extent.right - extent.left, extent.bottom - extent.top});
    label->MoveTo(x, y);
    return label;
}
