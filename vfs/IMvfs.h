// The file list of the file manager window: the current folder of the pretend drive as a grid of icons with
// names, where items are selected, opened, renamed, dragged onto folders and handled by the file commands.
#pragma once

#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextureView.h"
#include "vfs/XMLFileSystem.h"

#include <memory>
#include <string>
#include <vector>

class IMEditBar;
class IMMenu;

template <class FS>
class IMvfs;

template <>
class IMvfs<XMLFileSystem> : public IMDialogBase<IMEmptyView>, public XMLFileSystem {
public:
    using Picture = IMStaticPictureBase<IMTextureView>;

    // The list in `layer` of `parent` on the document current now, showing `path` (kept as given until the
    // first successful SetPath).
    IMvfs(IMDialogBase<IMEmptyView>* parent, int layer, std::wstring path);
    ~IMvfs() override;

    // Navigation and listing.
    // Shows another folder and fires sigPathChanged; a path that is no folder, or the current one, is ignored.
    virtual long SetPath(const std::wstring& path);
    // Lists the current folder anew: every item control is recreated, the selection emptied.
    virtual long Rebuild();
    virtual std::wstring GetPath();
    virtual std::wstring GetParentPath();
    // The container's rectangle, then the grid laid out anew when the width changed; a change of height
    // alone (the window fitting the list to its items) leaves every item where it is.
    bool SetRect(const RECT& r) override;
    // The extent of the items; a change is told through sigExtentChanged, so the window's scroll range
    // follows every command that adds, removes or moves items.
    void SetSourceRect(const RECT& r) override;
    // Closes a rename field that has committed.
    void Tick() override;
    // While a drag runs, the folder under the pointer shows that it would take the items.
    long OnMouseMove(const IMMouseEvent& e) override;
    // Closes the list's pop-up menus with it.
    long OnClose(const IMEvent& e) override;
    // Places the items in 92 × 92 cells filling rows left to right, one cell's width kept free at the right,
    // and keeps the extent as the list's source rectangle.
    void Layout();
    long SelectAll();

    // File commands; each returns 0 so that buttons and menu items can bind it.
    long Copy();
    long Cut();
    long Paste();
    long Delete();
    long Rename();
    long NewFolder();
    long StartRename(unsigned index);
    long MoveSelectionTo(const std::wstring& folder);
    long CopySelectionTo(const std::wstring& folder);

    IMConnection ConnectPathChanged(const EventSignal::slot_type& h) { return sigPathChanged.connect(h); }
    IMConnection ConnectContentsChanged(const EventSignal::slot_type& h) { return sigContentsChanged.connect(h); }
    IMConnection ConnectExtentChanged(const EventSignal::slot_type& h) { return sigExtentChanged.connect(h); }

    // Looks, as the icon colour, the label's text colour and the label's background.
    struct Look {
        DWORD icon;
        DWORD text;
        DWORD back;
    };
    static constexpr Look kSelected{0xFF8080FF, 0xFF000000, 0xFF8080FF};
    static constexpr Look kUnselected{0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
    static constexpr Look kDimmed{0x808080FF, 0x80000000, 0x808080FF};
    // The folder a drag would drop into, lit up as a selected item is.
    static constexpr Look kDropTarget = kSelected;

    // State.
    int clipboardIsCopy = 0;
    std::wstring currentPath;
    std::vector<std::unique_ptr<FileEntry>> entries;
    int cellWidth = 92;
    int cellHeight = 92;
    EventSignal sigPathChanged;
    EventSignal sigContentsChanged;
    EventSignal sigExtentChanged;
    std::vector<unsigned> selection;
    std::vector<unsigned> bandTouched;
    IMMenu* contextMenu = nullptr;
    IMMenu* dropMenu = nullptr;
    IMConnection bandConnection;
    IMConnection dragStartConnection;
    IMConnection dragConnection;
    POINT bandAnchor{};
    POINT dragLast{};
    POINT dragOrigin{};
    // The item the press that armed the drag was on.
    int dragGrabbed = -1;
    Picture* bandRect = nullptr;
    std::vector<std::wstring> clipboardNames;
    std::wstring clipboardFolder;
    // The example window's list opens folders but takes no clicks and runs no command.
    bool readOnly = false;
    // The open rename field, or null.
    IMEditBar* renameField = nullptr;
    // A committed rename field waiting for the next tick to be closed.
    IMEditBar* closingField = nullptr;
    // The item whose rename a press on its selected label armed, or -1. The rename waits for the release
    // without a drag and then for the double-click time, so that a double click opens and a drag moves.
    int renameArmed = -1;
    // The root timer that starts the armed rename once the double-click time is over, or 0.
    int renameTimer = 0;
    // The folder under the pointer during a drag, with the look it had before it was lit up.
    FileEntry* dropTarget = nullptr;
    Look dropTargetLook{};

private:
    // Input.
    long OnListMouse(const IMMouseEvent& e);
    long OnListKey(const IMKeyboardEvent& e);
    long OnBandMove(const IMMouseEvent& e);
    long OnDragStart(const IMMouseEvent& e);
    long OnDragMove(const IMMouseEvent& e);
    long OnRenameKey(unsigned index, const IMKeyboardEvent& e);
    long CommitRename(unsigned index, const IMEvent& e);
    long OpenFolder(const std::wstring& folder, IMControl* label);
    // The item whose icon or label is the hover child (the label first), or -1.
    int ItemUnderPointer(bool* onLabel = nullptr) const;
    // The item a drag released at `p` would drop onto: one under the pointer that is not being dragged
    // (a dragged name lies under the pointer all the way), or -1.
    int DropTargetAt(POINT p);
    // Forgets an armed rename and its timer.
    void DisarmRename();
    long OnRenameTimer();
    // Lights up `index` as the drop target (-1: none), giving the last one its own look back.
    void ShowDropTarget(int index);
    // Moves the selected items that lie off the grid or on another item into the nearest free cells.
    void SettleSelection();

    // Pop-up menus.
    void BuildContextMenu();
    void ShowContextMenu(POINT p, bool overItem);
    void ShowDropMenu(POINT p, const std::wstring& target);
    long HideContextMenu();
    long HideDropMenu();
    long OnMenuLeave(IMMenu* menu, const IMMouseEvent& e);
    // Esc in the drop menu: the drag is called off.
    long OnDropMenuKey(const IMKeyboardEvent& e);

    // Selection and looks.
    void SetLook(unsigned index, const Look& look);
    bool IsSelected(unsigned index) const;
    void Select(unsigned index);
    void Deselect(unsigned index);
    void ClearSelection();
    // A pointer position carried by the list's own events, in the list's coordinates.
    POINT Local(const IMMouseEvent& e);
    std::wstring NameOf(unsigned index) const;
    // The clipboard takes the selected items' names and the current folder, for copying or for moving.
    void TakeSelection(int forCopy);
    void AttachEntry(FileEntry& entry);
    // Hands item `index`'s controls back, drops its entry and renumbers the selection after it.
    void RemoveFromDisplay(std::size_t position);
    // Moves item `index` back by the distance of the last drag and gives it the selected look.
    void PutBack(unsigned index);
    // Sizes the rename field to its text, at most the list's width, centred on the item's label and kept
    // inside the list.
    long CentreRenameField(unsigned index);
    // The rename field, if it is open, has the keys to itself.
    bool Renaming() const { return renameField != nullptr; }
    // The extent shrunk to the cells of the items still shown, without moving any of them.
    void FitExtentToItems();
};

using IMFileList = IMvfs<XMLFileSystem>;
