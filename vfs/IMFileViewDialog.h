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

template <class FS> class IMFileViewDialog;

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

private:
    long OnAddressKey(const IMKeyboardEvent& e);
    long OnWindowClick(const IMMouseEvent& e);
    long OnWindowKey(const IMKeyboardEvent& e);
    long OnPressOutside(const IMMouseEvent& e);
    IMButton* MakeButton(const std::wstring& name, int x, int y);

    // One registration of each of the 24 toolbar looks, held as long as the window.
    std::vector<std::unique_ptr<IMBuiltInTexture>> buttonTextures;
};

using IMExplorerWindow = IMFileViewDialog<XMLFileSystem>;
