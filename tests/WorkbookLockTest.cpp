// Savers of one workbook without any claim between them: a paused saver holds nobody up and its run joins
// when it wakes, a killed save's temporary file is cleared away by the next save while a live one's stays;
// and the lock file's own protocol, which names a holder and keeps its claim fresh.
#include "exercise/WorkbookLock.h"
#include "exercise/ReportWorkbook.h"
#include "exercise/SharedFile.h"
#include "support/WorkbookFiles.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::ElementsAre;
using testing::HasSubstr;

// Real child processes play the competing savers: each one stops itself in the middle of a write,
// and the test then saves beside it, wakes it or kills it. The fixture keeps the list of children
// not yet reaped and puts back the static settings of WorkbookLock and SharedFile, which would
// otherwise leak into later tests.
class WorkbookLockTest : public WorkbookFolder {
protected:
    void SetUp() override
    {
        WorkbookFolder::SetUp();
        saved = {WorkbookLock::giveUpAfter, WorkbookLock::staleAfter, WorkbookLock::refreshEvery};
    }
    // Children still listed are ended before the base class tears down, so none is running by
    // then. SIGKILL ends even a stopped process, and waitpid reaps it so that no zombie stays
    // behind.
    void TearDown() override
    {
        SharedFile::afterPieceForTesting = nullptr;
        std::tie(WorkbookLock::giveUpAfter, WorkbookLock::staleAfter, WorkbookLock::refreshEvery) = saved;
        for (const pid_t pid : children) {
            kill(pid, SIGKILL);
            kill(pid, SIGCONT);
            waitpid(pid, nullptr, 0);
        }
        WorkbookFolder::TearDown();
    }

    // A saver in a process of its own that stops itself half way through writing its rows; returns once
    // it has stopped.
    pid_t SaverStoppedMidWrite(const std::wstring& file, const std::wstring& caption)
    {
        // The child works on its own copy of memory, so the hook it installs below never reaches
        // the parent's saves.
        const pid_t pid = fork();
        if (pid == 0) {
            ReportWorkbook workbook(file, L"Мила");
            for (int i = 0; i < 300; ++i)
                workbook.AddRow(caption, std::to_wstring(i), L"Number");
            // Stops at the first piece that brings the count to half: with a total of 1000, a call
            // at 400 passes and one at 500 stops. The flag lives in the mutable lambda, so after
            // SIGCONT the later pieces go through without a second stop.
            SharedFile::afterPieceForTesting = [stopped = false](std::size_t written, std::size_t total) mutable {
                if (!stopped && written >= total / 2) {
                    stopped = true;
                    raise(SIGSTOP);
                }
                return true;
            };
            // _exit skips the exit handlers and stream buffers copied from the test runner; the
            // exit code carries the result of Save to the parent.
            _exit(workbook.Save(L"") ? 0 : 1);
        }
        // Listed before the checks, so TearDown cleans up even if the child never stopped as
        // expected.
        children.push_back(pid);
        int status = 0;
        // WUNTRACED makes waitpid return on a stop as well as on an exit; without it this would
        // block for as long as the child stays stopped.
        EXPECT_EQ(waitpid(pid, &status, WUNTRACED), pid);
        EXPECT_TRUE(WIFSTOPPED(status)) << "status " << status;
        return pid;
    }
    // Wakes the child, waits for its end and returns the raw wait status, which is 0 only for an
    // exit with code 0. The pid leaves the list because a reaped number may be reused, and
    // TearDown would then kill a stranger.
    int Finish(pid_t pid)
    {
        kill(pid, SIGCONT);
        int status = 0;
        waitpid(pid, &status, 0);
        children.erase(std::remove(children.begin(), children.end(), pid), children.end());
        return status;
    }

    std::tuple<std::chrono::milliseconds, std::chrono::milliseconds, std::chrono::milliseconds> saved;
    std::vector<pid_t> children;
};

