// The selectable row list: rows stacked at their own heights inside a bordered frame, the selection bar
// drawn under the row text.
#include "gui/IMList.h"

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <cassert>

namespace {

IMList::Picture* MakePicture(IMDialog* container, const wchar_t* texture)
{
    return container->CreatePicture(0, 0, texture, 0, 0xFFFFFFFF);
}

}

IMList::IMList(IMDialogBase<IMEmptyView>* parent_) : IMViewControl<IMEmptyView>(parent_, 0)
{
    // The visible parts live beside the list in its parent; without one they would belong to nobody.
    assert(parent_ != nullptr);
    const RECT own = GetRect();
    frame = new IMDialog(parent_, &own, 0);
    background = MakePicture(frame, L"EditBarBackGround");
    content = new IMDialog(frame, &own, 0);
    borderTop = MakePicture(frame, L"EditBarKaretka");
    borderBottom = MakePicture(frame, L"EditBarKaretka");
    borderLeft = MakePicture(frame, L"EditBarKaretka");
    borderRight = MakePicture(frame, L"EditBarKaretka");
    selectionBar = MakePicture(content, L"SelectionMask");
    selectionBar->Hide();
}

bool IMList::SetRect(const RECT& r)
{
    const bool same = IMViewControl<IMEmptyView>::SetRect(r);
    frame->SetRect(r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const RECT inner{1, 1, w - 1, h - 1};
    content->SetRect(inner);
    background->SetRect(inner);
    borderLeft->SetRect(RECT{0, 0, 1, h});
    borderTop->SetRect(RECT{0, 0, w, 1});
    borderBottom->SetRect(RECT{0, h - 1, w, h});
    borderRight->SetRect(RECT{w - 1, 0, w, h});
    return same;
}

IMList::Row* IMList::AddRow(const std::wstring& text)
{
    int y = 0;
    for (Row* row : rows)
        y += row->Height();
    Row* row = content->CreateText(0, y, text, 0);
    row->SetTextColour(0xFF000000);
    row->ConnectClick(boost::bind(&IMList::OnRowClick, this, boost::placeholders::_1));
    rows.push_back(row);
    return row;
}

void IMList::Select(Row* row)
{
    selected = row;
    if (!row) {
        selectionBar->Hide();
        return;
    }
    selectionBar->Show();
    const RECT r = row->GetRect();
    selectionBar->SetRect(RECT{0, r.top, content->Width(), r.bottom + 1});
}

long IMList::OnRowClick(const IMMouseEvent& e)
{
    // The sender is one of this list's rows: only they are connected here.
    const auto it = std::find(rows.begin(), rows.end(), e.sender);
    if (it != rows.end())
        Select(*it);
    return 0;
}
