// The main window and loop driven end to end: real SDL events pushed in, messages routed to controls,
// timers on the manual clock, closing, minimising and drawing on demand.
#include "support/HeadlessProgram.h"
#include "support/Probe.h"

#include <gmock/gmock.h>

using platform::headless::PushKey;
using platform::headless::PushMouseButton;
using platform::headless::PushMouseMove;

using MainLoop = HeadlessProgram;

// Ids count upward and a removed id is not handed out again: with 2 removed, the next timer gets
// 3, so an id kept from a removed timer cannot reach a later one.
TEST_F(MainLoop, TimerIdsStartAtOneAndAreNeverReused)
{
    EXPECT_EQ(window->AddTimer(100), 1);
    EXPECT_EQ(window->AddTimer(100), 2);
    window->RemoveTimer(2);
    EXPECT_EQ(window->AddTimer(100), 3);
    // Connecting to a removed id gives back a connection that is not connected. Id 0 belongs to no
    // timer, since ids start at one, and removing it returns 0.
    EXPECT_FALSE(window->ConnectTimer(2, [](const IMEvent&) { return 0L; }).connected());
    EXPECT_EQ(window->RemoveTimer(0), 0);
}

TEST_F(MainLoop, TimerFiresNoEarlierThanItsIntervalAndNeverTwiceForALatePass)
{
    const int id = window->AddTimer(500);
    std::vector<std::int64_t> firedAt;
    window->ConnectTimer(id, [&](const IMEvent&) {
        // The counter divided by 1000 gives milliseconds; the 500 expected below also relies on
        // the clock reading 0 ms when the timer is added.
        firedAt.push_back(clock->Counter() / 1000);
        return 0L;
    });
    RunFor(499);
    EXPECT_TRUE(firedAt.empty());
    RunFor(1);
    ASSERT_EQ(firedAt.size(), 1u);
    EXPECT_EQ(firedAt[0], 500);
    clock->AdvanceMs(1700);   // a very late pass fires once, and the period restarts from then
    // The late pass comes at 500 + 1700 = 2200 ms, after three more intervals have gone by. The
    // first pass fires once for all of them, and the second shows that no missed firing is made
    // up. The next is due at 2200 + 500 = 2700 ms, so 499 ms more are still too few.
    Pass();
    Pass();
    ASSERT_EQ(firedAt.size(), 2u);
    RunFor(499);
    EXPECT_EQ(firedAt.size(), 2u);
    RunFor(1);
    EXPECT_EQ(firedAt.size(), 3u);
}

TEST_F(MainLoop, HandlerThatReplacesItsOwnTimerFiresTheNewOneAnIntervalLater)
{
    int first = window->AddTimer(100);
    int fires = 0;
    // A lambda cannot name itself, so the handler sits in a std::function that it captures by
    // reference and connects again to each replacement timer.
    std::function<long(const IMEvent&)> blink = [&](const IMEvent&) {
        ++fires;
        window->RemoveTimer(first);
        first = window->AddTimer(100);
        window->ConnectTimer(first, blink);
        return 0L;
    };
    window->ConnectTimer(first, blink);
    RunFor(100);
    // The replacement is added while its predecessor is firing, at 100 ms. A count of one shows
    // that it did not fire in that same pass; it is due at 200 ms.
    EXPECT_EQ(fires, 1);
    EXPECT_EQ(first, 2);
    RunFor(99);
    EXPECT_EQ(fires, 1);
    RunFor(1);
    EXPECT_EQ(fires, 2);
}

TEST_F(MainLoop, PushedMouseEventsReachTheControlUnderThePointer)
{
    auto* button = new Probe(window, {100, 100, 200, 150});
    SignalLog log;
    log.Watch(button, "b");
    Pass();
    PushMouseMove(120, 120);
    PushMouseButton(1, true, 120, 120);
    PushMouseButton(1, false, 120, 120);
    Pass();
    EXPECT_THAT(log.Only("click"), testing::ElementsAre("click:b"));
    // Three events arrive at the same point inside the control, yet it is entered only once.
    EXPECT_THAT(log.Only("enter"), testing::ElementsAre("enter:b"));
}

TEST_F(MainLoop, RightDoubleClickIsDroppedSoItsReleaseIsNoClick)
{
    auto* target = new Probe(window, {0, 0, 300, 300});
    int rightClicks = 0;
    target->ConnectClick([&](const IMMouseEvent& e) {
        rightClicks += e.type == EV_CLICK_RIGHT;
        return 0L;
    });
    Pass();
    PushMouseMove(50, 50);
    PushMouseButton(2, true, 50, 50);
    PushMouseButton(2, false, 50, 50);
    Pass();
    // The second press follows within 100 ms at the same point, which makes it a double click. The
    // count therefore stays at the one click of the first press and release.
    clock->AdvanceMs(100);
    PushMouseButton(2, true, 50, 50);
    PushMouseButton(2, false, 50, 50);
    Pass();
    EXPECT_EQ(rightClicks, 1);
}

