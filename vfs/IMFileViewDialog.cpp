// Assembly and layout of the file manager window, and the handlers that keep its parts in step.
#include "vfs/IMFileViewDialog.h"

#include "gui/IMBuiltInTexture.h"
#include "gui/IMEditBar.h"
#include "gui/IMMenu.h"
#include "gui/IMRootControl.h"
#include "gui/IMScroll.h"
#include "gui/IMTooltip.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <boost/bind/bind.hpp>

using boost::placeholders::_1;

namespace {

// Three rows of the tree per notch of the wheel (the list moves half a row).
constexpr int kTreeWheelRows = 3;
// How long the pointer rests on a cut name before its tooltip shows, and where the tooltip sits from it.
constexpr std::uint32_t kRestMs = 600;
constexpr int kTooltipDx = 12;
constexpr int kTooltipDy = 20;

// Notches of a wheel message, positive away from the child.
int WheelNotches(const IMMouseEvent& e)
{
    return static_cast<std::int16_t>(HIWORD(e.wParam)) / WHEEL_DELTA;
}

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
    listPane->ConnectMouseButton(boost::bind(&IMFileViewDialog::OnListWheel, this, _1));
    scrollBar->ConnectMouseButton(boost::bind(&IMFileViewDialog::OnListWheel, this, _1));
    treePane->ConnectMouseButton(boost::bind(&IMFileViewDialog::OnTreeWheel, this, _1));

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
    // The tree has rebuilt first, so its rows are counted anew.
    list->ConnectContentsChanged(boost::bind(&IMFileViewDialog::FitTree, this));
    list->ConnectExtentChanged(boost::bind(&IMFileViewDialog::FitList, this));
    list->ConnectPathChanged(boost::bind(&IMFileViewDialog::LayoutPanes, this));
    list->ConnectPathChanged(boost::bind(&IMFileViewDialog::ShowCurrentNode, this));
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
        // A command chosen, or Esc: the list's hot keys work again at once.
        menu->ReturnKeysTo(list);
    }

    ConnectClick(boost::bind(&IMFileViewDialog::OnWindowClick, this, _1));

    // Above the menus, as the last part.
    tooltip = new IMTooltip(this, 1);
    ConnectMouseMove(boost::bind(&IMFileViewDialog::OnPointerMove, this, _1));
    ConnectMouseButton(boost::bind(&IMFileViewDialog::OnPointerGone, this, _1));
    ConnectMouseLeave(boost::bind(&IMFileViewDialog::OnPointerGone, this, _1));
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
IMFileViewDialog<XMLFileSystem>::~IMFileViewDialog()
{
    StopRest();
}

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
    FitList();
    if (!treePane->IsHidden())
        FitTree();
    return 0;
}

long IMFileViewDialog<XMLFileSystem>::FitList()
{
    // The list tells of its extent while the window is still being built.
    if (!list || !scrollBar)
        return 0;
    const int paneWidth = listPane->Width(), paneHeight = listPane->Height();
    const int extentBottom = list->GetSourceRect().bottom;
    list->Resize(paneWidth, extentBottom > paneHeight ? extentBottom : paneHeight);

    const int listHeight = list->Height();
    scrollBar->rangeMin = 0;
    scrollBar->rangeMax = listHeight;
    scrollBar->position = std::max(0, std::min(scrollBar->position, scrollBar->rangeMax - scrollBar->page));
    scrollBar->page = std::min(paneHeight, listHeight);
    scrollBar->position = std::max(0, std::min(scrollBar->position, scrollBar->rangeMax - scrollBar->page));
    scrollBar->Layout();
    const bool moved = list->GetRect().top != -scrollBar->position;
    list->MoveTo(0, -scrollBar->position);
    if (moved)
        RecheckPointer(listPane);
    return 0;
}

long IMFileViewDialog<XMLFileSystem>::FitTree()
{
    // A hidden pane has no size of its own yet; showing it lays it out.
    if (treePane->IsHidden())
        return 0;
    const int paneWidth = treePane->Width(), paneHeight = treePane->Height();
    const int rows = folderTree->GetSourceRect().bottom;
    treeScroll = std::max(0, std::min(treeScroll, rows - paneHeight));
    const RECT r{0, -treeScroll, paneWidth, std::max(rows, paneHeight) - treeScroll};
    const bool moved = folderTree->GetRect().top != r.top;
    folderTree->SetRect(r);
    if (moved)
        RecheckPointer(treePane);
    return 0;
}

long IMFileViewDialog<XMLFileSystem>::ShowCurrentNode()
{
    TreeNode* node = treePane->IsHidden() ? nullptr : folderTree->CurrentNode();
    if (!node)
        return 0;
    const RECT r = node->label->GetRect();
    const int paneHeight = treePane->Height();
    if (r.top < treeScroll)
        treeScroll = r.top;
    else if (r.bottom > treeScroll + paneHeight)
        treeScroll = r.bottom - paneHeight;
    return FitTree();
}

void IMFileViewDialog<XMLFileSystem>::RecheckPointer(IMDialog* pane)
{
    if (HoverChild() != pane)
        return;
    // A band with Ctrl held goes on inverting, as it would on a real move.
    const std::uint32_t keys = GetAsyncKeyState(static_cast<int>(VK_CONTROL)) < 0 ? MK_CONTROL : 0;
    pane->OnMouseMove(IMMouseEvent(this, WM_MOUSEMOVE, keys, MouseX(), MouseY()));
}

