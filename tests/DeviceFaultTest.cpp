// The render device failing under the running exercise: video memory that runs out while textures are
// made (on every screen, with the device's textures dropped first so that all must come back), and the
// device lost and restored in the middle of a task, during the instruction video and during a drag. The
// frames read back after the fault must be the frames before it. The caret's blink draws only the caret
// again over the kept frame, before a loss and after it, and the frame stays the one a whole redraw makes.
#include "support/ExercisePlay.h"

#include "graphics/IMResourceManager.h"
#include "platform/headless/Headless.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::headless::Frame;

// Pixels whose channels differ by more than `tolerance` somewhere.
int Differing(const Frame& a, const Frame& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height)
        return a.width * a.height + 1;
    int count = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) -
                         static_cast<int>((b.pixels[i] >> shift) & 0xFF)) > tolerance) {
                ++count;
                break;
            }
    return count;
}

class DeviceFault : public ExercisePlay {
protected:
    void TearDown() override
    {
        platform::headless::SetVideoMemoryBudget(-1);
        platform::headless::FailTextureCreations(0);
        ExercisePlay::TearDown();
    }
    // The screen drawn afresh, as it is now.
    Frame Redrawn()
    {
        window->Invalidate(true);
        Pass();
        return platform::headless::ReadFrame();
    }
    // Every texture is either on the device or can be brought back from its copy.
    void ExpectNothingUndrawable()
    {
        for (unsigned i = 0; i < g_engine->SlotCount(); ++i)
            if (const TextureEntry* e = g_engine->Entry(i)) {
                EXPECT_TRUE(e->texture || e->HasCopy()) << "slot " << i << " " << testing::PrintToString(e->name);
            }
    }

    // Video memory runs short while the screen is drawn again from nothing: a budget that holds the
    // background and little more, and creations refused outright besides. Once the retries the program
    // waits for have run, the frame must be the one drawn with room to spare at the same moment, and for a
    // screen that does not move by itself the one before.
    void ExpectDrawnAsWithRoomWhenVideoMemoryIsScarce(const std::string& screen, bool moving = false)
    {
        SCOPED_TRACE(screen);
        const Frame before = Redrawn();
        platform::headless::LoseDevice();
        platform::headless::SetVideoMemoryBudget(6 * 1024 * 1024);
        platform::headless::FailTextureCreations(12);
        Passes(4);   // the loss is noticed and the device made again
        ASSERT_FALSE(g_engine->IsDeviceLost());
        Wait(2000, 100);
        Pass();   // what the last timers changed is drawn too
        const Frame scarce = platform::headless::ReadFrame();
        ExpectNothingUndrawable();
        platform::headless::SetVideoMemoryBudget(-1);
        platform::headless::FailTextureCreations(0);
        const Frame plenty = Redrawn();
        EXPECT_EQ(Differing(scarce, plenty, 0), 0) << "pixels differ while video memory is short";
        if (!moving) {
            EXPECT_EQ(Differing(before, plenty, 0), 0) << "pixels differ from the frame before";
        }
    }

    // The device is lost and made again; the frame that follows is the one before.
    void ExpectBackAsItWasAfterDeviceLoss(const std::string& moment)
    {
        SCOPED_TRACE(moment);
        const Frame before = Redrawn();
        const int presents = platform::headless::PresentCount();
        platform::headless::LoseDevice();
        Passes(4);
        ASSERT_FALSE(g_engine->IsDeviceLost());
        EXPECT_GT(platform::headless::PresentCount(), presents) << "a frame was drawn after the restore";
        EXPECT_LE(Differing(before, platform::headless::ReadFrame(), 2), 0);
    }
};

TEST_F(DeviceFault, EveryScreenStaysDrawableWhenVideoMemoryRunsOut)
{
    Type("Мила");
    ExpectDrawnAsWithRoomWhenVideoMemoryIsScarce("start screen");
    Press(VK_RETURN);
    ASSERT_TRUE(app->instructionShowing);
    Wait(1500);
    ExpectDrawnAsWithRoomWhenVideoMemoryIsScarce("instruction video", true);
    Press(VK_ESCAPE);
    ASSERT_NE(Explorer(), nullptr);
    MakeFolder("Времена года");
    ExpectDrawnAsWithRoomWhenVideoMemoryIsScarce("task");
    for (int task = 1; task <= 3; ++task) {
        ASSERT_NE(TaskScreen(), nullptr) << task;
        TaskScreen()->Close();
        Pass();
    }
    ASSERT_NE(Text(L"ЗАДАНИЕ ВЫПОЛНЕНО"), nullptr);
    ExpectDrawnAsWithRoomWhenVideoMemoryIsScarce("results screen");
}

