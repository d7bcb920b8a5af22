// The file list's commands: clipboard, paste, delete, in-place rename, new folder and the two drop actions.
// None asks or reports: what the drive refuses is left as it was, item by item.
#include "vfs/IMvfs.h"

#include "gui/IMEditBar.h"

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <string>

using boost::placeholders::_1;

namespace {

constexpr wchar_t kNewFolderName[] = L"Новая папка";

}

void IMvfs<XMLFileSystem>::TakeSelection(int forCopy)
{
    clipboardIsCopy = forCopy;
    clipboardFolder = currentPath;
    clipboardNames.clear();
    for (unsigned index : selection)
        clipboardNames.push_back(NameOf(index));
}

long IMvfs<XMLFileSystem>::Copy()
{
    if (readOnly)
        return 0;
    TakeSelection(1);
    // Items dimmed by a cut that this copy replaces no longer wait to move.
    for (unsigned index : selection)
        SetLook(index, kSelected);
    return 0;
}

long IMvfs<XMLFileSystem>::Cut()
{
    if (readOnly)
        return 0;
    TakeSelection(0);
    for (unsigned index : selection)
        SetLook(index, kDimmed);
    return 0;
}

long IMvfs<XMLFileSystem>::Paste()
{
    if (readOnly)
        return 0;
    for (const std::wstring& name : clipboardNames) {
        const std::wstring to = JoinPath(currentPath, name);
        const std::wstring from = JoinPath(clipboardFolder, name);
        const bool done = clipboardIsCopy ? CopyItem(to, from) : MoveItem(to, from);
        if (done)
            sigContentsChanged(IMEvent(this, EV_GENERIC));
    }
    // Cut items are moved once; copied ones can be pasted again elsewhere.
    if (!clipboardIsCopy)
        clipboardNames.clear();
    Rebuild();
    return 0;
}

void IMvfs<XMLFileSystem>::RemoveFromDisplay(std::size_t position)
{
    // The items after it are renumbered, so an armed rename could name another item.
    DisarmRename();
    const unsigned index = selection[position];
    Detach(entries[index]->icon);
    Detach(entries[index]->label);
    entries.erase(entries.begin() + index);
    selection.erase(selection.begin() + static_cast<std::ptrdiff_t>(position));
    for (unsigned& other : selection) {
        if (other > index)
            --other;
    }
    sigContentsChanged(IMEvent(this, EV_GENERIC));
}

long IMvfs<XMLFileSystem>::Delete()
{
    if (readOnly)
        return 0;
    std::size_t position = 0;
    while (position < selection.size()) {
        xercesc::DOMElement* item = FindItem(JoinPath(currentPath, NameOf(selection[position])));
        if (!item) {
            ++position;
            continue;
        }
        item->getParentNode()->removeChild(item)->release();
        RemoveFromDisplay(position);
    }
    // The gaps stay, but rows left empty at the bottom need no scrolling to any more.
    FitExtentToItems();
    return 0;
}

long IMvfs<XMLFileSystem>::Rename()
{
    if (readOnly)
        return 0;
    if (selection.size() == 1)
        StartRename(selection.front());
    return 0;
}

long IMvfs<XMLFileSystem>::StartRename(unsigned index)
{
    // One name is edited at a time; another start while the field is open would strand it.
    if (renameField || index >= entries.size())
        return 0;
    entries[index]->label->Hide();
    entries[index]->icon->SetColour(0xFFFFFFFF);
    renameField = new IMEditBar(this);
    const std::wstring name = NameOf(index);
    renameField->SetText(name);
    // The name is offered selected, so that the first letter typed replaces it; a file keeps its extension.
    std::size_t stem = name.size();
    if (!entries[index]->isFolder) {
        const std::size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos && dot > 0)
            stem = dot;
    }
    renameField->edit->caretFollowsClicks = true;
    renameField->edit->Select(0, static_cast<int>(stem));
    CentreRenameField(index);
    renameField->SetFocus(true);
    renameField->ConnectFocusLost(boost::bind(&IMvfs::CommitRename, this, index, _1));
    renameField->ConnectKey(boost::bind(&IMvfs::OnRenameKey, this, index, _1));
    // After the edit has taken the character, however it came (a key, an input method, a paste), and
    // after the field has scrolled to its caret.
    renameField->edit->ConnectKey(boost::bind(&IMvfs::CentreRenameField, this, index));
    return 0;
}

