// The scroll bar: clamped positions, steps of arrows and track, auto-repeat on the manual clock, slider
// dragging that stops at the track ends, and a zero range that lays out without dividing by zero.
#include "gui/IMScroll.h"
#include "support/HeadlessProgram.h"

using platform::headless::PushMouseButton;
using platform::headless::PushMouseMove;

namespace {

class Scroll : public HeadlessProgram {
protected:
    void SetUp() override
    {
        HeadlessProgram::SetUp();
        const RECT r{500, 100, 516, 300};   // w 16, h 200: track 168
        bar = new IMScroll(window, &r);
        bar->ConnectPosition([this](const IMEvent&, int p) {
            reported.push_back(p);
            return 0L;
        });
        Pass();
        Pass();
    }
    void At(int x, int y)
    {
        PushMouseMove(x, y);
        Pass();
    }
    void Button(bool down, int x, int y)
    {
        PushMouseButton(1, down, x, y);
        Pass();
    }
    IMScroll* bar = nullptr;
    std::vector<int> reported;
};

}

TEST_F(Scroll, ArrowsStepByATenthOfThePageAndTheTrackByAPage)
{
    At(508, 295);   // down arrow
    Button(true, 508, 295);
    Button(false, 508, 295);
    EXPECT_EQ(bar->position, 1);
    At(508, 250);   // track below the slider
    Button(true, 508, 250);
    Button(false, 508, 250);
    EXPECT_EQ(bar->position, 11);
    for (int i = 0; i < 20; ++i)
        bar->SetPosition(bar->position + 10);
    EXPECT_EQ(bar->position, 90);
    EXPECT_EQ(reported.back(), 90);
    bar->SetPosition(-5);
    EXPECT_EQ(bar->position, 0);

    bar->page = 9;   // arrow steps of 0: the arrows do nothing
    At(508, 295);
    Button(true, 508, 295);
    Button(false, 508, 295);
    EXPECT_EQ(bar->position, 0);
}

TEST_F(Scroll, HoldingAnArrowRepeatsAfterHalfASecondThenEvery50Ms)
{
    At(508, 295);
    Button(true, 508, 295);
    EXPECT_EQ(bar->position, 1);
    RunFor(499);
    EXPECT_EQ(bar->position, 1);
    RunFor(1);
    EXPECT_EQ(bar->position, 2);
    RunFor(49);
    EXPECT_EQ(bar->position, 2);
    RunFor(1);
    EXPECT_EQ(bar->position, 3);
    RunFor(100);
    EXPECT_EQ(bar->position, 5);
    Button(false, 508, 295);
    RunFor(500);
    EXPECT_EQ(bar->position, 5);

    // Leaving the arrow while holding stops the repeat too.
    Button(true, 508, 295);
    At(300, 295);
    RunFor(600);
    EXPECT_EQ(bar->position, 6);
}

TEST_F(Scroll, DraggingTheSliderFollowsThePointerAndStopsAtTheTrackEnds)
{
    const RECT s0 = bar->slider->GetRect();   // top 16, height 16
    ASSERT_EQ(s0.top, 16);
    ASSERT_EQ(s0.bottom - s0.top, 16);
    At(508, 120);
    Button(true, 508, 120);
    At(508, 204);   // 84 px down: half the track
    EXPECT_EQ(bar->slider->GetRect().top, 100);
    EXPECT_EQ(bar->position, 50);
    At(508, 599);   // far beyond the end (still inside the window): stops at h − w − slider height
    EXPECT_EQ(bar->slider->GetRect().top, 200 - 16 - 16);
    EXPECT_EQ(bar->position, 90);
    Button(false, 508, 599);   // the release ends the drag: later moves leave the slider alone
    At(508, 150);
    EXPECT_EQ(bar->position, 90);
    bar->Layout();   // once the drag is over, the layout places the slider by the position again
    EXPECT_EQ(bar->slider->GetRect().top, 168 * 90 / 100 + 16);
}

TEST_F(Scroll, ZeroRangeLaysOutWithTheSliderFillingTheTrack)
{
    bar->rangeMin = 0;
    bar->rangeMax = 0;
    bar->page = 0;
    bar->Layout();
    EXPECT_EQ(bar->slider->GetRect(), (RECT{0, 16, 16, 184}));
    const RECT flat{0, 0, 16, 20};   // shorter than two arrows
    bar->SetRect(flat);
    EXPECT_EQ(bar->slider->GetRect().bottom - bar->slider->GetRect().top, 0);
}
