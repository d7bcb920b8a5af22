// Assembly and layout of the file manager window, and the handlers that keep its parts in step.
#include "vfs/IMFileViewDialog.h"

#include "gui/IMBuiltInTexture.h"
#include "gui/IMEditBar.h"
#include "gui/IMMenu.h"
#include "gui/IMScroll.h"

#include <algorithm>
#include <boost/bind/bind.hpp>

using boost::placeholders::_1;

namespace {

constexpr const wchar_t* kStates[] = {L"_normal", L"_disabled", L"_mouseower", L"_pressed"};

std::wstring ButtonTexture(const std::wstring& name, int state)
{
    return L"IMFileiewDialogButton" + name + kStates[state];
}

// A menu row running `command` of the list and then closing its menu; `icon` may be null.
void AddRow(IMMenu* menu, const wchar_t* caption, const wchar_t* icon, IMvfs<XMLFileSystem>* list,
            long (IMvfs<XMLFileSystem>::*command)())
{
    IMMenuItem* item = CreateItem(menu, caption);
    if (icon) {
        const IMBuiltInTexture registration(icon);
        item->icon->SetTexture(icon);
    }
    item->ConnectSelect(boost::bind(command, list));
    item->ConnectSelect([menu] {
        menu->Hide();
        return 0L;
    });
}

}

IMFileViewDialog<XMLFileSystem>::IMFileViewDialog(IMDialogBase<IMEmptyView>* parent_, int layer, std::wstring path)
    : IMDialogBase<IMEmptyView>(parent_, nullptr, layer)
{
    background = CreatePicture(0, 0, L"DefaultBackGround");
    frameLeft = CreatePicture(0, 0, L"EditBarKaretka");
    frameTop = CreatePicture(0, 0, L"EditBarKaretka");
    frameRight = CreatePicture(0, 0, L"EditBarKaretka");
    frameBottom = CreatePicture(0, 0, L"EditBarKaretka");

    addressField = new IMEditBar(this);
    addressField->ConnectKeyDown(boost::bind(&IMFileViewDialog::OnAddressKey, this, _1));

    treePane = new IMDialog(this);
    treePane->Hide();
    listPane = new IMDialog(this);
    listBackground = listPane->CreatePicture(0, 0, L"EditBarBackGround");

    scrollBar = new IMScroll(this);
    scrollBar->ConnectPosition(boost::bind(&IMFileViewDialog::LayoutPanes, this));

    fileLabel = CreateText(3, 3, L"Файл");
    editLabel = CreateText(0, 3, L"Правка");
    for (Text* label : {fileLabel, editLabel}) {
        label->SetTextColour(0xFF000000);
        label->ConnectMouseEnter(boost::bind(&Text::SetBackColour, label, 0x80000080));
        label->ConnectMouseLeave(boost::bind(&Text::SetBackColour, label, 0x00000000));
    }
    editLabel->MoveTo(fileLabel->GetRect().right + 5, 3);

    const int buttonTop = fileLabel->GetRect().bottom + 2;
    upButton = MakeButton(L"Up", 1, buttonTop);
    folderButton = MakeButton(L"Folder", upButton->GetRect().right + 2, buttonTop);
    folderButton->ConnectClick(boost::bind(&IMFileViewDialog::ToggleFolders, this));
    deleteButton = MakeButton(L"Delete", folderButton->GetRect().right + 2, buttonTop);
    cutButton = MakeButton(L"Cut", deleteButton->GetRect().right + 2, buttonTop);
    copyButton = MakeButton(L"Copy", cutButton->GetRect().right + 2, buttonTop);
    pasteButton = MakeButton(L"Paste", copyButton->GetRect().right + 2, buttonTop);

    addressField->MoveTo(1, upButton->GetRect().bottom + 1);

    folderTree = new IMTreevfs<XMLFileSystem>(treePane, 0, L"");
    list = new IMvfs<XMLFileSystem>(listPane, 0, L"");

    list->ConnectPathChanged([this](const IMEvent&) { return folderTree->SetPath(list->GetPath()); });
    list->ConnectContentsChanged(boost::bind(&IMTreevfs<XMLFileSystem>::Rebuild, folderTree));
    list->ConnectPathChanged(boost::bind(&IMFileViewDialog::LayoutPanes, this));
    list->ConnectPathChanged([this](const IMEvent&) { return addressField->SetText(list->GetPath()); });
    folderTree->ConnectPathChanged([this](const IMEvent&) { return list->SetPath(folderTree->GetPath()); });

    list->SetPath(path);
    addressField->SetText(list->GetPath());

    upButton->ConnectClick([this](const IMMouseEvent&) { return list->SetPath(list->GetParentPath()); });
    deleteButton->ConnectClick(boost::bind(&IMvfs<XMLFileSystem>::Delete, list));
    cutButton->ConnectClick(boost::bind(&IMvfs<XMLFileSystem>::Cut, list));
    copyButton->ConnectClick(boost::bind(&IMvfs<XMLFileSystem>::Copy, list));
    pasteButton->ConnectClick(boost::bind(&IMvfs<XMLFileSystem>::Paste, list));

    using List = IMvfs<XMLFileSystem>;
    // The menus live at the top of the tree, above the task's note.
    fileMenu = new IMMenu(IMMenu::PopupHost(this), L"File", IMMenu::kPopupLayer);
    AddRow(fileMenu, L"Создать Папку", L"MenuIconCreateFolder", list, &List::NewFolder);
    AddRow(fileMenu, L"Переименовать (F2)", L"MenuIconRename", list, &List::Rename);
    editMenu = new IMMenu(IMMenu::PopupHost(this), L"Edit", IMMenu::kPopupLayer);
    AddRow(editMenu, L"Вырезать (Ctrl X)", L"MenuIconCut", list, &List::Cut);
    AddRow(editMenu, L"Копировать (Ctrl C)", L"MenuIconCopy", list, &List::Copy);
    AddRow(editMenu, L"Вставить (Ctrl V)", L"MenuIconPaste", list, &List::Paste);
    AddRow(editMenu, L"Выделить все (Ctrl A)", nullptr, list, &List::SelectAll);
    for (auto [menu, label] : {std::pair{fileMenu, fileLabel}, std::pair{editMenu, editLabel}}) {
        menu->SetRect(menu->GetSourceRect());
        // Placed when it opens: the window is moved into place only after it is built.
        label->ConnectClick([this, menu = menu, label = label](const IMMouseEvent&) {
            menu->PlaceAt(this, POINT{label->GetRect().left, label->GetRect().bottom});
            menu->Show();
            return 0L;
        });
        menu->Hide();
    }

    ConnectClick(boost::bind(&IMFileViewDialog::OnWindowClick, this, _1));
    ConnectKey(boost::bind(&IMFileViewDialog::OnWindowKey, this, _1));
    // The menus lie outside the window, so a press anywhere else on screen, or the window going out of sight,
    // puts them away too.
    if (IMDialogBase<IMEmptyView>* host = IMMenu::PopupHost(this); host != this)
        host->ConnectMouseButton(boost::bind(&IMFileViewDialog::OnPressOutside, this, _1));
    ConnectHidden([this](const IMEvent&) {
        for (IMMenu* menu : {fileMenu, editMenu})
            if (menu && !menu->IsHidden())
                menu->Hide();
        return 0L;
    });
}