TEST_F(DeviceFault, TextsMadeWhileVideoMemoryIsGoneAppearOnceThereIsRoom)
{
    // Nothing of the program's own is on the device to give up, and the device refuses every new texture:
    // the name typed now cannot get its letters' textures yet.
    platform::headless::LoseDevice();
    Passes(4);
    ASSERT_FALSE(g_engine->IsDeviceLost());
    const Frame empty = Redrawn();
    platform::headless::LoseDevice();
    Passes(4);
    platform::headless::FailTextureCreations(1000);
    testing::internal::CaptureStderr();
    Type("Мила");
    testing::internal::GetCapturedStderr();
    platform::headless::FailTextureCreations(0);
    clock->AdvanceMs(1000);
    Pass();
    ExpectNothingUndrawable();
    const Frame typed = Redrawn();
    EXPECT_GT(Differing(empty, typed, 0), 50) << "the name shows once textures can be made again";
}

TEST_F(DeviceFault, TheScreenComesBackAsItWasAfterADeviceLoss)
{
    Type("Мила");
    Press(VK_RETURN);
    ASSERT_TRUE(app->instructionShowing);
    Wait(1500);
    ExpectBackAsItWasAfterDeviceLoss("during the instruction video");
    Press(VK_ESCAPE);

    ASSERT_NE(Explorer(), nullptr);
    MakeFolder("Времена года");
    ExpectBackAsItWasAfterDeviceLoss("in the middle of the task");

    // A drag under way: the button held, the dimmed icons following the pointer.
    const POINT from = IconOf(L"Лето.jpg");
    const POINT to = IconOf(L"Времена года");
    Move(from);
    PointerButton(kLeftButton, true, from);
    for (int step = 1; step <= 3; ++step)
        Move(POINT{from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4});
    ExpectBackAsItWasAfterDeviceLoss("during a drag");
    // And the drag goes on to its drop.
    Move(to);
    PointerButton(kLeftButton, false, to);
    EXPECT_NE(Tree().find(L"Времена года{Лето.jpg}"), std::wstring::npos) << testing::PrintToString(Tree());
}

// The caret blinks on the start screen: each blink draws a rectangle the size of the caret, no more, and
// after many such blinks the frame is pixel for pixel the one drawn whole at that moment. A device loss
// loses the kept frame: the first frame after it is drawn whole, and the blinks after that are small again.
TEST_F(DeviceFault, ACaretBlinkDrawsOnlyTheCaretAndLeavesTheFrameAsAWholeRedraw)
{
    Type("Мила");
    Passes(2);
    const auto area = [](const RECT& r) { return (r.right - r.left) * (r.bottom - r.top); };
    const auto expectBlinksSmallAndExact = [&](const std::string& when) {
        SCOPED_TRACE(when);
        for (int blink = 0; blink < 12; ++blink) {
            const int presents = platform::headless::PresentCount();
            Wait(500, 20);
            Pass();   // timers fire after a pass has drawn: this pass draws the last one
            ASSERT_GT(platform::headless::PresentCount(), presents) << "blink " << blink << " was shown";
            const RECT drawn = platform::headless::LastFrameDrawnArea();
            EXPECT_GT(area(drawn), 0) << "blink " << blink;
            // The caret is a pixel or two wide and a line tall; the margin allows for the quad's edges.
            EXPECT_LE(drawn.right - drawn.left, 6) << "blink " << blink;
            EXPECT_LE(drawn.bottom - drawn.top, 60) << "blink " << blink;
            if (blink == 6 || blink == 11) {
                const Frame kept = platform::headless::ReadFrame();
                const Frame whole = Redrawn();
                EXPECT_EQ(area(platform::headless::LastFrameDrawnArea()), 800 * 600) << "forced redraw is whole";
                EXPECT_EQ(Differing(kept, whole, 0), 0) << "after blink " << blink;
            }
        }
    };
    expectBlinksSmallAndExact("before a device loss");

    platform::headless::LoseDevice();
    Passes(4);
    ASSERT_FALSE(g_engine->IsDeviceLost());
    EXPECT_EQ(area(platform::headless::LastFrameDrawnArea()), 800 * 600) << "the first frame after a loss is whole";
    expectBlinksSmallAndExact("after a device loss");

    // A loss between two blinks, noticed at the next blink's Present: the new device holds nothing of the
    // old frame, and what is shown after the restore is still what a whole redraw makes.
    Wait(500, 20);
    platform::headless::LoseDevice();
    Wait(500, 20);
    Passes(4);
    ASSERT_FALSE(g_engine->IsDeviceLost());
    Wait(500, 20);
    Pass();
    const Frame kept = platform::headless::ReadFrame();
    EXPECT_EQ(Differing(kept, Redrawn(), 0), 0) << "after a loss at a blink";
}

}
