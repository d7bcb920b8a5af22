// The file list's navigation, grid, selection, band, dragging and input dispatch; the file commands it
// dispatches to are in IMvfsCommands.cpp and its pop-up menus in IMvfsMenus.cpp.
#include "vfs/IMvfs.h"

#include "gui/IMBuiltInTexture.h"
#include "gui/IMEditBar.h"
#include "gui/IMMenu.h"
#include "platform/Window.h"

#include <algorithm>
#include <boost/bind/bind.hpp>

using boost::placeholders::_1;

namespace {

bool Intersects(const RECT& a, const RECT& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool IsDown(UINT m) { return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN; }
bool IsUp(UINT m) { return m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == static_cast<UINT>(EV_MOUSE_LEAVE); }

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
    sigPathChanged.disconnect_all_slots();
    sigContentsChanged.disconnect_all_slots();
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

std::wstring IMvfs<XMLFileSystem>::GetPath() { return currentPath; }

std::wstring IMvfs<XMLFileSystem>::GetParentPath() { return ParentPath(currentPath); }

bool IMvfs<XMLFileSystem>::SetRect(const RECT& r)
{
    const bool same = IMDialogBase<IMEmptyView>::SetRect(r);
    Layout();
    return same;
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
            label->Resize(cellWidth, cellHeight - icon->Height());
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
        extent.bottom = std::max<LONG>(extent.bottom, y + cellHeight);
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

std::wstring IMvfs<XMLFileSystem>::NameOf(unsigned index) const { return entries[index]->label->GetText(); }

// ---------------------------------------------------------------------------------------------
// Keys

long IMvfs<XMLFileSystem>::OnListKey(const IMKeyboardEvent& e)
{
    if (static_cast<UINT>(e.type) != WM_KEYDOWN)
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

long IMvfs<XMLFileSystem>::OnListMouse(const IMMouseEvent& e)
{
    if (readOnly)
        return 0;
    const POINT p = Local(e);
    const auto m = static_cast<UINT>(e.type);
    const bool ctrl = (e.wParam & MK_CONTROL) != 0;
    const bool down = IsDown(m);
    const bool up = IsUp(m);

    // Any press or release outside the rename field, but the first button's release, ends the rename.
    if (IMControl* focus = FocusChild(); focus && m != WM_LBUTTONUP && !focus->HitTest(p.x, p.y))
        focus->SetFocus(false);

    if (contextMenu->HitTest(p.x, p.y))
        return 0;
    HideContextMenu();
    if (dropMenu) {
        if (dropMenu->HitTest(p.x, p.y))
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

    bool onItem = false, hitSelected = false, renameStarted = false;
    unsigned hit = 0;
    if (IMControl* hover = HoverChild()) {
        for (unsigned i = 0; i < entries.size(); ++i) {
            const bool onLabel = hover == entries[i]->label;
            if (!onLabel && hover != entries[i]->icon)
                continue;
            onItem = true;
            hit = i;
            hitSelected = IsSelected(i);
            if (onLabel && hitSelected && m == WM_LBUTTONDOWN) {
                StartRename(hit);
                renameStarted = true;
            }
            break;
        }
    }

    if (dragStartConnection.connected())
        dragStartConnection.disconnect();
    if (onItem && down) {
        dragOrigin = dragLast = p;
        dragStartConnection = ConnectMouseMove(boost::bind(&IMvfs::OnDragStart, this, _1));
    }

    const bool hitFolder = onItem && entries[hit]->isFolder;
    if (dragConnection.connected() && up) {
        dragConnection.disconnect();
        if (m == WM_LBUTTONUP && hitFolder)
            MoveSelectionTo(JoinPath(currentPath, NameOf(hit)));
        if (m == WM_RBUTTONUP && hitFolder) {
            // The dragged items stay where they were dropped until the menu is answered.
            ShowDropMenu(p, JoinPath(currentPath, NameOf(hit)));
            return 0;
        }
        for (unsigned index : selection) {
            SetLook(index, kSelected);
            SetChildLayer(entries[index]->icon, 0);
            SetChildLayer(entries[index]->label, 0);
        }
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
    } else if (renameStarted) {
        ClearSelection();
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

    if (m == WM_RBUTTONUP)
        ShowContextMenu(p, onItem);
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
        const bool touches = Intersects(band, entries[t]->icon->GetRect()) ||
                             Intersects(band, entries[t]->label->GetRect());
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
