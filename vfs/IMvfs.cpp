// The file list's navigation, grid, selection, band, dragging and input dispatch; the file commands it
// dispatches to are in IMvfsCommands.cpp and its pop-up menus in IMvfsMenus.cpp.
#include "vfs/IMvfs.h"

#include "gui/IMBuiltInTexture.h"
#include "gui/IMEditBar.h"
#include "gui/IMMenu.h"
#include "gui/IMRootControl.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <boost/bind/bind.hpp>

using boost::placeholders::_1;

namespace {

bool Intersects(const RECT& a, const RECT& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool IsDown(UINT m)
{
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN;
}
bool IsUp(UINT m)
{
    return m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == static_cast<UINT>(EV_MOUSE_LEAVE);
}

}

IMvfs<XMLFileSystem>::IMvfs(IMDialogBase<IMEmptyView>* parent_, int layer, std::wstring path)
    : IMDialogBase<IMEmptyView>(parent_, nullptr, layer), currentPath(std::move(path))
{
    BuildContextMenu();
    {
        const IMBuiltInTexture registration(L"EditBarBackGround");
        bandRect = CreatePicture(0, 0, L"EditBarBackGround", 1, 0x80000080);
    }
    bandRect->Hide();
    ConnectMouseButton(boost::bind(&IMvfs::OnListMouse, this, _1));
    ConnectKey(boost::bind(&IMvfs::OnListKey, this, _1));
    ConnectMouseLeave(boost::bind(&IMvfs::OnListMouse, this, _1));
    Rebuild();
}

IMvfs<XMLFileSystem>::~IMvfs()
{
    DisarmRename();
    sigPathChanged.disconnect_all_slots();
    sigContentsChanged.disconnect_all_slots();
    sigExtentChanged.disconnect_all_slots();
}

// ---------------------------------------------------------------------------------------------
// Navigation and listing

long IMvfs<XMLFileSystem>::SetPath(const std::wstring& path)
{
    if (!ChangeFolder(currentPath, path))
        return 0;
    Rebuild();
    sigPathChanged(IMEvent(this, EV_GENERIC));
    return 0;
}

long IMvfs<XMLFileSystem>::Rebuild()
{
    // Finishing a rename first: its commit looks the item up by the label that is about to go.
    if (IMControl* focus = FocusChild())
        focus->SetFocus(false);
    DisarmRename();
    dropTarget = nullptr;
    selection.clear();
    for (const auto& entry : entries) {
        Detach(entry->icon);
        Detach(entry->label);
    }
    entries.clear();
    entries = ListFolder(currentPath);
    for (const auto& entry : entries)
        AttachEntry(*entry);
    Layout();
    return 0;
}

void IMvfs<XMLFileSystem>::AttachEntry(FileEntry& entry)
{
    entry.AttachTo(this, 0);
    if (!entry.isFolder)
        return;
    // The folder is fixed now, the name read at the double click, as the label shows it then.
    const std::wstring folder = currentPath;
    IMControl* label = entry.label;
    for (IMControl* control : {static_cast<IMControl*>(entry.icon), label})
        control->ConnectDoubleClick(boost::bind(&IMvfs::OpenFolder, this, folder, label));
}

long IMvfs<XMLFileSystem>::OpenFolder(const std::wstring& folder, IMControl* label)
{
    return SetPath(JoinPath(folder, static_cast<IMStaticPictureBase<IMTextView>*>(label)->GetText()));
}

std::wstring IMvfs<XMLFileSystem>::GetPath()
{
    return currentPath;
}

std::wstring IMvfs<XMLFileSystem>::GetParentPath()
{
    return ParentPath(currentPath);
}

bool IMvfs<XMLFileSystem>::SetRect(const RECT& r)
{
    const int oldWidth = Width();
    const bool same = IMDialogBase<IMEmptyView>::SetRect(r);
    if (Width() != oldWidth)
        Layout();
    return same;
}

void IMvfs<XMLFileSystem>::SetSourceRect(const RECT& r)
{
    const RECT old = GetSourceRect();
    IMDialogBase<IMEmptyView>::SetSourceRect(r);
    if (!(old == r))
        sigExtentChanged(IMEvent(this, EV_GENERIC));
}

void IMvfs<XMLFileSystem>::FitExtentToItems()
{
    RECT extent{0, 0, 0, 0};
    for (const auto& entry : entries) {
        const RECT icon = entry->icon->GetRect();
        const RECT label = entry->label->GetRect();
        extent.right = std::max({extent.right, icon.right, label.right});
        extent.bottom = std::max({extent.bottom, icon.top + cellHeight, label.bottom});
    }
    SetSourceRect(extent);
}

void IMvfs<XMLFileSystem>::Layout()
{
    const int W = Width();
    int x = 0, y = 0;
    RECT extent{0, 0, 0, 0};
    for (const auto& entry : entries) {
        auto* icon = entry->icon;
        auto* label = entry->label;
        icon->Resize(2 * cellWidth / 3, 2 * cellHeight / 3);
        if (label->Width() > cellWidth) {
            // Two whole lines, descenders included: a name cut in the middle of its second line's letters
            // reads as a shorter name. What does not fit ends in "…".
            label->Resize(cellWidth, std::max(cellHeight - icon->Height(), 2 * label->Height()));
            label->wrap = true;
            label->Layout(0);
        }
        const int w = std::max(icon->Width(), label->Width());
        if (w < W && x + w > W) {
            y += cellHeight;
            x = 0;
        }
        const int n = w / cellWidth + (w % cellWidth != 0 ? 1 : 0);
        icon->MoveTo(x + n * cellWidth / 2 - icon->Width() / 2, y);
        label->MoveTo(x + n * cellWidth / 2 - label->Width() / 2, y + icon->Height());
        extent.right = std::max<LONG>(extent.right, x + n * cellWidth);
        extent.bottom = std::max<LONG>({extent.bottom, y + cellHeight, label->GetRect().bottom});
        // One free cell is kept in reserve at the right of every row.
        if (x + (n + 1) * cellWidth < W) {
            x += n * cellWidth;
        } else {
            y += cellHeight;
            x = 0;
        }
    }
    SetSourceRect(extent);
}

// ---------------------------------------------------------------------------------------------
// Selection and looks

void IMvfs<XMLFileSystem>::SetLook(unsigned index, const Look& look)
{
    FileEntry& entry = *entries[index];
    entry.icon->SetColour(look.icon);
    entry.label->SetTextColour(look.text);
    entry.label->SetBackColour(look.back);
}

bool IMvfs<XMLFileSystem>::IsSelected(unsigned index) const
{
    return std::find(selection.begin(), selection.end(), index) != selection.end();
}

void IMvfs<XMLFileSystem>::Select(unsigned index)
{
    SetLook(index, kSelected);
    if (!IsSelected(index))
        selection.push_back(index);
}

void IMvfs<XMLFileSystem>::Deselect(unsigned index)
{
    SetLook(index, kUnselected);
    selection.erase(std::remove(selection.begin(), selection.end(), index), selection.end());
}

void IMvfs<XMLFileSystem>::ClearSelection()
{
    for (unsigned index : selection)
        SetLook(index, kUnselected);
    selection.clear();
}

long IMvfs<XMLFileSystem>::SelectAll()
{
    if (readOnly)
        return 0;
    selection.clear();
    for (unsigned i = 0; i < entries.size(); ++i)
        Select(i);
    return 0;
}

POINT IMvfs<XMLFileSystem>::Local(const IMMouseEvent& e)
{
    const RECT r = GetRect();
    return POINT{e.x - r.left, e.y - r.top};
}

std::wstring IMvfs<XMLFileSystem>::NameOf(unsigned index) const
{
    return entries[index]->label->GetText();
}

// ---------------------------------------------------------------------------------------------
// Keys

long IMvfs<XMLFileSystem>::OnListKey(const IMKeyboardEvent& e)
{
    // Keys typed into the rename field are the field's: Ctrl+A there selects no files.
    if (static_cast<UINT>(e.type) != WM_KEYDOWN || Renaming())
        return 0;
    const UINT key = e.wParam;
    const bool ctrl = GetAsyncKeyState(static_cast<int>(VK_CONTROL)) < 0;
    if (key == VK_F2)
        Rename();
    else if (ctrl && key == 'X')
        Cut();
    else if (ctrl && key == 'C')
        Copy();
    else if (ctrl && key == 'V')
        Paste();
    else if (ctrl && key == 'A')
        SelectAll();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Mouse

int IMvfs<XMLFileSystem>::ItemUnderPointer(bool* onLabel) const
{
    IMControl* hover = HoverChild();
    if (!hover)
        return -1;
    for (unsigned i = 0; i < entries.size(); ++i) {
        const bool label = hover == entries[i]->label;
        if (label || hover == entries[i]->icon) {
            if (onLabel)
                *onLabel = label;
            return static_cast<int>(i);
        }
    }
    return -1;
}

long IMvfs<XMLFileSystem>::OnListMouse(const IMMouseEvent& e)
{
    if (readOnly)
        return 0;
    const POINT p = Local(e);
    const auto m = static_cast<UINT>(e.type);
    const bool ctrl = (e.wParam & MK_CONTROL) != 0;
    const bool down = IsDown(m);
    const bool up = IsUp(m);

    // The pointer going from the list onto one of its menus keeps the menu.
    const bool onMenu = contextMenu->Covers(this, p) || (dropMenu && dropMenu->Covers(this, p));
    if (m == static_cast<UINT>(EV_MOUSE_LEAVE) && onMenu)
        return 0;

    // An armed rename survives only its own release; any other press, a double click's second press
    // included, or the pointer leaving, takes it back. The wheel leaves it alone.
    const int armed = renameArmed;
    if (m != WM_MOUSEWHEEL)
        DisarmRename();

    // Any press or release outside the rename field, but the first button's release, ends the rename.
    if (IMControl* focus = FocusChild(); focus && m != WM_LBUTTONUP && !focus->HitTest(p.x, p.y))
        focus->SetFocus(false);
    // A press or release in the open rename field is the field's (it puts the caret); it starts no band.
    if (renameField && m != static_cast<UINT>(EV_MOUSE_LEAVE) && renameField->HitTest(p.x, p.y) &&
        !dragConnection.connected() && !bandConnection.connected())
        return 0;

    if (contextMenu->Covers(this, p))
        return 0;
    HideContextMenu();
    if (dropMenu) {
        if (dropMenu->Covers(this, p))
            return 0;
        // A drop menu closed without an answer cancels the drag: the items go back, looking selected, not
        // left dimmed where they were dropped.
        if (!dropMenu->IsHidden()) {
            for (unsigned index : selection)
                PutBack(index);
        }
        dropMenu->Close();
        dropMenu = nullptr;
    }

    bool onLabel = false;
    const int under = ItemUnderPointer(&onLabel);
    const bool onItem = under >= 0;
    const unsigned hit = onItem ? static_cast<unsigned>(under) : 0;
    const bool hitSelected = onItem && IsSelected(hit);
    const bool armsRename = onItem && onLabel && hitSelected && m == WM_LBUTTONDOWN;

    // A press soon after a click on the same file is the second of a double click, yet a child who clicked
    // and then grabbed the file means to drag it; a folder's double click opens it instead.
    const bool grabsFile = onItem && m == WM_LBUTTONDBLCLK && !entries[hit]->isFolder;
    if (dragStartConnection.connected())
        dragStartConnection.disconnect();
    if (onItem && (down || grabsFile)) {
        dragOrigin = dragLast = p;
        dragGrabbed = static_cast<int>(hit);
        dragStartConnection = ConnectMouseMove(boost::bind(&IMvfs::OnDragStart, this, _1));
    }

    if (dragConnection.connected() && up) {
        dragConnection.disconnect();
        ShowDropTarget(-1);
        const int target = DropTargetAt(p);
        const bool onFolder = target >= 0 && entries[static_cast<std::size_t>(target)]->isFolder;
        const std::wstring folder = onFolder ? JoinPath(currentPath, NameOf(static_cast<unsigned>(target))) : L"";
        if (m == WM_LBUTTONUP && onFolder)
            MoveSelectionTo(folder);
        if (m == WM_RBUTTONUP && onFolder) {
            // The dragged items stay where they were dropped until the menu is answered.
            ShowDropMenu(p, folder);
            return 0;
        }
        for (unsigned index : selection) {
            SetLook(index, kSelected);
            SetChildLayer(entries[index]->icon, 0);
            SetChildLayer(entries[index]->label, 0);
        }
        SettleSelection();
    } else if (bandConnection.connected() && up) {
        bandTouched.clear();
        bandConnection.disconnect();
        bandRect->Hide();
    } else if (!onItem && down) {
        if (!ctrl)
            ClearSelection();
        bandAnchor = p;
        bandRect->SetRect(RECT{p.x, p.y, p.x, p.y});
        bandRect->Show();
        bandConnection = ConnectMouseMove(boost::bind(&IMvfs::OnBandMove, this, _1));
    } else if (armsRename) {
        // The press keeps the selection, so that it can still be dragged or double-clicked.
        renameArmed = static_cast<int>(hit);
    } else if (ctrl) {
        if (down) {
            if (hitSelected)
                Deselect(hit);
            else if (onItem)
                Select(hit);
        }
    } else if ((down && !hitSelected) || m == WM_LBUTTONUP || (m == WM_RBUTTONUP && !hitSelected)) {
        ClearSelection();
        if (onItem)
            Select(hit);
    }

    // Released where it was pressed: the rename starts when the double-click time is over.
    if (m == WM_LBUTTONUP && armed >= 0 && onItem && static_cast<int>(hit) == armed) {
        if (IMRootControl* root = Root()) {
            renameArmed = armed;
            renameTimer = root->AddTimer(GetDoubleClickTime());
            root->ConnectTimer(renameTimer, boost::bind(&IMvfs::OnRenameTimer, this));
        }
    }

    if (m == WM_RBUTTONUP)
        ShowContextMenu(p, onItem);
    return 0;
}

void IMvfs<XMLFileSystem>::DisarmRename()
{
    renameArmed = -1;
    if (renameTimer) {
        if (IMRootControl* root = Root())
            root->RemoveTimer(renameTimer);
        renameTimer = 0;
    }
}

long IMvfs<XMLFileSystem>::OnRenameTimer()
{
    const int index = renameArmed;
    DisarmRename();
    // F2 or a menu may have opened a field meanwhile; the mouse path that starts a rename clears the
    // selection.
    if (index < 0 || readOnly || renameField || static_cast<std::size_t>(index) >= entries.size())
        return 0;
    StartRename(static_cast<unsigned>(index));
    ClearSelection();
    return 0;
}

long IMvfs<XMLFileSystem>::OnBandMove(const IMMouseEvent& e)
{
    const POINT p = Local(e);
    const bool ctrl = (e.wParam & MK_CONTROL) != 0;
    const RECT band{std::min(p.x, bandAnchor.x), std::min(p.y, bandAnchor.y), std::max(p.x, bandAnchor.x),
                    std::max(p.y, bandAnchor.y)};
    bandRect->SetRect(band);
    for (unsigned t = 0; t < entries.size(); ++t) {
        const bool touches =
            Intersects(band, entries[t]->icon->GetRect()) || Intersects(band, entries[t]->label->GetRect());
        const auto touched = std::find(bandTouched.begin(), bandTouched.end(), t);
        if (touched == bandTouched.end() && touches) {
            if (ctrl && IsSelected(t))
                Deselect(t);
            else if (!IsSelected(t))
                Select(t);
            bandTouched.push_back(t);
        } else if (touched != bandTouched.end() && !touches) {
            if (ctrl && !IsSelected(t))
                Select(t);
            else if (IsSelected(t))
                Deselect(t);
            bandTouched.erase(touched);
        }
    }
    return 0;
}

long IMvfs<XMLFileSystem>::OnDragStart(const IMMouseEvent&)
{
    // A drag by the name of a selected item moves it; it does not rename it.
    DisarmRename();
    // Dimmed icons let the pointer through, so the item below them is the one a release targets.
    for (unsigned index : selection) {
        SetLook(index, kDimmed);
        SetChildLayer(entries[index]->icon, 1);
        SetChildLayer(entries[index]->label, 1);
    }
    dragStartConnection.disconnect();
    dragConnection = ConnectMouseMove(boost::bind(&IMvfs::OnDragMove, this, _1));
    return 0;
}

long IMvfs<XMLFileSystem>::OnDragMove(const IMMouseEvent& e)
{
    const POINT p = Local(e);
    for (unsigned index : selection) {
        for (IMView* view : {static_cast<IMView*>(entries[index]->icon), static_cast<IMView*>(entries[index]->label)}) {
            const POINT at = view->GetPosition();
            view->MoveTo(at.x + p.x - dragLast.x, at.y + p.y - dragLast.y);
        }
    }
    dragLast = p;
    return 0;
}

long IMvfs<XMLFileSystem>::OnMouseMove(const IMMouseEvent& e)
{
    IMDialogBase<IMEmptyView>::OnMouseMove(e);
    if (dragConnection.connected()) {
        const int under = DropTargetAt(Local(e));
        ShowDropTarget(under >= 0 && entries[static_cast<std::size_t>(under)]->isFolder ? under : -1);
    }
    return 0;
}

int IMvfs<XMLFileSystem>::DropTargetAt(POINT p)
{
    // The dragged items are the selected ones; they lie under the pointer and never receive themselves.
    for (unsigned i = 0; i < entries.size(); ++i) {
        if (!IsSelected(i) && (entries[i]->label->HitTest(p.x, p.y) || entries[i]->icon->HitTest(p.x, p.y)))
            return static_cast<int>(i);
    }
    // A selected folder travels with the others, but the child aims at the cell it came from: let go there,
    // the others go into it. The item held by the pointer let go on its own cell goes nowhere.
    const POINT back{dragOrigin.x - dragLast.x, dragOrigin.y - dragLast.y};
    auto inHome = [&](IMView* view) {
        const RECT r = view->GetRect();
        return p.x >= r.left + back.x && p.x < r.right + back.x && p.y >= r.top + back.y && p.y < r.bottom + back.y;
    };
    for (unsigned i = 0; i < entries.size(); ++i) {
        if (IsSelected(i) && entries[i]->isFolder && static_cast<int>(i) != dragGrabbed &&
            (inHome(entries[i]->label) || inHome(entries[i]->icon)))
            return static_cast<int>(i);
    }
    return -1;
}

void IMvfs<XMLFileSystem>::ShowDropTarget(int index)
{
    FileEntry* target = index >= 0 ? entries[static_cast<std::size_t>(index)].get() : nullptr;
    if (target == dropTarget)
        return;
    if (dropTarget) {
        // The entry may have gone meanwhile (a rebuild drops the record, a move removes the entry).
        const bool listed = std::any_of(entries.begin(), entries.end(),
                                        [this](const auto& entry) { return entry.get() == dropTarget; });
        if (listed) {
            dropTarget->icon->SetColour(dropTargetLook.icon);
            dropTarget->label->SetTextColour(dropTargetLook.text);
            dropTarget->label->SetBackColour(dropTargetLook.back);
        }
    }
    dropTarget = target;
    if (target) {
        dropTargetLook =
            Look{target->icon->GetColour(), target->label->GetTextColour(), target->label->GetBackColour()};
        SetLook(static_cast<unsigned>(index), kDropTarget);
    }
}

void IMvfs<XMLFileSystem>::SettleSelection()
{
    const int W = Width();
    // As many columns as the layout fills: it keeps one cell's width free at the right of every row.
    int columns = 1;
    while ((columns + 1) * cellWidth < W)
        ++columns;
    int rows = std::max(1, std::max(Height(), static_cast<int>(GetSourceRect().bottom)) / cellHeight);

    auto cellOf = [this](const FileEntry& entry) {
        const RECT r = entry.icon->GetRect();
        return POINT{((r.left + r.right) / 2) / cellWidth, ((r.top + r.bottom) / 2) / cellHeight};
    };
    std::vector<POINT> taken;
    for (unsigned i = 0; i < entries.size(); ++i) {
        if (!IsSelected(i)) {
            taken.push_back(cellOf(*entries[i]));
            rows = std::max(rows, static_cast<int>(taken.back().y) + 1);
        }
    }
    auto isTaken = [&taken](int column, int row) {
        return std::any_of(taken.begin(), taken.end(), [&](const POINT& c) { return c.x == column && c.y == row; });
    };

    // The rows the pane shows whole: the list is moved up inside its pane by the scroll position.
    int visibleFrom = 0, visibleTo = rows;
    if (IMDialogBase<IMEmptyView>* pane = GetParent()) {
        const int top = -GetRect().top;
        visibleFrom = (top + cellHeight - 1) / cellHeight;
        visibleTo = (top + pane->Height()) / cellHeight;
    }

    RECT extent = GetSourceRect();
    for (unsigned index : selection) {
        FileEntry& entry = *entries[index];
        const RECT icon = entry.icon->GetRect();
        const int cx = (icon.left + icon.right) / 2, cy = (icon.top + icon.bottom) / 2;
        // The nearest free cell among the rows `from` … `to` − 1, measured from the icon's centre to the
        // centre of a cell's icon; false when they are all taken.
        int bestColumn = -1, bestRow = -1;
        auto nearest = [&](int from, int to) {
            long long best = 0;
            for (int row = std::max(from, 0); row < to; ++row) {
                for (int column = 0; column < columns; ++column) {
                    if (isTaken(column, row))
                        continue;
                    const long long dx = column * cellWidth + cellWidth / 2 - cx;
                    const long long dy = row * cellHeight + entry.icon->Height() / 2 - cy;
                    const long long d = dx * dx + dy * dy;
                    if (bestColumn < 0 || d < best) {
                        best = d;
                        bestColumn = column;
                        bestRow = row;
                    }
                }
            }
            return bestColumn >= 0;
        };
        // A cell the pane shows first, then any of the list's, and a list too small for them all grows by rows.
        if (!nearest(visibleFrom, std::min(visibleTo, rows)) && !nearest(0, rows)) {
            for (int grid = rows + 1; !nearest(grid - 1, grid); ++grid) {}
        }
        taken.push_back(POINT{bestColumn, bestRow});
        const int x = bestColumn * cellWidth, y = bestRow * cellHeight;
        entry.icon->MoveTo(x + cellWidth / 2 - entry.icon->Width() / 2, y);
        entry.label->MoveTo(x + cellWidth / 2 - entry.label->Width() / 2, y + entry.icon->Height());
        extent.right = std::max<LONG>(extent.right, x + cellWidth);
        extent.bottom = std::max<LONG>(extent.bottom, y + cellHeight);
    }
    SetSourceRect(extent);
}

void IMvfs<XMLFileSystem>::PutBack(unsigned index)
{
    for (IMView* view : {static_cast<IMView*>(entries[index]->icon), static_cast<IMView*>(entries[index]->label)}) {
        const POINT at = view->GetPosition();
        view->MoveTo(at.x + dragOrigin.x - dragLast.x, at.y + dragOrigin.y - dragLast.y);
    }
    SetLook(index, kSelected);
    SetChildLayer(entries[index]->icon, 0);
    SetChildLayer(entries[index]->label, 0);
}
