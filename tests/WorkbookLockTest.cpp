// The claim on a shared workbook: a paused holder keeps it however long it sleeps and nobody saves over
// it, a holder that is gone costs no wait, a claim taken over is never reported as saved, and a killed
// save's temporary file is cleared away by the next one while a live one's stays.
#include "exercise/AtomicFile.h"
#include "exercise/ReportWorkbook.h"
#include "exercise/WorkbookLock.h"
#include "support/WorkbookFiles.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <tuple>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::ElementsAre;
using testing::HasSubstr;

class WorkbookLockTest : public WorkbookFolder {
protected:
    void SetUp() override
    {
        WorkbookFolder::SetUp();
        saved = {WorkbookLock::giveUpAfter, WorkbookLock::staleAfter, WorkbookLock::refreshEvery};
    }
    void TearDown() override
    {
        AtomicFile::afterPieceForTesting = nullptr;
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
        const pid_t pid = fork();
        if (pid == 0) {
            ReportWorkbook workbook(file, L"Мила");
            for (int i = 0; i < 300; ++i)
                workbook.AddRow(caption, std::to_wstring(i), L"Number");
            AtomicFile::afterPieceForTesting = [stopped = false](std::size_t written, std::size_t total) mutable {
                if (!stopped && written >= total / 2) {
                    stopped = true;
                    raise(SIGSTOP);
                }
                return true;
            };
            _exit(workbook.Save(L"") ? 0 : 1);
        }
        children.push_back(pid);
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, WUNTRACED), pid);
        EXPECT_TRUE(WIFSTOPPED(status)) << "status " << status;
        return pid;
    }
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

TEST_F(WorkbookLockTest, APausedHolderKeepsTheFileAndTheSecondSaverNeitherBreaksInNorClaimsSuccess)
{
    const std::wstring file = File(L"r.xls");
    // Every timeout is far shorter than the pause.
    WorkbookLock::giveUpAfter = std::chrono::milliseconds(800);
    WorkbookLock::staleAfter = std::chrono::milliseconds(200);
    WorkbookLock::refreshEvery = std::chrono::milliseconds(50);
    ReportWorkbook second(file, L"Мила");
    second.AddRow(L"second", L"1", L"Number");

    const pid_t first = SaverStoppedMidWrite(file, L"first");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    EXPECT_FALSE(second.Save(L"")) << "the paused holder's claim is not broken";
    const auto waited = Clock::now() - start;
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(second.LastFailureCause(), EBUSY);
    EXPECT_GE(waited, std::chrono::milliseconds(800));
    EXPECT_THAT(messages, HasSubstr("gave up waiting"));
    EXPECT_THAT(messages, testing::Not(HasSubstr("breaking")));
    EXPECT_FALSE(fs::exists(folder / "r.xls")) << "nothing was written over the holder's save";

    // The holder wakes up and finishes its save as if nothing happened; the second one's rows follow.
    const int status = Finish(first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(second.HasUnsavedRows());
    ASSERT_TRUE(second.Save(L""));
    const std::vector<Sheet> sheets = Sheets(folder / "r.xls");
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 301u);
    EXPECT_EQ(sheets[0].rows.front(), L"first|0|Number");
    EXPECT_EQ(sheets[0].rows.back(), L"second|1|Number");
    EXPECT_THAT(Entries(), ElementsAre("r.xls"));
}

TEST_F(WorkbookLockTest, AHolderThatIsGoneCostsNoWaitAndItsHalfWrittenFileIsCleared)
{
    const std::wstring file = File(L"r.xls");
    {
        ReportWorkbook earlier(file, L"Мила");
        earlier.AddRow(L"a", L"1", L"Number");
        ASSERT_TRUE(earlier.Save(L""));
    }
    // A stale lock may only be judged by its holder being gone, never by waiting it out.
    WorkbookLock::staleAfter = std::chrono::seconds(60);
    WorkbookLock::giveUpAfter = std::chrono::seconds(60);
    const pid_t first = SaverStoppedMidWrite(file, L"first");
    kill(first, SIGKILL);
    Finish(first);
    const std::vector<std::string> left = Entries();
    ASSERT_EQ(left.size(), 3u) << testing::PrintToString(left);
    EXPECT_EQ(left[1], "r.xls.lock");
    EXPECT_TRUE(left[2].starts_with("r.xls.tmp-" + std::to_string(first) + "@")) << left[2];
    // The dead holder's identity is still in the lock file, which no program removed.
    std::ifstream lockFile(folder / "r.xls.lock");
    std::string content;
    std::getline(lockFile, content);
    EXPECT_THAT(content, HasSubstr(std::to_string(first) + "@"));

    ReportWorkbook next(file, L"Мила");
    next.AddRow(L"b", L"2", L"Number");
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    EXPECT_TRUE(next.Save(L""));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_THAT(messages, HasSubstr("removed, left behind by a save that was cut short"));
    EXPECT_THAT(Sheets(folder / "r.xls")[0].rows, ElementsAre(L"a|1|Number", L"b|2|Number"));
    EXPECT_THAT(Entries(), ElementsAre("r.xls"));
}