long IMFileViewDialog<XMLFileSystem>::OnListWheel(const IMMouseEvent& e)
{
    if (static_cast<UINT>(e.type) != WM_MOUSEWHEEL)
        return 0;
    scrollBar->SetPosition(scrollBar->position - WheelNotches(e) * (list->cellHeight / 2));
    return 0;
}

long IMFileViewDialog<XMLFileSystem>::OnTreeWheel(const IMMouseEvent& e)
{
    if (static_cast<UINT>(e.type) != WM_MOUSEWHEEL)
        return 0;
    const int row = folderTree->rootNode->label->Height();
    treeScroll -= WheelNotches(e) * kTreeWheelRows * row;
    FitTree();
    return 0;
}

void IMFileViewDialog<XMLFileSystem>::Tick()
{
    IMEditBar* field = list ? list->renameField : nullptr;
    if (field == shownRenameField)
        return;
    shownRenameField = field;
    if (!field)
        return;
    // The whole item, icon and name, not only the one-line field: the name is read again once it is given.
    RECT r = field->GetRect();
    for (const auto& entry : list->entries) {
        if (!entry->label->IsHidden())
            continue;
        r.top = std::min(r.top, entry->icon->GetRect().top);
        r.bottom = std::max(r.bottom, entry->label->GetRect().bottom);
    }
    const int page = scrollBar->page;
    if (r.top < scrollBar->position)
        scrollBar->SetPosition(r.top);
    else if (r.bottom > scrollBar->position + page)
        scrollBar->SetPosition(r.bottom - page);
}

long IMFileViewDialog<XMLFileSystem>::ToggleFolders()
{
    if (treePane->IsHidden())
        treePane->Show();
    else
        treePane->Hide();
    LayoutPanes();
    return ShowCurrentNode();
}

long IMFileViewDialog<XMLFileSystem>::OnAddressKey(const IMKeyboardEvent& e)
{
    if (e.wParam != VK_RETURN)
        return 0;
    const std::wstring typed = addressField->GetText();
    list->SetPath(typed);
    // Gone where the address says, the list's hot keys work again at once; an address that leads nowhere
    // stays in the field to be put right.
    if (list->FolderExists(typed))
        list->SetFocus(true);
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

void IMFileViewDialog<XMLFileSystem>::StopRest()
{
    // Only the root still above the window is asked: a tree torn down from the top has dropped its timers.
    if (restTimer != 0 && restRoot && restRoot == Root())
        restRoot->RemoveTimer(restTimer);
    restTimer = 0;
    restRoot = nullptr;
}

long IMFileViewDialog<XMLFileSystem>::OnPointerMove(const IMMouseEvent&)
{
    StopRest();
    if (!tooltip->IsHidden())
        tooltip->Hide();
    if (IMRootControl* root = Root()) {
        restRoot = root;
        restTimer = root->AddTimer(kRestMs);
        restConnection = root->ConnectTimer(restTimer, boost::bind(&IMFileViewDialog::OnRest, this));
    }
    return 0;
}

long IMFileViewDialog<XMLFileSystem>::OnPointerGone(const IMMouseEvent&)
{
    StopRest();
    if (!tooltip->IsHidden())
        tooltip->Hide();
    return 0;
}

long IMFileViewDialog<XMLFileSystem>::OnRest()
{
    // Once per rest; the timer itself goes at the next move, as it may not be removed while it fires.
    restConnection.disconnect();
    // A drag or a band in progress is about the items' places, not their names.
    if (list->dragConnection.connected() || list->bandConnection.connected())
        return 0;
    Text* label = LabelUnderPointer();
    if (!label || !label->IsCut())
        return 0;
    tooltip->ShowText(label->GetText(), MouseX() + kTooltipDx, MouseY() + kTooltipDy,
                      RECT{1, 1, Width() - 1, Height() - 1});
    return 0;
}

IMFileViewDialog<XMLFileSystem>::Text* IMFileViewDialog<XMLFileSystem>::LabelUnderPointer()
{
    if (HoverChild() == listPane && listPane->HoverChild() == list) {
        const IMControl* hover = list->HoverChild();
        for (const auto& entry : list->entries) {
            if (hover && (hover == entry->label || hover == entry->icon))
                return entry->label;
        }
        return nullptr;
    }
    if (HoverChild() == treePane && treePane->HoverChild() == folderTree) {
        const IMControl* hover = folderTree->HoverChild();
        struct Find {
            static Text* In(const TreeNode& node, const IMControl* hover)
            {
                if (hover == node.label || hover == node.icon)
                    return node.label;
                for (const auto& child : node.children)
                    if (Text* found = In(*child, hover))
                        return found;
                return nullptr;
            }
        };
        return hover ? Find::In(*folderTree->rootNode, hover) : nullptr;
    }
    return nullptr;
}

long IMFileViewDialog<XMLFileSystem>::OnClose(const IMEvent& e)
{
    IMMenu::CloseWithOwner(fileMenu, this);
    IMMenu::CloseWithOwner(editMenu, this);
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
    // The tree and the scroll bar have no keys of their own: while one holds the focus, the list's hot keys
    // still work.
    if ((FocusChild() == treePane || FocusChild() == scrollBar) && list)
        list->OnKeyboard(e);
    return 0;
}
