// Menu items: their controls exist before any menu, so an item deletes them itself until a menu has
// taken them over.
#include "gui/IMMenuItem.h"

#include "gui/IMBuiltInTexture.h"
#include "gui/IMMenuPart.h"

#include <cassert>
#include <memory>

namespace {

using PicturePart = IMMenuPart<IMTextureView>;
using LabelPart = IMMenuPart<IMTextView>;

std::unique_ptr<PicturePart> BuiltInPicture(const std::wstring& texture)
{
    auto picture = std::make_unique<PicturePart>();
    const IMBuiltInTexture registration(texture);
    picture->SetTexture(texture);
    return picture;
}

// The parts an item made are menu parts; nothing else may stand in its fields.
template <class V>
void Attach(IMStaticPictureBase<V>* part, IMDialogBase<IMEmptyView>* menu)
{
    assert(dynamic_cast<IMMenuPart<V>*>(part));
    static_cast<IMMenuPart<V>*>(part)->AttachTo(menu, 0);
}

}

IMMenuItem::IMMenuItem(const std::wstring& text)
{
    auto newIcon = std::make_unique<PicturePart>();
    auto newIconBack = BuiltInPicture(L"MenuIconBackGround");
    auto newNameBack = BuiltInPicture(L"MenuNameBackGround");
    auto newLabel = std::make_unique<LabelPart>();
    newLabel->SetTextColour(0xFF000000);
    newLabel->SetText(text);
    const RECT extent = newLabel->GetSourceRect();
    newLabel->SetRect(RECT{0, 0, extent.right - extent.left, extent.bottom - extent.top});

    icon = newIcon.release();
    iconBack = newIconBack.release();
    nameBack = newNameBack.release();
    label = newLabel.release();
}

IMMenuItem::~IMMenuItem()
{
    if (attached)
        return;
    delete icon;
    delete iconBack;
    delete nameBack;
    delete label;
}

bool IMMenuItem::AttachTo(IMDialogBase<IMEmptyView>* menu)
{
    if (attached || !menu)
        return false;
    Attach(iconBack, menu);
    Attach(icon, menu);
    Attach(nameBack, menu);
    Attach(label, menu);
    attached = true;
    return true;
}
