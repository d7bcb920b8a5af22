// Menu rows, their layout and the highlight. The menu listens to its own pointer moves and clicks, so
// whichever of its pictures the pointer is over, the row is found from the position alone.
#include "gui/IMMenu.h"

#include "gui/IMBuiltInTexture.h"

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <cassert>
#include <cstdlib>

using boost::placeholders::_1;

namespace {

constexpr DWORD kGrey = 0xFF808080;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kBlack = 0xFF000000;

IMStaticPictureBase<IMTextureView>* HiddenMask(IMDialogBase<IMEmptyView>* menu, const std::wstring& texture)
{
    const IMBuiltInTexture registration(texture);
    auto* mask = menu->CreatePicture(0, 0, texture, 1);
    mask->Hide();
    return mask;
}

}

IMMenu::IMMenu(IMDialogBase<IMEmptyView>* parent_, const std::wstring& title, int layer)
    : IMMenuItem(title), IMDialogBase<IMEmptyView>(parent_, nullptr, layer)
{
    // All three start hidden: a highlight part shown before any pointer move would mark no row.
    maskMiddle = HiddenMask(this, L"MenuMaskMiddle");
    maskLeft = HiddenMask(this, L"MenuMaskLeft");
    maskLeft->Resize(2, itemHeight - 4);
    maskRight = HiddenMask(this, L"MenuMaskRight");
    maskRight->Resize(2, itemHeight - 4);
    ConnectMouseMove(boost::bind(&IMMenu::HighlightAt, this, _1));
    ConnectClick(boost::bind(&IMMenu::ClickAt, this, _1));
    ConnectKeyDown(boost::bind(&IMMenu::OnMenuKey, this, _1));
}

IMMenu::~IMMenu() = default;

namespace {

// Focuses `owner` when `menu` is put away while it holds the keys; bound to both, it goes with either.
long GiveKeysBack(IMMenu* menu, IMControl* owner)
{
    if (menu->HasFocus())
        owner->SetFocus(true);
    return 0;
}

}

void IMMenu::Show()
{
    // The row lit when the menu was last used means nothing now.
    HideHighlight();
    IMDialogBase<IMEmptyView>::Show();
    if (parent)
        HighlightAt(IMMouseEvent(this, WM_MOUSEMOVE, 0, parent->MouseX(), parent->MouseY()));
    SetFocus(true);
}

long IMMenu::OnMenuKey(const IMKeyboardEvent& e)
{
    if (e.wParam == VK_ESCAPE && !IsHidden())
        Hide();
    return 0;
}

IMConnection IMMenu::ReturnKeysTo(IMControl* owner)
{
    assert(owner);
    return ConnectHidden(boost::bind(&GiveKeysBack, this, owner));
}

IMDialogBase<IMEmptyView>* IMMenu::PopupHost(IMControl* owner)
{
    IMControl* top = owner;
    while (top->GetParent())
        top = top->GetParent();
    return dynamic_cast<IMDialogBase<IMEmptyView>*>(top);
}

void IMMenu::CloseWithOwner(IMMenu*& menu, IMControl* owner)
{
    if (menu && menu->GetParent() != owner)
        menu->Close();
    menu = nullptr;
}

POINT IMMenu::OriginOf(IMControl* space)
{
    POINT o{0, 0};
    for (IMControl* c = space; c && c->GetParent(); c = c->GetParent()) {
        const RECT r = c->GetRect();
        o.x += r.left;
        o.y += r.top;
    }
    return o;
}

void IMMenu::PlaceAt(IMControl* space, POINT p)
{
    const RECT extent = GetSourceRect();
    const int w = extent.right - extent.left, h = extent.bottom - extent.top;
    const POINT o = OriginOf(space);
    const POINT host = parent ? OriginOf(parent) : POINT{0, 0};
    int x = o.x + p.x - host.x, y = o.y + p.y - host.y;
    if (parent) {
        // Near the window's right or lower edge the menu moves in so that every row can be reached.
        x = std::max(0, std::min(x, parent->Width() - w));
        y = std::max(0, std::min(y, parent->Height() - h));
    }
    SetRect(RECT{x, y, x + w, y + h});
}

