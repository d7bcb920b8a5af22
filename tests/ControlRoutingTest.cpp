// Routing rules of the control tree: hover order, clicks, disabled controls, focus, deferred attach and
// delete, layers. Driven on a container without a device, as the window procedure drives the root.
#include "gui/IMRootControl.h"
#include "support/Probe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

using testing::ElementsAre;

namespace {

// Events go in at the root, as the caller sends them, and no pass runs by itself: an attached or
// destroyed control waits for the test to call Update, which lets a test look at the state in
// between.
struct Tree {
    Tree() : root(std::make_unique<IMDialog>(nullptr)) {}
    void Update() { root->OnUpdate(UpdateEvent(root.get())); }
    void Move(int x, int y) { root->OnMouseMove(Mouse(root.get(), WM_MOUSEMOVE, 0, x, y)); }
    void Button(UINT message, WPARAM keys, int x, int y)
    {
        root->OnMouseButton(Mouse(root.get(), message, keys, x, y));
    }
    // The release carries no key flag, since the button is up by then. Tests move the pointer to
    // the spot first, so that the hover child is settled before the press.
    void LeftClick(int x, int y)
    {
        Button(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        Button(WM_LBUTTONUP, 0, x, y);
    }
    std::unique_ptr<IMDialog> root;
    SignalLog log;
};

}

TEST(ControlRouting, ChildIsLiveOnlyAfterParentsUpdatePass)
{
    Tree t;
    auto* a = new Probe(t.root.get(), {0, 0, 100, 100});
    t.log.Watch(a, "a");
    t.Move(10, 10);
    t.LeftClick(10, 10);
    // Still pending, the probe hears neither the move nor the click.
    EXPECT_TRUE(t.log.entries.empty());
    EXPECT_TRUE(t.root->IsPending(a));
    t.Update();
    EXPECT_TRUE(t.root->IsLive(a));
    t.Move(11, 11);
    t.LeftClick(11, 11);
    // Exactly one click: the one made while the probe was pending is not kept and delivered later.
    EXPECT_THAT(t.log.Only("click"), ElementsAre("click:a"));
}

TEST(ControlRouting, DestroyDeletesPendingAtOnceAndQueuesLive)
{
    Tree t;
    // The counter is shared by all probes and outlives a test, so only the difference from this
    // value means something.
    const int before = Probe::destroyed;
    auto* pending = new Probe(t.root.get(), {0, 0, 10, 10});
    pending->Destroy();
    EXPECT_EQ(Probe::destroyed, before + 1);

    auto* live = new Probe(t.root.get(), {0, 0, 10, 10});
    t.Update();
    live->Destroy();
    EXPECT_EQ(Probe::destroyed, before + 1);
    // A queued control stays live until the next pass, so code that is still running in it can
    // finish.
    EXPECT_TRUE(t.root->IsLive(live));
    live->Destroy();   // never queued twice
    t.Update();
    // One pending and one live probe make two; the second Destroy call added nothing.
    EXPECT_EQ(Probe::destroyed, before + 2);
    EXPECT_EQ(t.root->LiveChildCount(), 0u);
}

TEST(ControlRouting, TopmostChildGetsHoverLaterAttachAndHigherLayerWin)
{
    Tree t;
    // The two overlap from x = 50 to 100. At x = 60 both are hit and the later one wins; at x = 10
    // only the first is there.
    auto* first = new Probe(t.root.get(), {0, 0, 100, 100});
    auto* second = new Probe(t.root.get(), {50, 0, 150, 100});
    t.Update();
    t.Move(60, 10);
    EXPECT_EQ(t.root->HoverChild(), second);
    t.Move(10, 10);
    EXPECT_EQ(t.root->HoverChild(), first);

    // Attached in layer 5, it covers the whole overlap and takes x = 60 from the second probe.
    auto* above = new Probe(t.root.get(), {0, 0, 100, 100}, 5);
    t.Update();
    t.Move(60, 10);
    EXPECT_EQ(t.root->HoverChild(), above);
    // Raising within a layer does nothing; moving to a lower layer puts it under the others, and the new
    // order asks for a frame of its own (drawn as if painted: nothing is dirty before).
    t.root->Invalidate(false);
    t.root->SetChildLayer(above, 5);
    EXPECT_EQ(t.root->GetChildLayer(above), 5);
    EXPECT_FALSE(t.root->IsDirty());
    t.root->SetChildLayer(above, 0);
    EXPECT_TRUE(t.root->IsDirty());
    t.Move(61, 10);
    EXPECT_EQ(t.root->HoverChild(), above);   // last in layer 0 now, so still on top of the other two
    t.root->SetChildLayer(second, 0);         // same layer: no change
    EXPECT_EQ(t.root->HoverChild(), above);
}

TEST(ControlRouting, EnterOfNewChildComesBeforeLeaveOfOld)
{
    Tree t;
    auto* a = new Probe(t.root.get(), {0, 0, 50, 50});
    auto* b = new Probe(t.root.get(), {50, 0, 100, 50});
    t.log.Watch(a, "a");
    t.log.Watch(b, "b");
    t.Update();
    t.Move(10, 10);
    t.log.Clear();
    t.Move(60, 10);
    // Only the first two entries are compared, since the same move may log more signals after
    // them.
    const auto v = t.log.entries;
    EXPECT_THAT(std::vector<std::string>(v.begin(), v.begin() + 2), ElementsAre("enter:b", "leave:a"));
    EXPECT_TRUE(b->IsMouseOver());
    EXPECT_FALSE(a->IsMouseOver());
    // A point outside both probes: hover has to become null, not stay with the last child.
    t.Move(500, 500);
    EXPECT_EQ(t.root->HoverChild(), nullptr);
    EXPECT_FALSE(b->IsMouseOver());
}

TEST(ControlRouting, ClickNeedsPressAndReleaseOnSameControl)
{
    Tree t;
    auto* a = new Probe(t.root.get(), {0, 0, 50, 50});
    auto* b = new Probe(t.root.get(), {50, 0, 100, 50});
    t.log.Watch(a, "a");
    t.log.Watch(b, "b");
    t.Update();
    t.Move(10, 10);
    t.Button(WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
    t.Move(60, 10);
    t.Button(WM_LBUTTONUP, 0, 60, 10);
    EXPECT_TRUE(t.log.Only("click").empty());
    // The release at x = 60 went to b, so a never heard it and still counts as pressed, while b
    // got a release without a press. Neither makes a click.
    EXPECT_TRUE(a->IsButtonDown());
    EXPECT_FALSE(b->IsButtonDown());

    // Right and middle clicks give their own click types; positions are local to the parent.
    t.Move(70, 20);
    int clickType = 0, clickX = 0;
    b->ConnectClick([&](const IMMouseEvent& e) {
        clickType = e.type;
        clickX = e.x;
        return 0L;
    });
    t.Button(WM_RBUTTONDOWN, MK_RBUTTON, 70, 20);
    t.Button(WM_RBUTTONUP, 0, 70, 20);
    EXPECT_EQ(clickType, EV_CLICK_RIGHT);
    // b starts at x = 50, so a position local to b itself would be 20; the 70 shows that it is
    // counted from the parent's corner.
    EXPECT_EQ(clickX, 70);
    t.Button(WM_MBUTTONDOWN, MK_MBUTTON, 70, 20);
    t.Button(WM_MBUTTONUP, 0, 70, 20);
    EXPECT_EQ(clickType, EV_CLICK_MIDDLE);
}

TEST(ControlRouting, DoubleClickSequenceGivesTwoClicksAndOneDoubleClick)
{
    Tree t;
    auto* a = new Probe(t.root.get(), {0, 0, 50, 50});
    t.log.Watch(a, "a");
    t.Update();
    t.Move(5, 5);
    t.Button(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
    t.Button(WM_LBUTTONUP, 0, 5, 5);
    // Windows sends the second press of a double click as this message in place of another
    // button-down. It therefore has to count as a press too, or the last release would give no
    // second click.
    t.Button(WM_LBUTTONDBLCLK, MK_LBUTTON, 5, 5);
    t.Button(WM_LBUTTONUP, 0, 5, 5);
    EXPECT_EQ(t.log.Only("click").size(), 2u);
    EXPECT_EQ(t.log.Only("dblclick").size(), 1u);
}

TEST(ControlRouting, DisabledControlHoversAndHearsKeysButFiresNoButtonSignals)
{
    Tree t;
    auto* a = new Probe(t.root.get(), {0, 0, 50, 50}, 0, true);
    t.log.Watch(a, "a");
    t.Update();
    a->Disable();
    t.Move(5, 5);
    t.Button(WM_LBUTTONDOWN, MK_LBUTTON, 5, 5);
    t.Button(WM_LBUTTONUP, 0, 5, 5);
    t.Button(WM_LBUTTONDBLCLK, MK_LBUTTON, 5, 5);
    t.root->OnKeyboard(IMKeyboardEvent(t.root.get(), WM_KEYDOWN, 'A', 0));
    t.Move(200, 200);
    // One move in and one move out, so exactly one signal of each, disabled or not.
    EXPECT_THAT(t.log.Only("enter"), ElementsAre("enter:a"));
    EXPECT_THAT(t.log.Only("leave"), ElementsAre("leave:a"));
    EXPECT_FALSE(t.log.Only("move").empty());
    EXPECT_THAT(t.log.Only("keydown"), ElementsAre("keydown:a"));
    // Disabling stops the raw button signals as well, not just the clicks made from them.
    EXPECT_TRUE(t.log.Only("button").empty());
    EXPECT_TRUE(t.log.Only("click").empty());
    EXPECT_TRUE(t.log.Only("dblclick").empty());
}

TEST(ControlRouting, ClickingFocusableChildFocusesTheChainAndKeysFollowIt)
{
    Tree t;
    auto* dialog = new IMDialog(t.root.get(), nullptr);
    t.Update();
    RECT inner{100, 100, 300, 300};
    dialog->SetRect(inner);
    // Its rectangle is local to the dialog, whose corner is at (100, 100), so in root coordinates
    // it covers (110, 110) to (160, 130). The click at (115, 115) lands in it, and the one at
    // (115, 155) lands in the label below.
    auto* edit = new Probe(dialog, {10, 10, 60, 30}, 0, true);
    new Probe(dialog, {10, 50, 60, 70}, 0, false);   // a label
    auto* other = new Probe(t.root.get(), {400, 400, 450, 450}, 0, true);
    t.log.Watch(edit, "edit");
    t.log.Watch(other, "other");
    t.Update();

    t.Move(115, 115);
    t.LeftClick(115, 115);
    EXPECT_TRUE(edit->HasFocus());
    EXPECT_TRUE(dialog->HasFocus());
    EXPECT_EQ(dialog->FocusChild(), edit);
    EXPECT_EQ(t.root->FocusChild(), dialog);

    t.Move(115, 155);
    t.LeftClick(115, 155);   // a label takes no focus
    EXPECT_TRUE(edit->HasFocus());
    // The key is given to the root and follows the focus chain from root to dialog to edit, which
    // the click on the label left whole.
    t.root->OnKeyboard(IMKeyboardEvent(t.root.get(), WM_KEYDOWN, 'Q', 0));
    EXPECT_THAT(t.log.Only("keydown"), ElementsAre("keydown:edit"));

    t.Move(410, 410);
    t.LeftClick(410, 410);
    EXPECT_TRUE(other->HasFocus());
    EXPECT_FALSE(dialog->HasFocus());
    EXPECT_FALSE(edit->HasFocus());   // losing focus clears the chain below
    EXPECT_EQ(dialog->FocusChild(), nullptr);
}

TEST(ControlRouting, DeletedHoverAndFocusChildLeaveNullPointers)
{
    Tree t;
    auto* a = new Probe(t.root.get(), {0, 0, 50, 50}, 0, true);
    t.Update();
    t.Move(5, 5);
    t.LeftClick(5, 5);
    // These two stop the test if hover or focus was never set; otherwise the null checks below
    // would pass without proving anything.
    ASSERT_EQ(t.root->HoverChild(), a);
    ASSERT_EQ(t.root->FocusChild(), a);
    a->Destroy();
    // The pass deletes the probe. Both pointers must be cleared with it, or the next click would
    // be routed through freed memory.
    t.Update();
    EXPECT_EQ(t.root->HoverChild(), nullptr);
    EXPECT_EQ(t.root->FocusChild(), nullptr);
    t.LeftClick(5, 5);   // nothing left to route to
}

TEST(ControlRouting, AfterDestroyOnlyFocusHandlersStillRun)
{
    Tree t;
    auto* a = new Probe(t.root.get(), {0, 0, 50, 50}, 0, true);
    auto* b = new Probe(t.root.get(), {60, 0, 110, 50}, 0, true);
    t.log.Watch(a, "a");
    t.Update();
    t.Move(5, 5);
    t.LeftClick(5, 5);
    t.log.Clear();
    a->Destroy();   // queued; still live until the next update pass
    t.Move(70, 5);
    t.LeftClick(70, 5);   // focus moves to b: a's focus-lost handler still runs
    // The whole log is compared: moving off the destroyed probe gave no leave signal, and the lost
    // focus is the only thing it still reports.
    EXPECT_THAT(t.log.entries, ElementsAre("blur:a"));
    EXPECT_EQ(t.root->FocusChild(), b);
}

TEST(ControlRouting, HandlerMayDestroyItsOwnControlAndCreateAnother)
{
    Tree t;
    auto* button = new Probe(t.root.get(), {0, 0, 50, 50});
    IMControl* created = nullptr;
    int clicks = 0;
    // Close only queues the button, so the handler can go on using its captures after it. The new
    // control has the same rectangle but is pending until the next pass, so the click that created
    // it can't reach it too.
    button->ConnectClick([&](const IMMouseEvent&) {
        ++clicks;
        button->Close();
        created = new Probe(t.root.get(), {0, 0, 50, 50});
        return 0L;
    });
    t.Update();
    t.Move(5, 5);
    t.LeftClick(5, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(t.root->IsPending(created));
    t.Update();
    EXPECT_TRUE(t.root->IsLive(created));
    EXPECT_FALSE(t.root->IsLive(button));
}

TEST(ControlRouting, HandlerBoundToDeletedControlDisconnectsItself)
{
    Tree t;
    auto* source = new Probe(t.root.get(), {0, 0, 50, 50});
    auto* listener = new IMDialog(t.root.get(), nullptr);
    int calls = 0;
    struct Counter {
        // The control argument is unused. It is there so that boost::bind stores the pointer where
        // the signal can find and track it; a pointer captured by a lambda can't be found that
        // way.
        static long Count(int* n, IMControl*, const IMMouseEvent&)
        {
            ++*n;
            return 0;
        }
    };
    // Bound to the listener control: tracked, so its deletion drops the connection.
    source->ConnectClick(
        boost::bind(&Counter::Count, &calls, static_cast<IMControl*>(listener), boost::placeholders::_1));
    t.Update();
    // The listener is live, so it takes this call and the following pass to delete it and drop the
    // connection. Only then is the source clicked.
    listener->Destroy();
    t.Update();
    t.Move(5, 5);
    t.LeftClick(5, 5);
    EXPECT_EQ(calls, 0);
}

TEST(ControlRouting, CloseFiresClosingOnceAndRemovesTheWholeSubtree)
{
    Tree t;
    auto* dialog = new IMDialog(t.root.get(), nullptr);
    auto* child = new Probe(dialog, {0, 0, 10, 10});
    (void)child;
    // Two passes, so that the dialog is live in the root and the child live in the dialog before
    // anything is closed.
    t.Update();
    t.Update();
    int closing = 0;
    dialog->ConnectClosing([&](const IMEvent&) {
        ++closing;
        return 0L;
    });
    const int before = Probe::destroyed;
    dialog->Close();
    // The signal comes from within Close itself, before any update pass.
    EXPECT_EQ(closing, 1);
    t.Update();
    // The dialog is not a probe and isn't counted, so the one added here is its child, deleted
    // along with it.
    EXPECT_EQ(Probe::destroyed, before + 1);
    EXPECT_EQ(t.root->LiveChildCount(), 0u);
}

TEST(ControlRouting, SettingTheSameRectangleChangesNothing)
{
    Tree t;
    auto* a = new Probe(t.root.get(), {0, 0, 50, 40});
    t.Update();
    int invalidated = 0;
    a->ConnectInvalidated([&](const IMEvent&) {
        ++invalidated;
        return 0L;
    });
    // Clears the dirty mark left by attaching, so that whatever is dirty afterwards comes from the
    // calls below.
    t.root->Invalidate(false);
    a->SetRect(RECT{0, 0, 50, 40});
    EXPECT_EQ(invalidated, 0);
    EXPECT_FALSE(t.root->IsDirty());
    a->MoveTo(10, 20);
    // Moving keeps the size of 50 by 40: 10 + 50 = 60 and 20 + 40 = 60. Resizing then keeps the
    // corner: 10 + 5 = 15 and 20 + 5 = 25.
    EXPECT_EQ(a->GetRect(), (RECT{10, 20, 60, 60}));
    a->Resize(5, 5);
    EXPECT_EQ(a->GetRect(), (RECT{10, 20, 15, 25}));
    // One signal for the move and one for the resize; the unchanged rectangle added none.
    EXPECT_EQ(invalidated, 2);
    EXPECT_TRUE(t.root->IsDirty());
}

TEST(ControlRouting, RootIsTheRootControlAtTheTopOfTheTreeAndNullElsewhere)
{
    IMRootControl root;
    auto* box = new IMDialog(&root, nullptr);
    auto* deep = new Probe(box, {0, 0, 10, 10});
    EXPECT_EQ(root.Root(), &root);
    EXPECT_EQ(box->Root(), &root);
    EXPECT_EQ(deep->Root(), &root);   // pending children reach it before any update pass

    Tree plain;
    auto* child = new Probe(plain.root.get(), {0, 0, 10, 10});
    // The top of this tree is a plain dialog, so there is no root control to find, even though the
    // probe has a parent.
    EXPECT_EQ(child->Root(), nullptr);
    EXPECT_EQ(plain.root->Root(), nullptr);

    auto* loose = new Probe(nullptr, {0, 0, 10, 10});
    EXPECT_EQ(loose->Root(), nullptr);
    // From here on the box owns the probe, and the root is found by way of the new parent.
    loose->AttachTo(box, 0);
    EXPECT_EQ(loose->Root(), &root);
}

namespace {

// Takes a timer of its root in its destructor and notes what it found there.
class TimerHolder : public Probe {
public:
    // The parent must already hang under a root control, as the root is used here without a null
    // check. `removed` refers to a flag of the test, because the holder is gone by the time it is
    // read.
    TimerHolder(IMDialog* parent, bool& removed) : Probe(parent, {0, 0, 10, 10}), removed(removed)
    {
        timer = Root()->AddTimer(100);
    }
    ~TimerHolder() override
    {
        IMRootControl* root = Root();
        // With no root to be found the flag stays false, and the test fails by that.
        if (root) {
            root->RemoveTimer(timer);
            // Tells whether this timer went only as long as no other timer is held in the same
            // root.
            removed = !root->HasTimers();
        }
    }

private:
    bool& removed;
    int timer = 0;
};

}

TEST(ControlRouting, ChildrenTornDownWithTheRootStillFindItsTimerTable)
{
    // Declared outside the inner block, so that it outlives the root whose teardown writes to it.
    bool removed = false;
    {
        auto root = std::make_unique<IMRootControl>();
        auto* box = new IMDialog(root.get(), nullptr);
        new TimerHolder(box, removed);
        root->OnUpdate(UpdateEvent(root.get()));
        // Makes sure there is a timer to remove; the end of the block then destroys the root. Its
        // children have to go while its own members still exist: a base class destructor runs only
        // after those are gone, which would be too late for the timer table.
        ASSERT_TRUE(root->HasTimers());
    }
    EXPECT_TRUE(removed);
}