TEST_F(MainLoop, KeysReachTheRootAndTheFocusedChild)
{
    std::vector<std::uint32_t> keys;
    window->ConnectKeyDown([&](const IMKeyboardEvent& e) {
        keys.push_back(e.wParam);
        return 0L;
    });
    PushKey(VK_F1, true);
    PushKey(VK_F1, false);
    PushKey('A', true);
    Pass();
    // Only presses are connected, so the release of F1 adds no entry.
    EXPECT_THAT(keys, testing::ElementsAre(VK_F1, 'A'));
}

// Alt+F4 (like the window manager's close) closes the root as its own close button does, so that whatever
// is saved on closing is saved then too.
TEST_F(MainLoop, AltF4ClosesTheRootAsItsCloseDoesAndEndsTheLoop)
{
    int closing = 0;
    window->ConnectClosing([&](const IMEvent&) {
        ++closing;
        return 0L;
    });
    // The child listens for closing too, to show that Alt+F4 goes to the root and not to a child.
    auto* child = new Probe(window, {0, 0, 10, 10});
    int childClosing = 0;
    child->ConnectClosing([&](const IMEvent&) {
        ++childClosing;
        return 0L;
    });
    Pass();
    // Alt goes down first and stays down, so that F4 arrives with it held.
    PushKey(VK_MENU, true);
    PushKey(VK_F4, true);
    bool running = true;
    // Stops at the first pass that reports the end; the bound of five keeps a loop that does not
    // end from hanging the test.
    for (int i = 0; i < 5 && running; ++i)
        running = Pass();
    EXPECT_FALSE(running);
    EXPECT_EQ(closing, 1);
    EXPECT_EQ(childClosing, 0);
}

TEST_F(MainLoop, CloseOnTheRootFiresClosingThenEndsTheLoop)
{
    int closing = 0;
    window->ConnectClosing([&](const IMEvent&) {
        ++closing;
        return 0L;
    });
    window->Close();
    // Checked before any pass runs: the closing handlers are called inside Close itself, and the
    // next pass then reports the end.
    EXPECT_EQ(closing, 1);
    EXPECT_FALSE(Pass());
}

TEST_F(MainLoop, WindowManagerCloseEndsTheLoop)
{
    platform::headless::PushWindowEvent(platform::headless::WindowEvent::Close);
    bool running = true;
    for (int i = 0; i < 5 && running; ++i)
        running = Pass();
    EXPECT_FALSE(running);
}

TEST_F(MainLoop, DrawsOnlyWhenDirtyAndNotWhileMinimised)
{
    // Draws whatever the set-up left dirty, so that the count taken next is a steady base.
    Pass();
    const int drawn = platform::headless::PresentCount();
    Passes(5);
    EXPECT_EQ(platform::headless::PresentCount(), drawn);   // nothing changed, nothing drawn

    auto* child = new Probe(window, {0, 0, 10, 10});
    Pass();
    EXPECT_EQ(platform::headless::PresentCount(), drawn + 1);

    platform::headless::PushWindowEvent(platform::headless::WindowEvent::Minimize);
    Pass();
    EXPECT_TRUE(window->IsSuspended());
    // This change would normally cause a drawing. While minimised it is held back through three
    // passes, then drawn once on restoring, which makes drawn + 2.
    child->MoveTo(20, 20);
    Passes(3);
    EXPECT_EQ(platform::headless::PresentCount(), drawn + 1);

    platform::headless::PushWindowEvent(platform::headless::WindowEvent::Restore);
    Pass();
    EXPECT_FALSE(window->IsSuspended());
    EXPECT_EQ(platform::headless::PresentCount(), drawn + 2);
}

TEST_F(MainLoop, PointerLeavingTheWindowRaisesTheRootsLeave)
{
    Pass();
    PushMouseMove(10, 10);
    Pass();
    EXPECT_TRUE(window->IsMouseOver());
    platform::headless::PushMouseMove(-5, 10);
    Pass();
    EXPECT_FALSE(window->IsMouseOver());
}

TEST_F(MainLoop, IdleLoopWaitsForTheNextTimerInsteadOfSpinning)
{
    const int id = window->AddTimer(40);
    int fires = 0;
    window->ConnectTimer(id, [&](const IMEvent&) {
        ++fires;
        return 0L;
    });
    // Deals with what is already pending, so that the next pass has only the timer to wait for.
    Pass();
    // An unlimited pass on the manual clock sleeps exactly until the timer is due.
    const std::int64_t before = clock->Counter();
    RunMessageLoopPass(window, -1);
    EXPECT_EQ((clock->Counter() - before) / 1000, 40);
    // The count is read after one further pass, so the test does not depend on whether the pass
    // that slept also fired the timer.
    Pass();
    EXPECT_EQ(fires, 1);
}
