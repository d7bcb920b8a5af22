// The selectable list: its frame and borders, rows stacked at their own heights and clipped by the list,
// and selection by a click with any mouse button.
#include "gui/IMList.h"
#include "support/HeadlessProgram.h"
#include "support/Textures.h"

using platform::headless::PushMouseButton;
using platform::headless::PushMouseMove;

namespace {

class List : public HeadlessProgram {
protected:
    void SetUp() override
    {
        HeadlessProgram::SetUp();
        // Pure white behind the list, so that whatever the list leaks outside its rectangle shows.
        MakeSolidTexture(L"white", 400, 300, 0xFFFFFFFF);
        window->CreatePicture(50, 50, L"white");
        list = new IMList(window);
        for (const wchar_t* name : {L"Принтер в классе", L"Второй", L"Третий", L"Четвёртый принтер", L"Пятый"})
            list->AddRow(name);
        rowHeight = list->rows[0]->Height();
        // The bottom of the list cuts the fourth row in half.
        list->SetRect(RECT{100, 100, 300, 100 + 1 + 3 * rowHeight + rowHeight / 2});
        Pass();
    }
    void Click(int button, int x, int y)
    {
        clock->AdvanceMs(1000);   // never a double click
        PushMouseMove(x, y);
        PushMouseButton(button, true, x, y);
        PushMouseButton(button, false, x, y);
        Pass();
    }
    // Screen position inside row i (content lies one pixel inside the list).
    POINT InRow(int i) const { return POINT{101 + 5, 101 + list->rows[i]->GetRect().top + rowHeight / 2}; }

    IMList* list = nullptr;
    int rowHeight = 0;
};

bool Dark(std::uint32_t argb)
{
    return ((argb >> 16) & 0xFF) < 0x80 && ((argb >> 8) & 0xFF) < 0x80 && (argb & 0xFF) < 0x80;
}

int DarkPixels(const platform::headless::Frame& frame, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += Dark(frame.At(x, y)) ? 1 : 0;
    return n;
}

}

TEST_F(List, FrameAndBordersTakeTheListsRectangle)
{
    const RECT r = list->GetRect();
    const int w = r.right - r.left, h = r.bottom - r.top;
    EXPECT_EQ(list->frame->GetRect(), r);
    EXPECT_EQ(list->frame->GetParent(), window);
    EXPECT_EQ(list->content->GetRect(), (RECT{1, 1, w - 1, h - 1}));
    EXPECT_EQ(list->background->GetRect(), (RECT{1, 1, w - 1, h - 1}));
    EXPECT_EQ(list->borderLeft->GetRect(), (RECT{0, 0, 1, h}));
    EXPECT_EQ(list->borderTop->GetRect(), (RECT{0, 0, w, 1}));
    EXPECT_EQ(list->borderBottom->GetRect(), (RECT{0, h - 1, w, h}));
    EXPECT_EQ(list->borderRight->GetRect(), (RECT{w - 1, 0, w, h}));
    EXPECT_TRUE(list->selectionBar->IsHidden());
    EXPECT_EQ(list->selected, nullptr);
    // The frame was attached after the list, so it lies over it and takes the pointer.
    PushMouseMove(150, 105);
    Pass();
    EXPECT_EQ(window->HoverChild(), list->frame);
}

TEST_F(List, RowsAreBlackLabelsStackedAtTheirOwnHeights)
{
    int y = 0;
    for (IMList::Row* row : list->rows) {
        const RECT r = row->GetRect();
        const RECT extent = row->GetSourceRect();
        EXPECT_EQ(r, (RECT{0, y, extent.right, y + extent.bottom}));
        EXPECT_GT(extent.bottom, 0);
        EXPECT_EQ(row->GetCharTextColour(0), 0xFF000000u);
        y = r.bottom;
    }
    // A row of another size counts with its own height.
    IMList::Row* tall = list->rows[1];
    tall->SetFontSize(30);
    tall->Resize(tall->GetSourceRect().right, tall->GetSourceRect().bottom);
    ASSERT_GT(tall->Height(), rowHeight);
    int sum = 0;
    for (IMList::Row* row : list->rows)
        sum += row->Height();
    EXPECT_EQ(list->AddRow(L"Шестой")->GetRect().top, sum);
    EXPECT_EQ(sum, y + tall->Height() - rowHeight);
}

TEST_F(List, RowsBeyondTheListAreClipped)
{
    const auto frame = platform::headless::ReadFrame();
    const RECT list4 = list->rows[3]->GetRect();   // content coordinates
    const int left = 101, right = 101 + list4.right;
    const int bottom = list->GetRect().bottom;
    ASSERT_LT(101 + list4.top, bottom - 1);
    ASSERT_GT(101 + list4.bottom, bottom);
    // The fourth row's visible upper half is drawn...
    EXPECT_GT(DarkPixels(frame, left, 101 + list4.top, right, bottom - 1), 0);
    // ...and nothing of it, nor of the fifth row, below the list.
    EXPECT_EQ(DarkPixels(frame, 60, bottom, 340, 101 + list->rows[4]->GetRect().bottom + 5), 0);
    // The rows inside are drawn at their places: each has text in its own band.
    for (int i = 0; i < 3; ++i) {
        const RECT r = list->rows[i]->GetRect();
        EXPECT_GT(DarkPixels(frame, 101, 101 + r.top, 101 + r.right, 101 + r.bottom), 0) << i;
    }
}

TEST_F(List, ARowClickedWithAnyButtonIsSelectedAndTheBarFollows)
{
    const int width = list->content->Width();
    struct Case {
        int button;
        int row;
    };
    for (const Case c : {Case{1, 1}, Case{2, 0}, Case{3, 2}, Case{1, 0}}) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " row " << c.row);
        const POINT p = InRow(c.row);
        Click(c.button, p.x, p.y);
        IMList::Row* row = list->rows[c.row];
        EXPECT_EQ(list->selected, row);
        EXPECT_FALSE(list->selectionBar->IsHidden());
        const RECT r = row->GetRect();
        EXPECT_EQ(list->selectionBar->GetRect(), (RECT{0, r.top, width, r.bottom + 1}));
    }
    EXPECT_EQ(list->selected->GetText(), L"Принтер в классе");

    // A click beside the rows selects nothing new.
    Click(1, 250, 101 + 3 * rowHeight - 2);
    EXPECT_EQ(list->selected, list->rows[0]);
    list->Select(nullptr);
    EXPECT_EQ(list->selected, nullptr);
    EXPECT_TRUE(list->selectionBar->IsHidden());
}

TEST_F(List, TheSelectionBarLiesUnderTheRowText)
{
    const POINT p = InRow(1);
    Click(1, p.x, p.y);
    Pass();
    const auto frame = platform::headless::ReadFrame();
    const RECT r = list->rows[1]->GetRect();
    // The row's text still shows over the bar.
    EXPECT_GT(DarkPixels(frame, 101, 101 + r.top, 101 + r.right, 101 + r.bottom), 0);
    // The pointer over the bar's row still reaches the row, not the bar.
    EXPECT_EQ(list->content->HoverChild(), list->rows[1]);
}