// The button registrations go with their holders; the buttons keep their own references until deleted.
IMFileViewDialog<XMLFileSystem>::~IMFileViewDialog() = default;

IMButton* IMFileViewDialog<XMLFileSystem>::MakeButton(const std::wstring& name, int x, int y)
{
    // The window keeps one registration of each look until it goes, the button its own references.
    for (int state = 0; state < 4; ++state)
        buttonTextures.push_back(std::make_unique<IMBuiltInTexture>(ButtonTexture(name, state)));
    return CreateButton(x, y, ButtonTexture(name, 0), ButtonTexture(name, 1), ButtonTexture(name, 2),
                        ButtonTexture(name, 3));
}

bool IMFileViewDialog<XMLFileSystem>::SetRect(const RECT& r)
{
    const bool same = IMDialogBase<IMEmptyView>::SetRect(r);
    // The container's constructor sets its rectangle before any part exists.
    if (!list)
        return same;
    const int W = r.right - r.left, H = r.bottom - r.top;
    background->Resize(W, H);
    frameLeft->MoveTo(0, 0);
    frameLeft->Resize(1, H);
    frameRight->MoveTo(W - 1, 0);
    frameRight->Resize(1, H);
    frameTop->MoveTo(0, 0);
    frameTop->Resize(W, 1);
    frameBottom->MoveTo(0, H - 1);
    frameBottom->Resize(W, 1);
    addressField->Resize(W - 2, 20);
    const int A = addressField->GetRect().bottom;
    const int S = scrollBar->Width();
    scrollBar->MoveTo(W - 1 - S, A);
    scrollBar->Resize(S, H - 1 - A);
    LayoutPanes();
    return same;
}

