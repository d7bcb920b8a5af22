// The workbook through the whole program: a named run leaves its rows in the results file when the child
// leaves by a button, leaving with Alt+F4 saves nothing, and a run without a name opens no workbook.
#include "support/ExerciseProgram.h"
#include "support/WorkbookFiles.h"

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
        EXPECT_FALSE(fs::exists(ResultsFile())) << "nothing is saved before leaving";
        for (const std::wstring& button : buttons) {
            Click(Button(button));
            Pass();
        }
        ASSERT_TRUE(fs::exists(ResultsFile()));
        const std::vector<WorkbookFolder::Sheet> sheets = WorkbookFolder::Sheets(ResultsFile());
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_EQ(sheets[0].name, L"Мила 'М'");
        ASSERT_EQ(sheets[0].rows.size(), 6u) << testing::PrintToString(sheets[0].rows);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(sheets[0].rows[static_cast<std::size_t>(i)].starts_with(L"Время начала работы с упражнением|"));
        EXPECT_EQ(sheets[0].rows[3], L"Количество дополнительных вызовов инструкций|0|Number");
        EXPECT_TRUE(sheets[0].rows[4].starts_with(L"Общее время работы с упражнением. с.|"));
        EXPECT_TRUE(sheets[0].rows[4].ends_with(L"|Number"));
        EXPECT_EQ(sheets[0].rows[5], L"") << "the empty row closes the run";
    }
}

TEST_F(WorkbookRun, AltF4SavesNothing)
{
    ToResultsClosingTheTasks("Мила");
    Key(VK_MENU, true);
    Key(VK_F4, true);
    App::ReleaseInstance();
    EXPECT_FALSE(fs::exists(ResultsFile()));
}

TEST_F(WorkbookRun, WithoutANameThereIsNoWorkbook)
{
    ToResultsClosingTheTasks("");
    EXPECT_EQ(app->workbook, nullptr);
    EXPECT_FALSE(Button(L"PrintButton")->IsEnabled());
    EXPECT_FALSE(Button(L"SaveAsButton")->IsEnabled());
    Click(Button(L"CloseButton"));
    EXPECT_FALSE(fs::exists(resultsFolder)) << "not even the folder is made";
}

}
