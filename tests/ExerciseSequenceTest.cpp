// The exercise's screen sequence and hot keys, played through real keys and clicks: start screen to the
// first task, the instruction on F1, the exit menu, the credits panel, the results screen, and the rows
// the statistics hand to the workbook.
#include "exercise/TaskCard.h"
#include "graphics/IMResourceManager.h"
#include "gui/IMNote.h"
#include "gui/IMScroll.h"
#include "gui/IMTextureView.h"
#include "platform/resources/ResourceNames.h"
#include "support/ExerciseProgram.h"

class ExerciseSequence : public ExerciseProgram {};

TEST_F(ExerciseSequence, StartScreenToTheFirstTaskWithEnterAndEscape)
{
    ASSERT_NE(Text(L"Ученик:"), nullptr);
    Type("Мила");
    Press(VK_RETURN);
    EXPECT_EQ(app->studentName, L"Мила");
    EXPECT_EQ(Text(L"Ученик:"), nullptr) << "the start screen closed";
    EXPECT_TRUE(app->instructionShowing);
    // During the video Space does nothing and F1 opens nothing more; Esc skips it all.
    Press(VK_SPACE);
    Press(VK_F1);
    EXPECT_EQ(TaskScreen(), nullptr);
    EXPECT_EQ(app->extraInstructionCalls, 0);
    Press(VK_ESCAPE);
    ASSERT_NE(TaskScreen(), nullptr);
    EXPECT_FALSE(app->instructionShowing);
    EXPECT_NE(Button(kDoneButton), nullptr) << "the done button";
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<0>(rows[0]), L"Время начала работы с упражнением");
    EXPECT_EQ(app->currentTaskName, L"Dialog2");
}

