// One row of a menu: the icon column, the icon, the name background and the black label, made without a
// parent and handed to a menu by AddItem, and the signal the row's command is connected to.
#pragma once

#include "base/IMSignal.h"
#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "gui/IMTextureView.h"

#include <string>

class IMMenu;

class IMMenuItem {
public:
    using SelectSignal = IMSignal<long()>;

    // The four controls and their textures; the label is black and exactly as large as `text`.
    explicit IMMenuItem(const std::wstring& text);
    // Deletes the controls only while no menu owns them.
    ~IMMenuItem();
    IMMenuItem(const IMMenuItem&) = delete;
    IMMenuItem& operator=(const IMMenuItem&) = delete;

    IMConnection ConnectSelect(const SelectSignal::slot_type& handler) { return sigSelect.connect(handler); }
    // Whether a menu owns the item's controls.
    bool IsAttached() const { return attached; }

    // The 29 × 29 icon; the owner gives it its texture.
    IMStaticPictureBase<IMTextureView>* icon = nullptr;
    // Background of the icon column, "MenuIconBackGround".
    IMStaticPictureBase<IMTextureView>* iconBack = nullptr;
    // Background of the name, "MenuNameBackGround".
    IMStaticPictureBase<IMTextureView>* nameBack = nullptr;
    // The item's text; items are found by it.
    IMStaticPictureBase<IMTextView>* label = nullptr;
    bool enabled = true;
    SelectSignal sigSelect;

private:
    friend IMMenuItem* AddItem(IMMenu* menu, IMMenuItem* item);
    // Hands iconBack, icon, nameBack and label, in this order, to `menu` in layer 0; the menu owns them
    // from then on. An item joins one menu once: false if it already has.
    bool AttachTo(IMDialogBase<IMEmptyView>* menu);

    bool attached = false;
};
