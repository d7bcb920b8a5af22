// The workbook through the whole program: a named run is in the results file as soon as the results screen
// shows, whichever way the child then leaves (Alt+F4 too); a run ended during a task (logout, the window's
// close) is saved as far as it went; and a run without a name is recorded nowhere, not even in the sheet of
// the child before, and the results screen says so.
#include "support/ExerciseProgram.h"
#include "support/WorkbookFiles.h"

#include <signal.h>

#include <cstring>
#include <functional>

#include <gmock/gmock.h>

namespace {

namespace fs = std::filesystem;

class WorkbookRun : public ExerciseProgram {
protected:
    fs::path ResultsFile() const { return resultsFolder / "03862 Упражнение «Дорвелин».xls"; }
};

TEST_F(WorkbookRun, LeavingByAButtonSavesTheRun)
{
    const std::vector<std::vector<std::wstring>> ways = {{L"CloseButton"}, {L"RetryButton", L"ExitButton"}};
    for (const auto& buttons : ways) {
        SCOPED_TRACE(testing::PrintToString(buttons.back()));
        if (buttons != ways.front()) {   // a fresh program for the next way out
            TearDown();
            SetUp();
        }
        ToResultsClosingTheTasks("Мила \"М\"");
        ASSERT_TRUE(fs::exists(ResultsFile())) << "the run is saved when the results screen opens";
        const std::string saved = WorkbookFolder::Bytes(ResultsFile());
        for (const std::wstring& button : buttons) {
            Click(Button(button));
            Pass();
        }
        ASSERT_TRUE(fs::exists(ResultsFile()));
        EXPECT_EQ(WorkbookFolder::Bytes(ResultsFile()), saved) << "leaving saves again, and adds nothing twice";
        const std::vector<WorkbookFolder::Sheet> sheets = WorkbookFolder::Sheets(ResultsFile());
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].name, L"Мила \"М\"");
        ASSERT_EQ(sheets[0].rows.size(), 6u) << testing::PrintToString(sheets[0].rows);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(sheets[0].rows[static_cast<std::size_t>(i)].starts_with(L"Время начала работы с упражнением|"));
        EXPECT_EQ(sheets[0].rows[3], L"Количество дополнительных вызовов инструкций|0|Number");
        EXPECT_TRUE(sheets[0].rows[4].starts_with(L"Общее время работы с упражнением. с.|"));
        EXPECT_TRUE(sheets[0].rows[4].ends_with(L"|Number"));
        EXPECT_EQ(sheets[0].rows[5], L"") << "the empty row closes the run";
    }
}

TEST_F(WorkbookRun, AltF4OnTheResultsScreenLosesNothing)
{
    ToResultsClosingTheTasks("Мила");
    Key(VK_MENU, true);
    Key(VK_F4, true);
    App::ReleaseInstance();
    const std::vector<WorkbookFolder::Sheet> sheets = WorkbookFolder::Sheets(ResultsFile());
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].rows.size(), 6u) << testing::PrintToString(sheets[0].rows);
}