TEST_F(ExerciseSequence, F1OpensTheInstructionAndAnyKeyClosesIt)
{
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    IMDialogBase<IMEmptyView>* task = TaskScreen();
    ASSERT_NE(task, nullptr);
    Press(VK_F1);
    EXPECT_TRUE(app->instructionShowing) << "the F1 press itself does not close what it opened";
    EXPECT_EQ(app->extraInstructionCalls, 1);
    Wait(400);
    Press('A');
    EXPECT_FALSE(app->instructionShowing);
    EXPECT_EQ(TaskScreen(), task) << "closing the instruction returns to the task, no new one";
    Press(VK_F1);
    Press(VK_F1);
    EXPECT_FALSE(app->instructionShowing) << "F1 closes it too";
    EXPECT_EQ(app->extraInstructionCalls, 2);
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(ExerciseSequence, ExitMenuOpensOnceAndRetryRestartsOnlyARunningTask)
{
    auto menus = [this] {
        int n = 0;
        for (IMControl* c : window->Children())
            n += window->GetChildLayer(c) == 1099;
        return n;
    };
    Press(VK_F12);
    Press(VK_F12);
    EXPECT_EQ(menus(), 1);
    // Retry with no task screen only closes the menu.
    Click(Button(L"RetryButton"));
    Pass();
    EXPECT_EQ(app->exitMenu, nullptr);
    EXPECT_EQ(menus(), 0);
    EXPECT_NE(Text(L"Ученик:"), nullptr);
    Press(VK_F12);
    Click(Button(L"CancelButton"));
    Pass();
    EXPECT_EQ(menus(), 0);

    // During a task Retry closes it without starting the next and shows the start screen.
    Click(Button(L"StartPopStartButton"));
    Press(VK_ESCAPE);
    ASSERT_NE(TaskScreen(), nullptr);
    Press(VK_F12);
    Click(Button(L"RetryButton"));
    Pass();
    EXPECT_EQ(TaskScreen(), nullptr);
    EXPECT_EQ(app->currentTaskName, L"Dialog1");
    EXPECT_NE(Text(L"Ученик:"), nullptr);
    EXPECT_EQ(rows.size(), 1u) << "no start row for a task that was not started";
}

TEST_F(ExerciseSequence, CtrlIShowsOneCreditsPanelAndGivesTheCursorBack)
{
    const int before = ShowCursor(FALSE) + 1;
    ShowCursor(TRUE);
    auto panels = [this] {
        int n = 0;
        for (IMControl* c : window->Children())
            n += window->GetChildLayer(c) == 9999;
        return n;
    };
    Press('I');
    EXPECT_EQ(panels(), 0) << "I alone is no hot key";
    Ctrl('I');
    Ctrl('I');
    EXPECT_EQ(panels(), 1);
    EXPECT_TRUE(App::creditsShowing);
    EXPECT_GE(ShowCursor(FALSE) + 1, 2) << "the pointer is shown";
    ShowCursor(TRUE);
    Click(Find<IMButton>([](IMButton* b) { return b->StateTexture(0) == L"ExitButton"; }));
    Pass();
    EXPECT_EQ(panels(), 0);
    EXPECT_FALSE(App::creditsShowing);
    EXPECT_EQ(ShowCursor(FALSE) + 1, before);
    ShowCursor(TRUE);
    Ctrl(VK_NUMPAD0 + 9);
    EXPECT_EQ(panels(), 1) << "Ctrl with the keypad's 9 opens it too";
}

TEST_F(ExerciseSequence, HelpFollowsTheVideoAndSpaceEndsIt)
{
    Press(VK_RETURN);
    IMStaticPictureBase<IMTextureView>* bar = nullptr;
    for (int t = 0; t < 600 && !bar; ++t) {
        Wait(200, 100);
        bar = Find<IMStaticPictureBase<IMTextureView>>([](IMStaticPictureBase<IMTextureView>* p) {
            const TextureEntry* e = g_engine->Entry(static_cast<unsigned>(p->GetTexture()));
            return p->HasTexture() && e && e->name == L"KEYSPACE";
        });
    }
    ASSERT_NE(bar, nullptr) << "the help comes when the video ends";
    EXPECT_FALSE(bar->IsHidden()) << "the space bar shows from the start";
    Wait(520, 20);
    EXPECT_TRUE(bar->IsHidden()) << "and is first hidden 500 ms later";
    EXPECT_EQ(TaskScreen(), nullptr);
    Press(VK_SPACE);
    EXPECT_NE(TaskScreen(), nullptr);
    EXPECT_FALSE(app->instructionShowing);
    Wait(1200);                 // no blink changes anything any more
    Wait(TaskCard::kShownMs);   // and the task's card has gone with its timer

    // An instruction opened by F1 in the task takes its blink timer along when a key closes it.
    const std::size_t timers = window->TimerCount();
    Press(VK_F1);
    bar = nullptr;
    for (int t = 0; t < 600 && !bar; ++t) {
        Wait(200, 100);
        bar = Find<IMStaticPictureBase<IMTextureView>>([](IMStaticPictureBase<IMTextureView>* p) {
            const TextureEntry* e = g_engine->Entry(static_cast<unsigned>(p->GetTexture()));
            return p->HasTexture() && e && e->name == L"KEYSPACE";
        });
    }
    ASSERT_NE(bar, nullptr);
    Wait(1100);
    Press('Q');
    Passes(2);
    EXPECT_FALSE(app->instructionShowing);
    EXPECT_EQ(window->TimerCount(), timers) << "no timer is left behind by the closed help";
}

TEST_F(ExerciseSequence, RowsAndTheResultsScreen)
{
    Type("  Петя ");
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    // The closing figures cover the whole run: F1 once in the first task and twice in the last count three,
    // and the time runs from the first task's start.
    Press(VK_F1);
    Press('Q');
    for (int task = 1; task <= 3; ++task) {
        ASSERT_NE(TaskScreen(), nullptr) << task;
        if (task == 1)
            clock->AdvanceMs(100'000);
        if (task == 3) {
            for (int i = 0; i < 2; ++i) {
                Press(VK_F1);
                Press(VK_ESCAPE);
            }
            clock->AdvanceMs(42'000);
        }
        TaskScreen()->Close();
        Pass();
    }
    ASSERT_EQ(rows.size(), 5u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::get<0>(rows[static_cast<std::size_t>(i)]), L"Время начала работы с упражнением");
    EXPECT_EQ(rows[3], std::make_tuple(std::wstring(L"Количество дополнительных вызовов инструкций"),
                                       std::wstring(L"3"), std::wstring(L"Number")));
    EXPECT_EQ(std::get<0>(rows[4]), L"Общее время работы с упражнением. с.");
    EXPECT_GE(std::stol(std::get<1>(rows[4])), 142) << "measured from the first task's start";
    EXPECT_LT(std::stol(std::get<1>(rows[4])), 160);

    // The results name the student exactly as typed; the name opened a workbook, so print and save are offered.
    ASSERT_NE(Text(L"ЗАДАНИЕ ВЫПОЛНЕНО"), nullptr);
    EXPECT_NE(Text(L"  Петя "), nullptr);
    EXPECT_TRUE(Button(L"PrintButton")->IsEnabled());
    EXPECT_TRUE(Button(L"SaveAsButton")->IsEnabled());
    // Enter starts the first task at once.
    Press(VK_RETURN);
    ASSERT_NE(TaskScreen(), nullptr);
    EXPECT_EQ(Text(L"ЗАДАНИЕ ВЫПОЛНЕНО"), nullptr);
    EXPECT_EQ(app->currentTaskName, L"Dialog2");
    EXPECT_EQ(rows.size(), 6u);
}

TEST_F(ExerciseSequence, LongDescriptionScrollsToItsLastLine)
{
    auto descriptionBar = [this] { return Find<IMScroll>([](IMScroll*) { return true; }); };
    EXPECT_EQ(descriptionBar(), nullptr) << "the exercise's own description fits its box";
    app->description += L"\n" + app->description;
    app->ShowStartScreen();
    Pass();
    IMScroll* bar = descriptionBar();
    ASSERT_NE(bar, nullptr);
    auto* text = Find<IMStaticPictureBase<IMTextView>>(
        [this](IMStaticPictureBase<IMTextView>* t) { return t->GetText() == app->description; });
    ASSERT_NE(text, nullptr);
    const int h = text->Height();
    ASSERT_GT(h, 236);
    // Dragging the slider to the track's end brings the text's last line to the box's bottom.
    const POINT grip = Centre(bar->slider);
    Move(grip);
    platform::headless::PushMouseButton(1, true, grip.x, grip.y);
    Pass();
    Move(POINT{grip.x, 599});
    platform::headless::PushMouseButton(1, false, grip.x, 599);
    Pass();
    EXPECT_EQ(bar->position, h - 236);
    EXPECT_EQ(text->GetRect().top + h, 236) << "the last line ends at the box's bottom";
}
