// The file manager window: a menu line "Файл" and "Правка", a toolbar of six buttons, the address field,
// the file list with its scroll bar and the folder tree in a pane the Folders button shows and hides,
// kept on the same folder through the list's and the tree's signals.
#pragma once

#include "gui/IMButtonBase.h"
#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "gui/IMTextureView.h"
#include "vfs/IMTreevfs.h"
#include "vfs/IMvfs.h"

#include <memory>
#include <string>
#include <vector>

class IMBuiltInTexture;
class IMEditBar;
class IMMenu;
class IMScroll;
class IMRootControl;
class IMTooltip;

template <class FS>
class IMFileViewDialog;

template <>
class IMFileViewDialog<XMLFileSystem> : public IMDialogBase<IMEmptyView> {
public:
    using Picture = IMStaticPictureBase<IMTextureView>;
    using Text = IMStaticPictureBase<IMTextView>;

    // The window on the document current now, showing `path`; the caller moves and sizes it.
    IMFileViewDialog(IMDialogBase<IMEmptyView>* parent, int layer, std::wstring path);
    ~IMFileViewDialog() override;

    // The container's rectangle, then background, frame, address field, scroll bar and panes laid out.
    bool SetRect(const RECT& r) override;
    // Closes the window's menus with it.
    long OnClose(const IMEvent& e) override;
    long LayoutPanes();
    long ToggleFolders();
    // Sizes the list to its items (at least the pane's height), sets the scroll range from it and moves the
    // list to the scroll position; run whenever the list's extent changes, so its last row stays reachable.
    long FitList();
    // Brings a rename field just opened into view, whichever command opened it.
    void Tick() override;

    // Parts.
    Picture* background = nullptr;
    Picture* listBackground = nullptr;
    IMvfs<XMLFileSystem>* list = nullptr;
    IMTreevfs<XMLFileSystem>* folderTree = nullptr;
    IMDialog* listPane = nullptr;
    IMDialog* treePane = nullptr;
    IMScroll* scrollBar = nullptr;
    IMEditBar* addressField = nullptr;
    IMButton* upButton = nullptr;
    IMButton* folderButton = nullptr;
    IMButton* deleteButton = nullptr;
    IMButton* cutButton = nullptr;
    IMButton* copyButton = nullptr;
    IMButton* pasteButton = nullptr;
    IMMenu* fileMenu = nullptr;
    IMMenu* editMenu = nullptr;
    Text* fileLabel = nullptr;
    Text* editLabel = nullptr;
    Picture* frameLeft = nullptr;
    Picture* frameTop = nullptr;
    Picture* frameRight = nullptr;
    Picture* frameBottom = nullptr;
    // The full name of an item whose label shows it cut, after the pointer has rested on the item.
    IMTooltip* tooltip = nullptr;

private:
    long OnAddressKey(const IMKeyboardEvent& e);
    // The wheel over the list pane or its scroll bar scrolls the list, over the tree pane the tree.
    long OnListWheel(const IMMouseEvent& e);
    long OnTreeWheel(const IMMouseEvent& e);
    // Places the tree at its scroll offset inside its pane, the offset kept within the tree's rows.
    long FitTree();
    // Scrolls the tree so that the current folder's node shows, after the folder changed or the pane opened.
    long ShowCurrentNode();
    // Tells the pane under a still pointer that what lies under it moved, so hover and drags follow.
    void RecheckPointer(IMDialog* pane);
    // Every move starts the rest anew and hides the tooltip; a button or leaving the window ends it.
    long OnPointerMove(const IMMouseEvent& e);
    long OnPointerGone(const IMMouseEvent& e);
    long OnRest();
    void StopRest();
    // The label of the list item or tree node under the pointer, or null.
    Text* LabelUnderPointer();

    long OnWindowClick(const IMMouseEvent& e);
    long OnWindowKey(const IMKeyboardEvent& e);
    long OnPressOutside(const IMMouseEvent& e);
    IMButton* MakeButton(const std::wstring& name, int x, int y);

    // One registration of each of the 24 toolbar looks, held as long as the window.
    std::vector<std::unique_ptr<IMBuiltInTexture>> buttonTextures;
    // How far the tree is scrolled up in its pane, in pixels.
    int treeScroll = 0;
    // The rename field last brought into view, so that the child may scroll away from it.
    IMEditBar* shownRenameField = nullptr;
    // The rest timer on the root window while the pointer rests, 0 otherwise.
    IMRootControl* restRoot = nullptr;
    int restTimer = 0;
    IMConnection restConnection;
};

using IMExplorerWindow = IMFileViewDialog<XMLFileSystem>;
