// The container's factories for pictures, buttons and dialogs, sized to their texture or given size.
#include "gui/IMButtonBase.h"
#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextureView.h"

// Creates controls whose constructors attach them to the container, which then owns them, so the
// returned pointers are only for further setup. Textures are set before the source rectangle is
// read, because that rectangle gives the control its size; only then is it moved into place.
IMStaticPictureBase<IMTextureView>* IMDialogBase<IMEmptyView>::CreatePicture(int x, int y, const std::wstring& texture,
                                                                             int layer, DWORD colour)
{
    auto* picture = new IMStaticPictureBase<IMTextureView>(this, layer);
    picture->SetTexture(texture);
    const RECT src = picture->GetSourceRect();
    picture->SetRect(RECT{0, 0, src.right - src.left, src.bottom - src.top});
    picture->MoveTo(x, y);
    picture->SetColour(colour);
    picture->SetDirty(true);
    return picture;
}

IMButtonBase<IMStateView>* IMDialogBase<IMEmptyView>::CreateButton(int x, int y, const std::wstring& normal,
                                                                   const std::wstring& disabled,
                                                                   const std::wstring& hover,
                                                                   const std::wstring& pressed, int layer)
{
    auto* button = new IMButtonBase<IMStateView>(this, layer);
    button->SetStateTextures(normal, disabled, hover, pressed);
    // A source rectangle of {0, 0, 64, 24} gives a 64 by 24 button at the origin, which MoveTo
    // then shifts to (x, y).
    const RECT src = button->GetSourceRect();
    button->SetRect(RECT{0, 0, src.right - src.left, src.bottom - src.top});
    button->MoveTo(x, y);
    return button;
}

IMDialog* CreateDialog(IMDialog* parent, int x, int y, int width, int height, int layer)
{
    // RECT holds edges, not a size: x 10, y 20, width 100 and height 50 give {10, 20, 110, 70}.
    const RECT r{x, y, x + width, y + height};
    return new IMDialog(parent, &r, layer);
}