TEST_F(WorkbookLockTest, OnlyTheTemporaryFilesOfSaversThatAreGoneAreRemoved)
{
    const std::wstring file = File(L"r.xls");
    WorkbookLock::giveUpAfter = std::chrono::milliseconds(300);
    const std::string host = WorkbookLock::ProcessIdentity().substr(WorkbookLock::ProcessIdentity().find('@'));
    // A process number that is certainly gone: a child that has been waited for.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string live = "r.xls.tmp-" + std::to_string(getpid()) + host + "-aaaaaa";
    const std::string dead = "r.xls.tmp-" + std::to_string(gone) + host + "-bbbbbb";
    const std::string foreign = "r.xls.tmp-1@another-machine-cccccc";
    const std::string otherFile = "s.xls.tmp-" + std::to_string(gone) + host + "-dddddd";
    // A saver at work (paused while writing) holds its temporary file.
    const pid_t paused = SaverStoppedMidWrite(File(L"s.xls"), L"p");
    std::string pausedTemporary;
    for (const std::string& name : Entries())
        if (name.starts_with("s.xls.tmp-" + std::to_string(paused)))
            pausedTemporary = name;
    ASSERT_FALSE(pausedTemporary.empty()) << testing::PrintToString(Entries());
    for (const std::string& name : {live, dead, foreign, otherFile})
        Write(folder / name, "<Workbook");

    testing::internal::CaptureStderr();
    ReportWorkbook workbook(file, L"Мила");
    workbook.AddRow(L"a", L"1", L"Number");
    EXPECT_TRUE(workbook.Save(L""));
    ReportWorkbook other(File(L"s.xls"), L"Мила");
    other.AddRow(L"b", L"1", L"Number");
    EXPECT_FALSE(other.Save(L"")) << "s.xls is held by the paused saver";
    testing::internal::GetCapturedStderr();

    const std::vector<std::string> entries = Entries();
    auto has = [&](const std::string& name) { return std::find(entries.begin(), entries.end(), name) != entries.end(); };
    EXPECT_TRUE(has(live)) << "its writer is this very process";
    EXPECT_FALSE(has(dead));
    EXPECT_TRUE(has(foreign)) << "another machine's writer can't be asked, and the file is new";
    EXPECT_TRUE(has(otherFile)) << "s.xls's left-overs are cleared only under s.xls's own lock";
    EXPECT_TRUE(has(pausedTemporary));
    EXPECT_EQ(Finish(paused), 0);
}

TEST_F(WorkbookLockTest, AClaimTakenOverIsNeitherReportedAsSavedNorRemovedByTheLoser)
{
    const std::wstring file = File(L"r.xls");
    WorkbookLock::refreshEvery = std::chrono::milliseconds(20);
    {
        const WorkbookLock lock(folder / "r.xls");
        ASSERT_TRUE(lock.Held());
        std::string first;
        std::getline(std::ifstream(folder / "r.xls.lock") >> std::ws, first);
        EXPECT_THAT(first, HasSubstr(WorkbookLock::ProcessIdentity()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::string later;
        std::getline(std::ifstream(folder / "r.xls.lock") >> std::ws, later);
        EXPECT_NE(later, first) << "the holder refreshes its lock file while it holds it";
        EXPECT_TRUE(lock.StillHeld());
    }
    EXPECT_FALSE(fs::exists(folder / "r.xls.lock")) << "the holder removes its own lock";

    // On a share that takes no locks a second machine may break the claim of a holder that seemed gone.
    const std::string intruder = "dorvelin-lock 7@another-machine 0123abcd 0\n";
    WorkbookLock::refreshEvery = std::chrono::seconds(10);
    ReportWorkbook workbook(file, L"Мила");
    workbook.AddRow(L"a", L"1", L"Number");
    AtomicFile::afterPieceForTesting = [&](std::size_t, std::size_t) {
        const int fd = open((folder / "r.xls.lock").c_str(), O_WRONLY | O_TRUNC);
        EXPECT_EQ(write(fd, intruder.data(), intruder.size()), static_cast<ssize_t>(intruder.size()));
        close(fd);
        return true;
    };
    testing::internal::CaptureStderr();
    EXPECT_FALSE(workbook.Save(L""));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(workbook.LastFailureCause(), ENOLCK);
    EXPECT_THAT(messages, HasSubstr("taken over"));
    EXPECT_FALSE(fs::exists(folder / "r.xls"));
    EXPECT_EQ(Bytes(folder / "r.xls.lock"), intruder) << "the other holder's lock stays";
    EXPECT_THAT(Entries(), ElementsAre("r.xls.lock"));
}

}