bool IMMenu::Covers(IMControl* space, POINT p)
{
    if (IsHidden())
        return false;
    if (IsMouseOver())
        return true;
    const POINT o = OriginOf(space);
    const POINT host = parent ? OriginOf(parent) : POINT{0, 0};
    return HitTest(o.x + p.x - host.x, o.y + p.y - host.y);
}

int IMMenu::RowAt(int x, int y)
{
    const int h = itemHeight;
    assert(h > 0);
    const RECT r = GetRect();
    const int width = r.right - r.left;
    if (!(x - r.left > 4 && x - r.left < width - 4))
        return -1;
    if (y < r.top)
        return -1;
    const int b = (y - r.top) / h;
    if (std::abs(r.top + b * h + h / 2 - y) >= h / 2 - 2)
        return -1;
    if (b >= static_cast<int>(items.size()))
        return -1;
    return b;
}

void IMMenu::ShowHighlight(int row)
{
    const int h = itemHeight;
    const int top = row * h + 2;
    const int width = Width();
    maskLeft->MoveTo(4, top);
    maskMiddle->MoveTo(6, top);
    maskMiddle->Resize(width - 10, h - 4);
    maskRight->MoveTo(width - 6, top);
    for (auto* mask : {maskLeft, maskMiddle, maskRight}) {
        if (mask->IsHidden())
            mask->Show();
    }
    highlighted = row;
}

void IMMenu::HideHighlight()
{
    for (auto* mask : {maskLeft, maskMiddle, maskRight}) {
        if (!mask->IsHidden())
            mask->Hide();
    }
    highlighted = -1;
}

long IMMenu::HighlightAt(const IMMouseEvent& e)
{
    const int row = RowAt(e.x, e.y);
    if (row >= 0 && items[static_cast<std::size_t>(row)]->enabled)
        ShowHighlight(row);
    else
        HideHighlight();
    return 0;
}

long IMMenu::ClickAt(const IMMouseEvent& e)
{
    const int row = RowAt(e.x, e.y);
    if (row < 0)
        return 0;
    // The command may add rows, so the item is held, not its place in the vector.
    IMMenuItem* item = items[static_cast<std::size_t>(row)].get();
    if (item->enabled && !item->sigSelect.empty())
        item->sigSelect();
    return 0;
}

void IMMenu::SetItemsLook(const std::wstring& text, bool on)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        IMMenuItem& item = *items[i];
        if (item.label->GetText() != text)
            continue;
        item.enabled = on;
        item.icon->SetColour(on ? kWhite : kGrey);
        item.icon->SetDirty(true);
        item.label->SetTextColour(on ? kBlack : kGrey);
        // A disabled row is never highlighted, even when it was the highlighted one a moment ago.
        if (!on && static_cast<int>(i) == highlighted)
            HideHighlight();
    }
}

void IMMenu::DisableItem(const std::wstring& text)
{
    SetItemsLook(text, false);
}

void IMMenu::EnableItem(const std::wstring& text)
{
    SetItemsLook(text, true);
}

IMMenuItem* CreateItem(IMMenu* menu, const std::wstring& text)
{
    assert(menu);
    auto item = std::make_unique<IMMenuItem>(text);
    IMMenuItem* added = AddItem(menu, item.get());
    if (added)
        item.release();
    return added;
}

IMMenuItem* AddItem(IMMenu* menu, IMMenuItem* item)
{
    assert(menu);
    if (!item || !item->AttachTo(menu))
        return nullptr;
    menu->items.emplace_back(item);

    const RECT extent = menu->GetSourceRect();
    const int h = menu->itemHeight;
    int y = extent.bottom;
    int width = extent.right;
    item->iconBack->SetRect(RECT{0, y, h + 4, y + h});
    item->icon->SetRect(RECT{5, y + 3, 5 + 29, y + 3 + 29});
    item->nameBack->MoveTo(h + 4, y);
    const int labelWidth = item->label->Width();
    item->label->MoveTo(h + 22, y + (h - item->label->Height()) / 2);
    y += h;
    if (labelWidth + h + 45 >= width)
        width = labelWidth + h + 45;
    for (const auto& row : menu->items)
        row->nameBack->Resize(width - h - 4, h);
    menu->SetSourceRect(RECT{extent.left, extent.top, width, y});
    return item;
}
