// The file list's two pop-up menus: the context menu of the second button, with the commands that make no
// sense greyed, and the drop menu that asks whether a second-button drag copies or moves.
#include "vfs/IMvfs.h"

#include "gui/IMBuiltInTexture.h"
#include "gui/IMMenu.h"

#include <array>
#include <boost/bind/bind.hpp>
#include <functional>

using boost::placeholders::_1;

namespace {

constexpr wchar_t kCut[] = L"Вырезать";
constexpr wchar_t kCopy[] = L"Копировать";
constexpr wchar_t kPaste[] = L"Вставить";
constexpr wchar_t kDelete[] = L"Удалить";
constexpr wchar_t kRename[] = L"Переименовать";
constexpr wchar_t kNewFolder[] = L"Создать Папку";
constexpr wchar_t kMove[] = L"Переместить";

void SetItemEnabled(IMMenu* menu, const wchar_t* caption, bool on)
{
    if (on)
        menu->EnableItem(caption);
    else
        menu->DisableItem(caption);
}

}

void IMvfs<XMLFileSystem>::BuildContextMenu()
{
    struct Row {
        const wchar_t* caption;
        const wchar_t* icon;
        long (IMvfs::*command)();
    };
    const std::array<Row, 6> rows{{{kCut, L"MenuIconCut", &IMvfs::Cut},
                                   {kCopy, L"MenuIconCopy", &IMvfs::Copy},
                                   {kPaste, L"MenuIconPaste", &IMvfs::Paste},
                                   {kDelete, L"MenuIconDelete", &IMvfs::Delete},
                                   {kRename, L"MenuIconRename", &IMvfs::Rename},
                                   {kNewFolder, L"MenuIconCreateFolder", &IMvfs::NewFolder}}};
    // The menus live at the top of the tree, so that the list's pane does not cut them and the task's note
    // does not cover them.
    contextMenu = new IMMenu(IMMenu::PopupHost(this), L"", IMMenu::kPopupLayer);
    contextMenu->ConnectMouseLeave(boost::bind(&IMvfs::OnMenuLeave, this, contextMenu, _1));
    for (const Row& row : rows) {
        IMMenuItem* item = CreateItem(contextMenu, row.caption);
        {
            const IMBuiltInTexture registration(row.icon);
            item->icon->SetTexture(row.icon);
        }
        item->ConnectSelect(boost::bind(row.command, this));
        item->ConnectSelect(boost::bind(&IMvfs::HideContextMenu, this));
    }
    contextMenu->Hide();
    contextMenu->ReturnKeysTo(this);
}

long IMvfs<XMLFileSystem>::HideContextMenu()
{
    if (contextMenu && !contextMenu->IsHidden())
        contextMenu->Hide();
    return 0;
}

void IMvfs<XMLFileSystem>::ShowContextMenu(POINT p, bool overItem)
{
    contextMenu->PlaceAt(this, p);
    const bool any = !selection.empty();
    SetItemEnabled(contextMenu, kCut, any);
    SetItemEnabled(contextMenu, kCopy, any);
    SetItemEnabled(contextMenu, kDelete, any);
    SetItemEnabled(contextMenu, kRename, selection.size() == 1);
    SetItemEnabled(contextMenu, kNewFolder, !any);
    // Pasting is offered on the background only, where it plainly means "into this folder".
    SetItemEnabled(contextMenu, kPaste, !clipboardNames.empty() && !overItem);
    contextMenu->Show();
}

void IMvfs<XMLFileSystem>::ShowDropMenu(POINT p, const std::wstring& target)
{
    dropMenu = new IMMenu(IMMenu::PopupHost(this), L"FileCopyMenu", IMMenu::kPopupLayer);
    dropMenu->ConnectMouseLeave(boost::bind(&IMvfs::OnMenuLeave, this, dropMenu, _1));
    const std::array<std::pair<const wchar_t*, std::function<long()>>, 2> rows{{
        {kCopy, [this, target] { return CopySelectionTo(target); }},
        {kMove, [this, target] { return MoveSelectionTo(target); }},
    }};
    for (const auto& [caption, action] : rows) {
        IMMenuItem* item = CreateItem(dropMenu, caption);
        item->ConnectSelect(action);
        item->ConnectSelect(boost::bind(&IMvfs::HideDropMenu, this));
    }
    dropMenu->PlaceAt(this, p);
    // It asks, so it has the keys: Esc answers nothing and puts the dragged items back.
    dropMenu->ConnectKeyDown(boost::bind(&IMvfs::OnDropMenuKey, this, _1));
    dropMenu->ReturnKeysTo(this);
    dropMenu->SetFocus(true);
}

long IMvfs<XMLFileSystem>::OnDropMenuKey(const IMKeyboardEvent& e)
{
    if (e.wParam != VK_ESCAPE)
        return 0;
    for (unsigned index : selection)
        PutBack(index);
    return 0;
}

long IMvfs<XMLFileSystem>::HideDropMenu()
{
    if (dropMenu && !dropMenu->IsHidden())
        dropMenu->Hide();
    return 0;
}

long IMvfs<XMLFileSystem>::OnMenuLeave(IMMenu* menu, const IMMouseEvent&)
{
    // A menu lies outside the list's own area, so the pointer going from the menu back into the list keeps
    // it open, while the pointer going anywhere else ends it as leaving the list does.
    if (menu->IsHidden() || !parent)
        return 0;
    IMDialogBase<IMEmptyView>* host = menu->GetParent();
    const POINT hostOrigin = IMMenu::OriginOf(host);
    const POINT pane = IMMenu::OriginOf(parent);
    const int x = host->MouseX() + hostOrigin.x - pane.x, y = host->MouseY() + hostOrigin.y - pane.y;
    if (x >= 0 && y >= 0 && x < parent->Width() && y < parent->Height())
        return 0;
    return OnListMouse(IMMouseEvent(this, EV_MOUSE_LEAVE, 0, x, y));
}

long IMvfs<XMLFileSystem>::OnClose(const IMEvent& e)
{
    IMMenu::CloseWithOwner(contextMenu, this);
    IMMenu::CloseWithOwner(dropMenu, this);
    return IMDialogBase<IMEmptyView>::OnClose(e);
}
