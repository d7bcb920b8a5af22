// Separate programs on one results file: two saving at once keep every row of both, and a program killed
// in the middle of a save leaves the old file whole and a half-written temporary file that the next save
// clears.
#include "exercise/ReportWorkbook.h"
#include "exercise/RunRecord.h"
#include "exercise/SharedFile.h"
#include "support/WorkbookFiles.h"

#include <gmock/gmock.h>

#include <sys/wait.h>

#include <csignal>

namespace {

namespace fs = std::filesystem;

class WorkbookSharing : public WorkbookFolder {};

// Runs `body` in a child process and returns its wait status.
template <class Body>
pid_t Spawn(Body body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    return pid;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST_F(WorkbookSharing, TwoProgramsSavingAtOnceKeepEveryRow)
{
    constexpr int kRuns = 25;
    const std::wstring file = File(L"r.xls");
    // Even runs share one student's sheet, odd runs each program's own, which the first of them creates.
    auto sheetOf = [](int program, int run) {
        return run % 2 == 0 ? std::wstring(L"Ученик") : L"Ученик " + std::to_wstring(program);
    };
    auto caption = [](int program, int run) {
        return L"p" + std::to_wstring(program) + L" run " + std::to_wstring(run);
    };
    pid_t programs[2];
    for (int program = 0; program < 2; ++program) {
        programs[program] = Spawn([&, program] {
            int failures = 0;
            for (int run = 0; run < kRuns; ++run) {
                ReportWorkbook workbook(file, sheetOf(program, run));
                workbook.AddRow(caption(program, run), L"1", L"Number");
                failures += !workbook.Save(L"");
                workbook.AddRow(caption(program, run), L"2", L"Number");
                workbook.FinishRun();
                failures += !workbook.Save(L"");
            }
            return failures == 0 ? 0 : 1;
        });
        ASSERT_GT(programs[program], 0);
    }
    for (const pid_t pid : programs) {
        const int status = WaitFor(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    const std::vector<Sheet> sheets = Sheets(folder / "r.xls");
    std::vector<std::wstring> names;
    for (const Sheet& s : sheets)
        names.push_back(s.name);
    EXPECT_THAT(names, testing::UnorderedElementsAre(L"Ученик", L"Ученик 0", L"Ученик 1"));
    for (const Sheet& sheet : sheets) {
        SCOPED_TRACE(testing::PrintToString(sheet.name));
        // Each program's rows in its own order; the other's may come between them.
        int closing = 0;
        for (int program = 0; program < 2; ++program) {
            std::vector<std::wstring> mine, expected;
            for (const std::wstring& row : sheet.rows)
                if (row.starts_with(L"p" + std::to_wstring(program) + L" "))
                    mine.push_back(row);
            for (int run = 0; run < kRuns; ++run) {
                if (sheetOf(program, run) != sheet.name)
                    continue;
                expected.push_back(caption(program, run) + L"|1|Number");
                expected.push_back(caption(program, run) + L"|2|Number");
                ++closing;
            }
            EXPECT_EQ(mine, expected) << "program " << program;
        }
        // Each program saves each run twice, and each save is a run of its own.
        EXPECT_EQ(std::count(sheet.rows.begin(), sheet.rows.end(), L""), 2 * closing) << "one empty row per save";
    }
    EXPECT_THAT(Entries(), testing::ElementsAre("r.runs", "r.xls"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "r.runs"), fs::directory_iterator()), 4 * kRuns);
}

TEST_F(WorkbookSharing, AProgramKilledWhileSavingLeavesTheOldFileWhole)
{
    const std::wstring file = File(L"r.xls");
    {
        ReportWorkbook workbook(file, L"Мила");
        workbook.AddRow(L"a", L"1", L"Number");
        ASSERT_TRUE(workbook.Save(L""));
    }
    const std::string before = Bytes(folder / "r.xls");

    const pid_t pid = Spawn([&] {
        ReportWorkbook workbook(file, L"Мила");
        for (int i = 0; i < 400; ++i)
            workbook.AddRow(L"Время начала работы с упражнением", std::to_wstring(i), L"Number");
        SharedFile::afterPieceForTesting = [](std::size_t written, std::size_t total) {
            if (written >= total / 2)
                raise(SIGKILL);
            return true;
        };
        workbook.Save(L"");
        return 3;
    });
    ASSERT_GT(pid, 0);
    const int status = WaitFor(pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    EXPECT_EQ(Bytes(folder / "r.xls"), before);
    EXPECT_THAT(Entries(), testing::ElementsAre("r.runs", "r.xls"));
    std::vector<std::string> runs;
    for (const auto& entry : fs::directory_iterator(folder / "r.runs"))
        runs.push_back(entry.path().filename().string());
    std::sort(runs.begin(), runs.end());
    ASSERT_EQ(runs.size(), 2u) << testing::PrintToString(runs);
    ASSERT_TRUE(runs[0].starts_with(".") && runs[0].find(".run.tmp-") != std::string::npos) << runs[0];
    EXPECT_FALSE(RunRecord::FromFile(Bytes(folder / "r.runs" / runs[0]))) << "the temporary file is half written";

    // The next program saves at once and clears the dead one's left-over.
    testing::internal::CaptureStderr();
    ReportWorkbook workbook(file, L"Мила");
    workbook.AddRow(L"b", L"2", L"Number");
    EXPECT_TRUE(workbook.Save(L""));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("left behind by a save that was cut short"), std::string::npos) << messages;
    EXPECT_THAT(Sheets(folder / "r.xls")[0].rows, testing::ElementsAre(L"a|1|Number", L"", L"b|2|Number", L""));
}

}