// The session's end (a termination request, a hang-up) and the window manager's close during task 2 save
// the run as the exit menu's «Закрыть» does: the two tasks begun, and the empty row after them.
TEST_F(WorkbookRun, ARunEndedDuringATaskIsSavedAsFarAsItWent)
{
    struct sigaction terminate {};
    sigaction(SIGTERM, nullptr, &terminate);
    if (terminate.sa_handler == SIG_DFL)
        GTEST_SKIP() << "the window system took no termination requests here";
    EndOnHangUpAsOnTerminate();
    const std::vector<std::pair<const char*, std::function<void()>>> ends = {
        {"termination request", [] { raise(SIGTERM); }},
        {"hang-up", [] { raise(SIGHUP); }},
        {"window manager's close", [] { platform::headless::PushWindowEvent(platform::headless::WindowEvent::Close); }},
        {"Alt+F4",
         [] {
             platform::headless::PushKey(VK_MENU, true);
             platform::headless::PushKey(VK_F4, true);
         }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        if (std::strcmp(name, ends.front().first) != 0) {
            TearDown();
            SetUp();
        }
        Type("Мила");
        Press(VK_RETURN);
        Press(VK_ESCAPE);
        ASSERT_NE(TaskScreen(), nullptr);
        TaskScreen()->Close();
        Pass();
        ASSERT_NE(TaskScreen(), nullptr) << "task 2 is on";
        end();
        bool running = true;
        for (int i = 0; i < 10 && running; ++i)
            running = Pass();
        EXPECT_FALSE(running) << "the program ends";
        const std::vector<WorkbookFolder::Sheet> sheets = WorkbookFolder::Sheets(ResultsFile());
        ASSERT_EQ(sheets.size(), 1u);
        ASSERT_EQ(sheets[0].rows.size(), 3u) << testing::PrintToString(sheets[0].rows);
        EXPECT_TRUE(sheets[0].rows[0].starts_with(L"Время начала работы с упражнением|"));
        EXPECT_TRUE(sheets[0].rows[1].starts_with(L"Время начала работы с упражнением|"));
        EXPECT_EQ(sheets[0].rows[2], L"");
    }
    signal(SIGHUP, SIG_DFL);
}

TEST_F(WorkbookRun, ARunWithoutANameAfterANamedOneIsRecordedNowhereAndTheScreenSaysSo)
{
    // Retry from the results screen, and from the exit menu in a running task: the next child starts
    // with an empty name field and leaves it empty.
    const std::vector<std::wstring> retries = {L"results", L"exit menu"};
    for (const std::wstring& retry : retries) {
        SCOPED_TRACE(testing::PrintToString(retry));
        if (retry != retries.front()) {
            TearDown();
            SetUp();
        }
        ToResultsClosingTheTasks("Мила");
        if (retry == L"results") {
            Click(Button(L"RetryButton"));
            Pass();
        } else {
            Press(VK_RETURN);   // Enter on the results screen: Мила again, straight into task 1
            ASSERT_NE(TaskScreen(), nullptr);
            Press(VK_F12);
            Click(Button(L"RetryButton"));
            Pass();
        }
        ASSERT_EQ(app->workbook, nullptr) << "Retry lets the child's workbook go";
        ToResultsClosingTheTasks("");
        EXPECT_EQ(app->workbook, nullptr);
        EXPECT_NE(Text(L"Результаты не записаны: не введено имя"), nullptr);
        EXPECT_FALSE(Button(L"PrintButton")->IsEnabled());
        EXPECT_FALSE(Button(L"SaveAsButton")->IsEnabled());
        Click(Button(L"CloseButton"));
        Pass();

        const std::vector<WorkbookFolder::Sheet> sheets = WorkbookFolder::Sheets(ResultsFile());
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].name, L"Мила");
        // Мила's own run (and, with Enter, the start of the one she began again, closed by its own empty
        // row); none of the nameless run.
        const std::size_t expected = retry == L"results" ? 6u : 8u;
        EXPECT_EQ(sheets[0].rows.size(), expected) << testing::PrintToString(sheets[0].rows);
    }
}

TEST_F(WorkbookRun, WithoutANameThereIsNoWorkbook)
{
    ToResultsClosingTheTasks("");
    Passes(2);
    SaveFrame("results-no-name");
    EXPECT_EQ(app->workbook, nullptr);
    EXPECT_NE(Text(L"Результаты не записаны: не введено имя"), nullptr);
    EXPECT_FALSE(Button(L"PrintButton")->IsEnabled());
    EXPECT_FALSE(Button(L"SaveAsButton")->IsEnabled());
    Click(Button(L"CloseButton"));
    EXPECT_FALSE(fs::exists(resultsFolder)) << "not even the folder is made";
}

}
