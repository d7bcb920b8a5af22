// What the screen shows while one screen gives way to the next with nobody touching the mouse or the keys:
// the next screen is drawn at once, and no frame along the whole road is a black one.
#include "platform/resources/ResourceNames.h"
#include "support/ExercisePlay.h"

#include <cstdint>

class ScreenChange : public ExercisePlay {
protected:
    std::int64_t NowMs() const { return clock->Counter() / 1000; }
    // The results screen is live in the tree.
    bool ResultsLive() { return Text(L"ЗАДАНИЕ ВЫПОЛНЕНО") != nullptr; }
    // Through the start screen and the instruction to the first task, by Enter and Esc.
    void ToTheFirstTask()
    {
        Type("Мила");
        Press(VK_RETURN);
        Press(VK_ESCAPE);
        ASSERT_NE(Explorer(), nullptr);
    }
};

TEST_F(ScreenChange, ResultsAreDrawnAsSoonAsTheLastPraiseEnds)
{
    ToTheFirstTask();
    for (int task = 1; task <= 2; ++task) {
        ASSERT_NE(TaskScreen(), nullptr) << task;
        TaskScreen()->Close();
        Pass();
    }
    SolveTheThirdTask();
    Click(Button(kDoneButton));
    ASSERT_NE(Cloud(), nullptr) << "the praise shows";
    const int blank = platform::headless::BlankPresentCount();

    // From here on nobody touches anything: the loop sleeps as long as the program asks.
    std::int64_t endedAt = -1, drawnAt = -1;
    int presentsAtEnd = 0;
    Idle(60000, [&] {
        if (endedAt < 0 && Cloud() == nullptr) {
            endedAt = NowMs();
            presentsAtEnd = platform::headless::PresentCount();
        }
        if (endedAt >= 0 && ResultsLive() && platform::headless::PresentCount() > presentsAtEnd)
            drawnAt = NowMs();
        return drawnAt >= 0 && NowMs() > endedAt + 100;
    });
    ASSERT_GE(endedAt, 0) << "the praise ended";
    ASSERT_GE(drawnAt, 0) << "the results screen was drawn without input";
    EXPECT_LE(drawnAt - endedAt, 100);
    EXPECT_EQ(platform::headless::BlankPresentCount(), blank) << "no black frame between praise and results";

    // What is on screen is the results screen as a full redraw shows it.
    const platform::headless::Frame shown = platform::headless::ReadFrame();
    window->Invalidate(true);
    Pass();
    EXPECT_TRUE(shown.pixels == platform::headless::ReadFrame().pixels);
}

TEST_F(ScreenChange, NoFrameAlongTheRoadIsBlank)
{
    ASSERT_GT(platform::headless::PresentCount(), 0) << "the start screen is drawn";
    // The start screen with its caret blinking, the instruction running to its end by itself and the help's
    // blinking key, each left alone for a while.
    Idle(3000);
    EXPECT_EQ(platform::headless::BlankPresentCount(), 0) << "start screen";
    Type("Мила");
    Press(VK_RETURN);
    ASSERT_TRUE(app->instructionShowing);
    EXPECT_TRUE(Idle(180000, [&] { return Text(L"Справка") != nullptr || Explorer() != nullptr; }))
        << "the instruction ends by itself";
    Idle(3000);
    if (!Explorer())
        Press(VK_SPACE);
    ASSERT_NE(Explorer(), nullptr);
    EXPECT_EQ(platform::headless::BlankPresentCount(), 0) << "instruction and help";

    // Each task solved and praised; the praise ends and the next screen comes with nothing touched.
    const std::function<void()> solutions[] = {[&] { ArrangeTheFirstTask(); }, [&] { SolveTheSecondTask(); },
                                               [&] { SolveTheThirdTask(); }};
    int task = 0;
    for (const auto& solve : solutions) {
        ++task;
        Idle(2000);
        solve();
        EXPECT_EQ(platform::headless::BlankPresentCount(), 0) << "solving task " << task;
        IMDialogBase<IMEmptyView>* screen = TaskScreen();
        Click(Button(kDoneButton));
        ASSERT_NE(Cloud(), nullptr);
        Idle(60000, [&] { return TaskScreen() != screen; });
        ASSERT_NE(TaskScreen(), screen) << "the praise ended by itself";
        Idle(3000);
        EXPECT_EQ(platform::headless::BlankPresentCount(), 0) << "after the praise of task " << task;
    }
    EXPECT_TRUE(ResultsLive());
    EXPECT_EQ(platform::headless::BlankPresentCount(), 0);
}