TEST_F(WorkbookLockTest, APausedSaverHoldsNobodyUpAndItsRunJoinsWhenItWakes)
{
    const std::wstring file = File(L"r.xls");
    ReportWorkbook second(file, L"Мила");
    second.AddRow(L"second", L"1", L"Number");

    const pid_t first = SaverStoppedMidWrite(file, L"first");
    const auto start = Clock::now();
    EXPECT_TRUE(second.Save(L"")) << "no claim to wait for";
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    // One data row and the blank row that closes the run; nothing of the paused run shows yet.
    ASSERT_EQ(Sheets(folder / "r.xls")[0].rows.size(), 2u);

    // The paused saver wakes up and finishes its save as if nothing happened: both runs are in.
    const int status = Finish(first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    const std::vector<Sheet> sheets = Sheets(folder / "r.xls");
    ASSERT_EQ(sheets.size(), 1u);
    // 300 rows and a blank, then 1 row and a blank, make 303. Indices 0 to 299 are the first run
    // and 300 is its blank, so the second run's row is at 301.
    ASSERT_EQ(sheets[0].rows.size(), 303u);
    // Begun in the same second, the runs are in the order they were saved: the paused one first.
    EXPECT_EQ(sheets[0].rows.front(), L"first|0|Number");
    EXPECT_EQ(sheets[0].rows[301], L"second|1|Number");
    EXPECT_THAT(Entries(), ElementsAre("r.runs", "r.xls"));
}

TEST_F(WorkbookLockTest, ASaverThatIsGoneCostsNoWaitAndItsHalfWrittenFileIsCleared)
{
    const std::wstring file = File(L"r.xls");
    {
        ReportWorkbook earlier(file, L"Мила");
        earlier.AddRow(L"a", L"1", L"Number");
        ASSERT_TRUE(earlier.Save(L""));
    }
    const pid_t first = SaverStoppedMidWrite(file, L"first");
    kill(first, SIGKILL);
    // Here SIGCONT changes nothing, but the reaping matters: until it is waited for, a killed
    // child still occupies its process number.
    Finish(first);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder / "r.runs"))
        left.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting puts a name with a leading dot ahead of letters and
    // digits, so the temporary file is left[0].
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left.size(), 2u) << testing::PrintToString(left);
    EXPECT_TRUE(left[0].starts_with(".")) << "the killed saver's half-written run is a temporary file";
    EXPECT_THAT(left[0], HasSubstr(".tmp-" + std::to_string(first) + "@"));

    ReportWorkbook next(file, L"Мила");
    next.AddRow(L"b", L"2", L"Number");
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    EXPECT_TRUE(next.Save(L""));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_THAT(messages, HasSubstr("removed, left behind by a save that was cut short"));
    // The earlier and the new run each end in a blank row, and no row of the killed saver gets in.
    EXPECT_THAT(Sheets(folder / "r.xls")[0].rows, ElementsAre(L"a|1|Number", L"", L"b|2|Number", L""));
    EXPECT_THAT(Entries(), ElementsAre("r.runs", "r.xls"));
    // The two files are the runs of the two completed saves; the half-written one no longer
    // counts.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "r.runs"), fs::directory_iterator()), 2);
}

TEST_F(WorkbookLockTest, OnlyTheTemporaryFilesOfSaversThatAreGoneAreRemoved)
{
    const std::wstring file = File(L"r.xls");
    // Keeps the identity from the @ onward: 4711@lab would give @lab. Put after another pid, it
    // names a different process on this same machine.
    const std::string host = WorkbookLock::ProcessIdentity().substr(WorkbookLock::ProcessIdentity().find('@'));
    // A process number that is certainly gone: a child that has been waited for.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string live = ".r.xls.tmp-" + std::to_string(getpid()) + host + "-aaaaaa";
    const std::string dead = ".r.xls.tmp-" + std::to_string(gone) + host + "-bbbbbb";
    const std::string foreign = ".r.xls.tmp-1@another-machine-cccccc";
    // A saver at work (paused while writing its run).
    const pid_t paused = SaverStoppedMidWrite(file, L"p");
    std::string pausedTemporary;
    // The paused saver's temporary file lies in r.runs, while the three made up below lie beside
    // the workbook, so both places are covered.
    for (const auto& entry : fs::directory_iterator(folder / "r.runs"))
        if (entry.path().filename().string().find(".tmp-" + std::to_string(paused) + "@") != std::string::npos)
            pausedTemporary = entry.path().filename().string();
    ASSERT_FALSE(pausedTemporary.empty());
    for (const std::string& name : {live, dead, foreign})
        Write(folder / name, "<Workbook");

    testing::internal::CaptureStderr();
    ReportWorkbook workbook(file, L"Мила");
    workbook.AddRow(L"a", L"1", L"Number");
    EXPECT_TRUE(workbook.Save(L""));
    testing::internal::GetCapturedStderr();

    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path().filename().string());
    auto has = [&](const std::string& name) {
        return std::find(entries.begin(), entries.end(), name) != entries.end();
    };
    EXPECT_TRUE(has(live)) << "its writer is this very process";
    EXPECT_FALSE(has(dead));
    EXPECT_TRUE(has(foreign)) << "another machine's writer can't be asked, and the file is new";
    EXPECT_TRUE(fs::exists(folder / "r.runs" / pausedTemporary));
    // The file left in place was still needed: once woken, the saver completes its save with exit
    // code 0.
    EXPECT_EQ(Finish(paused), 0);
}

TEST_F(WorkbookLockTest, AHolderRefreshesItsClaimAndRemovesItsOwnLock)
{
    const std::wstring file = File(L"r.xls");
    // Set before the lock is taken; the 200 ms sleep below then spans about ten refresh periods.
    WorkbookLock::refreshEvery = std::chrono::milliseconds(20);
    {
        const WorkbookLock lock(folder / "r.xls");
        ASSERT_TRUE(lock.Held());
        std::string first;
        // The file is opened afresh for each reading, so the second one sees what is on disk by
        // then and not an old buffer.
        std::getline(std::ifstream(folder / "r.xls.lock") >> std::ws, first);
        EXPECT_THAT(first, HasSubstr(WorkbookLock::ProcessIdentity()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::string later;
        std::getline(std::ifstream(folder / "r.xls.lock") >> std::ws, later);
        EXPECT_NE(later, first) << "the holder refreshes its lock file while it holds it";
        EXPECT_TRUE(lock.StillHeld());
    }
    EXPECT_FALSE(fs::exists(folder / "r.xls.lock")) << "the holder removes its own lock";
}

}
