// A pop-up menu: a container of fixed-height rows that highlights the enabled row under the pointer, runs a
// row's command when it is clicked with any button, and holds the keys while it is open (Esc closes it).
// Placing it and what the commands do are its owner's business.
#pragma once

#include "gui/IMDialogBase.h"
#include "gui/IMMenuItem.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextureView.h"

#include <memory>
#include <string>
#include <vector>

// The item part is the menu's own title, whose controls are never attached or shown.
class IMMenu : public IMMenuItem, public IMDialogBase<IMEmptyView> {
public:
    // A menu with no rows in the default rectangle; the owner gives it its extent as rectangle once the
    // rows are added.
    IMMenu(IMDialogBase<IMEmptyView>* parent, const std::wstring& title, int layer);
    ~IMMenu() override;

    // Runs on every pointer move inside the menu: shows the highlight over the enabled row under the
    // pointer, and hides it anywhere else.
    virtual long HighlightAt(const IMMouseEvent& e);
    // Runs on every click of the menu: fires the enabled row's sigSelect.
    virtual long ClickAt(const IMMouseEvent& e);

    // Opens with no row lit but the one under the pointer, and takes the keys while it is open, so that a
    // key meant for the menu (Esc) does not act on what lies under it.
    void Show() override;
    // While it holds the keys: closes the menu on Esc.
    long OnMenuKey(const IMKeyboardEvent& e);
    // When the menu goes away while it holds the keys (a row chosen, Esc), the keys go to `owner`; the
    // handler leaves with the owner.
    IMConnection ReturnKeysTo(IMControl* owner);

    // Every item whose label text is `text` greys out and runs nothing, or comes back.
    void DisableItem(const std::wstring& text);
    void EnableItem(const std::wstring& text);

    // The row at (x, y) in the parent's coordinates; -1 on the 3-pixel gaps at a row's top and bottom,
    // within 4 pixels of the side edges and below the last row.
    int RowAt(int x, int y);
    // The row the highlight lies on, -1 while it is hidden.
    int HighlightedRow() const { return highlighted; }

    // Pop-up menus of a control live at the top of its tree, in a layer above every screen's own layers
    // and below the exit menu, so that no pane clips them and no panel of the screen covers them.
    static constexpr int kPopupLayer = 1098;
    static IMDialogBase<IMEmptyView>* PopupHost(IMControl* owner);
    // For an owner that is closing: a menu of its that lives on the pop-up host, not among its children,
    // is closed with it; either way the owner forgets it.
    static void CloseWithOwner(IMMenu*& menu, IMControl* owner);
    // The top-left corner of `space`'s own area in the coordinates of its tree's top.
    static POINT OriginOf(IMControl* space);
    // Gives the menu its extent as rectangle with its top-left corner at `p`, a point in `space`'s own
    // coordinates, moved up or left as far as needed to lie wholly inside its parent.
    void PlaceAt(IMControl* space, POINT p);
    // Whether the shown menu lies under the pointer or under `p`, a point in `space`'s own coordinates.
    bool Covers(IMControl* space, POINT p);

    // The rows, top to bottom.
    std::vector<std::unique_ptr<IMMenuItem>> items;
    int itemHeight = 35;
    // The highlight: a translucent orange bar framed in dark blue, over the rows (layer 1).
    IMStaticPictureBase<IMTextureView>* maskMiddle = nullptr;
    IMStaticPictureBase<IMTextureView>* maskLeft = nullptr;
    IMStaticPictureBase<IMTextureView>* maskRight = nullptr;

private:
    void SetItemsLook(const std::wstring& text, bool on);
    void ShowHighlight(int row);
    void HideHighlight();

    int highlighted = -1;
};

// A new item with `text`, added to `menu`; the owner then gives its icon a texture and connects its
// command to sigSelect.
IMMenuItem* CreateItem(IMMenu* menu, const std::wstring& text);
// Appends `item` as the menu's last row, which then owns it, and widens every row to the widest label;
// the menu's extent (its source rectangle) grows to cover the rows. Null, and nothing taken, for an item
// that already belongs to a menu.
IMMenuItem* AddItem(IMMenu* menu, IMMenuItem* item);
