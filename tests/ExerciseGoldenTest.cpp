// The exercise's screens as a child sees them, compared with stored images: the start screen with a name
// typed, a task with its text and its example open, the praise at a fixed moment of its animation, and the
// results screen.
#include "platform/resources/ResourceNames.h"
#include "support/ExercisePlay.h"
#include "support/GoldenFrame.h"

#include <cstdlib>

namespace {

class ExerciseGolden : public ExercisePlay {
protected:
    void SetUp() override
    {
        ExercisePlay::SetUp();
        // The praise is drawn at random; a fixed seed shows the same one every run.
        std::srand(1);
    }
    // The pointer on the bare background at the right, hovering over nothing that changes its look.
    void PointerAway() { Move(POINT{740, 200}); }
    void ToTheFirstTask()
    {
        Type("Мила");
        Press(VK_RETURN);
        Press(VK_ESCAPE);
        ASSERT_NE(Explorer(), nullptr);
    }
};

}

TEST_F(ExerciseGolden, StartScreenWithAName)
{
    Type("Мила");
    PointerAway();
    Passes(2);
    ExpectFrameMatchesGolden("ExerciseStartScreen");
}

TEST_F(ExerciseGolden, TaskWithItsTextAndExample)
{
    ToTheFirstTask();
    Click(Button(kNoteButton));
    Click(Button(kExampleButton));
    PointerAway();
    Passes(2);
    ExpectFrameMatchesGolden("ExerciseTaskNoteAndExample");
}

TEST_F(ExerciseGolden, PraiseAfterTheFirstTask)
{
    ToTheFirstTask();
    ArrangeTheFirstTask();
    Click(Button(kDoneButton));
    ASSERT_NE(Cloud(), nullptr);
    PointerAway();
    Wait(1000);
    ExpectFrameMatchesGolden("ExercisePraise");
}

TEST_F(ExerciseGolden, ResultsScreen)
{
    ToTheFirstTask();
    for (int task = 1; task <= 3; ++task) {
        ASSERT_NE(TaskScreen(), nullptr);
        TaskScreen()->Close();
        Pass();
    }
    ASSERT_NE(Text(L"ЗАДАНИЕ ВЫПОЛНЕНО"), nullptr);
    PointerAway();
    Passes(2);
    ExpectFrameMatchesGolden("ExerciseResultsScreen");
}
