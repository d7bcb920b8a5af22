// Menu items: their controls exist before any menu, so an item deletes them itself until a menu has
// taken them over.
#include "gui/IMMenuItem.h"

#include "gui/IMBuiltInTexture.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "gui/IMTextureView.h"

#include <cassert>
#include <memory>

namespace {

using PicturePart = IMStaticPictureBase<IMTextureView>;
using LabelPart = IMStaticPictureBase<IMTextView>;

std::unique_ptr<PicturePart> BuiltInPicture(const std::wstring& texture)
{
    auto picture = std::make_unique<PicturePart>(nullptr, 0);
    const IMBuiltInTexture registration(texture);
    picture->SetTexture(texture);
    return picture;
}

}

IMMenuItem::IMMenuItem(const std::wstring& text)
{
    auto newIcon = std::make_unique<PicturePart>(nullptr, 0);
    auto newIconBack = BuiltInPicture(L"MenuIconBackGround");
    auto newNameBack = BuiltInPicture(L"MenuNameBackGround");
    auto newLabel = std::make_unique<LabelPart>(nullptr, 0);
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
    iconBack->AttachTo(menu, 0);
    icon->AttachTo(menu, 0);
    nameBack->AttachTo(menu, 0);
    label->AttachTo(menu, 0);
    attached = true;
    return true;
}