long IMvfs<XMLFileSystem>::CentreRenameField(unsigned index)
{
    if (!renameField || index >= entries.size())
        return 0;
    RECT r = renameField->GetSourceRect();
    const int W = Width();
    // Wider than the list, the field scrolls its text instead of spilling out of the pane.
    if (W > 0 && r.right - r.left > W)
        r.right = r.left + W;
    renameField->SetRect(r);
    renameField->ScrollToCaret();
    const RECT l = entries[index]->label->GetRect();
    const int labelWidth = l.right - l.left;
    int x = l.left - (renameField->Width() - labelWidth) / 2;
    x = std::max(0, std::min(x, W - renameField->Width()));
    renameField->MoveTo(x, l.top);
    return 0;
}

long IMvfs<XMLFileSystem>::OnRenameKey(unsigned index, const IMKeyboardEvent& e)
{
    if (!renameField)
        return 0;
    const auto m = static_cast<UINT>(e.type);
    if (m == WM_KEYDOWN && e.wParam == VK_RETURN) {
        renameField->SetFocus(false);
    } else if (m == WM_KEYDOWN && e.wParam == VK_ESCAPE) {
        renameField->SetText(NameOf(index));
        renameField->SetFocus(false);
    }
    return 0;
}

long IMvfs<XMLFileSystem>::CommitRename(unsigned index, const IMEvent& e)
{
    // The field may be told of a lost focus again while it waits for deletion; it commits once.
    if (e.type != EV_FOCUS_LOST || !renameField || e.sender != renameField)
        return 0;
    IMEditBar* field = renameField;
    renameField = nullptr;
    if (index < entries.size()) {
        const std::wstring to = JoinPath(currentPath, field->GetText());
        const std::wstring from = JoinPath(currentPath, NameOf(index));
        if (MoveItem(to, from)) {
            Rebuild();
            sigContentsChanged(IMEvent(this, EV_GENERIC));
        }
    }
    if (index < entries.size())
        entries[index]->label->Show();
    // The field is still inside its own focus handlers, and one opened in this very pass is not live yet (a
    // container deletes such a child on the spot): it goes out of sight now and is closed at the next tick.
    field->Hide();
    closingField = field;
    return 0;
}

void IMvfs<XMLFileSystem>::Tick()
{
    if (IMEditBar* field = closingField) {
        closingField = nullptr;
        field->Close();
    }
}

long IMvfs<XMLFileSystem>::NewFolder()
{
    if (readOnly)
        return 0;
    // Any item's name counts as taken: the drive finds items by name whatever their kind, so a folder may
    // not share its name with a file beside it.
    std::wstring name = kNewFolderName;
    for (int k = 1; FindItem(JoinPath(currentPath, name)); ++k)
        name = std::wstring(kNewFolderName) + L"(" + std::to_wstring(k) + L")";
    std::unique_ptr<FileEntry> entry = CreateFolder(JoinPath(currentPath, name));
    if (!entry)
        return 0;
    entries.push_back(std::move(entry));
    AttachEntry(*entries.back());
    Layout();
    StartRename(static_cast<unsigned>(entries.size() - 1));
    sigContentsChanged(IMEvent(this, EV_GENERIC));
    return 0;
}

long IMvfs<XMLFileSystem>::MoveSelectionTo(const std::wstring& folder)
{
    std::size_t position = 0;
    while (position < selection.size()) {
        const std::wstring name = NameOf(selection[position]);
        const std::wstring from = JoinPath(currentPath, name);
        const std::wstring to = JoinPath(folder, name);
        if (from != to && MoveItem(to, from)) {
            RemoveFromDisplay(position);
            continue;
        }
        PutBack(selection[position]);
        ++position;
    }
    SettleSelection();
    return 0;
}

long IMvfs<XMLFileSystem>::CopySelectionTo(const std::wstring& folder)
{
    for (unsigned index : selection) {
        const std::wstring name = NameOf(index);
        const std::wstring from = JoinPath(currentPath, name);
        const std::wstring to = JoinPath(folder, name);
        if (from != to)
            CopyItem(to, from);
        PutBack(index);
    }
    SettleSelection();
    return 0;
}