long IMFileViewDialog<XMLFileSystem>::LayoutPanes()
{
    if (!list)
        return 0;
    const int W = Width(), H = Height();
    const int A = addressField->GetRect().bottom;
    const int S = scrollBar->Width();
    if (treePane->IsHidden()) {
        listPane->SetRect(RECT{1, A, W - 2 - S, H - 1});
    } else {
        treePane->SetRect(RECT{1, A, 150, H - 1});
        listPane->SetRect(RECT{150, A, W - 2 - S, H - 1});
    }
    const int paneWidth = listPane->Width(), paneHeight = listPane->Height();
    listBackground->Resize(paneWidth, paneHeight);
    if (list->GetPath() == list->GetParentPath())
        upButton->Disable();
    else
        upButton->Enable();

    list->Resize(paneWidth, 0);
    const int extentBottom = list->GetSourceRect().bottom;
    list->Resize(paneWidth, extentBottom > paneHeight ? extentBottom : paneHeight);

    const int listHeight = list->Height();
    scrollBar->rangeMin = 0;
    scrollBar->rangeMax = listHeight;
    scrollBar->position = std::max(0, std::min(scrollBar->position, scrollBar->rangeMax - scrollBar->page));
    scrollBar->page = std::min(paneHeight, listHeight);
    scrollBar->position = std::max(0, std::min(scrollBar->position, scrollBar->rangeMax - scrollBar->page));
    scrollBar->Layout();
    list->MoveTo(0, -scrollBar->position);
    return 0;
}

long IMFileViewDialog<XMLFileSystem>::ToggleFolders()
{
    if (treePane->IsHidden())
        treePane->Show();
    else
        treePane->Hide();
    return LayoutPanes();
}

long IMFileViewDialog<XMLFileSystem>::OnAddressKey(const IMKeyboardEvent& e)
{
    if (e.wParam == VK_RETURN)
        list->SetPath(addressField->GetText());
    return 0;
}

long IMFileViewDialog<XMLFileSystem>::OnWindowClick(const IMMouseEvent& e)
{
    const RECT r = GetRect();
    const int x = e.x - r.left, y = e.y - r.top;
    for (auto [menu, label] : {std::pair{fileMenu, fileLabel}, std::pair{editMenu, editLabel}}) {
        if (!menu->Covers(this, POINT{x, y}) && !label->HitTest(x, y) && !menu->IsHidden())
            menu->Hide();
    }
    return 0;
}

long IMFileViewDialog<XMLFileSystem>::OnClose(const IMEvent& e)
{
    // The menus are not the window's children, so they go with it explicitly.
    for (IMMenu* menu : {fileMenu, editMenu})
        if (menu && menu->GetParent() != this)
            menu->Close();
    fileMenu = nullptr;
    editMenu = nullptr;
    return IMDialogBase<IMEmptyView>::OnClose(e);
}

long IMFileViewDialog<XMLFileSystem>::OnPressOutside(const IMMouseEvent& e)
{
    const auto m = static_cast<UINT>(e.type);
    if (m != WM_LBUTTONDOWN && m != WM_RBUTTONDOWN)
        return 0;
    // The host fires its own signal with the press in its parent's space; a press inside the window is the
    // window's own business (a press on a label must leave its menu to open).
    IMDialogBase<IMEmptyView>* host = IMMenu::PopupHost(this);
    const RECT h = host->GetRect();
    const POINT hostOrigin = IMMenu::OriginOf(host), origin = IMMenu::OriginOf(this);
    const POINT own{e.x - h.left + hostOrigin.x - origin.x, e.y - h.top + hostOrigin.y - origin.y};
    if (own.x >= 0 && own.y >= 0 && own.x < Width() && own.y < Height() && !IsHidden())
        return 0;
    for (IMMenu* menu : {fileMenu, editMenu})
        if (menu && !menu->IsHidden() && !menu->Covers(this, own))
            menu->Hide();
    return 0;
}

long IMFileViewDialog<XMLFileSystem>::OnWindowKey(const IMKeyboardEvent& e)
{
    // The tree has no keys of its own: while it holds the focus, the list's hot keys still work.
    if (FocusChild() == treePane && list)
        list->OnKeyboard(e);
    return 0;
}
