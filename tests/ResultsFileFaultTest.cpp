// The results file under a hostile file system: a folder that turns read-only, a disk that fills up, a
// program killed at random moments of many saves, and the exercise left while its save fails. The files on
// disk are always whole, the person is told what was not saved, and no earlier row is lost.
#include "exercise/ReportWorkbook.h"
#include "exercise/RunRecord.h"
#include "exercise/SharedFile.h"
#include "support/ExerciseProgram.h"
#include "support/WorkbookFiles.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <thread>
#include <utility>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

class ResultsFileFault : public WorkbookFolder {
protected:
    void TearDown() override
    {
        if (mounted)
            umount2(folder.c_str(), MNT_DETACH);
        else
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        WorkbookFolder::TearDown();
    }

    // Puts a fresh tmpfs with `options` over the test's folder, inside a mount namespace of this thread's
    // own so that nothing of it outlives the process; false where this process may not mount.
    bool MountScratch(const std::string& options)
    {
        static const bool ownNamespace = geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
                                         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        mounted = ownNamespace && mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        return mounted;
    }
    bool Remount(unsigned long flags, const std::string& options)
    {
        return mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | flags, options.c_str()) == 0;
    }

    // Makes the folder unwritable: a read-only mount as root (whom permission bits do not stop), else the
    // permission bits. Empty when done, else why it could not be.
    std::string MakeReadOnly()
    {
        if (mounted)
            return Remount(MS_RDONLY, "size=1m") ? ""
                                                 : std::string("remounting read-only failed: ") + std::strerror(errno);
        if (geteuid() == 0)
            return "running as root without a mount of its own, where permission bits do not stop writing";
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        return "";
    }
    void MakeWritable()
    {
        if (mounted)
            ASSERT_TRUE(Remount(0, "size=1m")) << std::strerror(errno);
        else
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    }

    // Saves with standard error captured; the messages.
    static std::string SaveTelling(ReportWorkbook& workbook, bool& saved)
    {
        testing::internal::CaptureStderr();
        saved = workbook.Save(L"");
        return testing::internal::GetCapturedStderr();
    }

    bool mounted = false;
};

TEST_F(ResultsFileFault, AFolderThatTurnsReadOnlyKeepsTheFileAndTheRowsUntilItIsWritableAgain)
{
    if (geteuid() == 0)
        MountScratch("size=1m");   // as root the read-only state comes from the mount
    {
        ReportWorkbook earlier(File(L"r.xls"), L"Мила");
        earlier.AddRow(L"a", L"1", L"Number");
        ASSERT_TRUE(earlier.Save(L""));
    }
    const std::string before = Bytes(folder / "r.xls");
    ReportWorkbook workbook(File(L"r.xls"), L"Мила");
    workbook.AddRow(L"b", L"2", L"Number");

    if (const std::string why = MakeReadOnly(); !why.empty())
        GTEST_SKIP() << why;
    bool saved = true;
    const std::string messages = SaveTelling(workbook, saved);
    EXPECT_FALSE(saved);
    EXPECT_THAT(messages, HasSubstr("the workbook is not saved")) << "the person is told";
    EXPECT_EQ(Bytes(folder / "r.xls"), before);

    // Opening while the folder is read-only still shows the earlier rows.
    testing::internal::CaptureStderr();
    const ReportWorkbook reader(File(L"r.xls"), L"Мила");
    testing::internal::GetCapturedStderr();
    EXPECT_THAT(WorkbookFolder::Read(reader.Sheet()).rows, testing::ElementsAre(L"a|1|Number", L""));

    MakeWritable();
    ASSERT_TRUE(workbook.Save(L""));
    EXPECT_THAT(Sheets(folder / "r.xls")[0].rows, testing::ElementsAre(L"a|1|Number", L"", L"b|2|Number", L""));
    EXPECT_THAT(Entries(), testing::ElementsAre("r.runs", "r.xls"));
}

TEST_F(ResultsFileFault, AFullDiskKeepsTheOldFileAndNothingHalfWrittenAndTheRowsForLater)
{
    if (!MountScratch("size=64k"))
        GTEST_SKIP() << "no tmpfs of its own can be mounted here; the injected write failure of the workbook's "
                        "own test stands for a full disk";
    {
        ReportWorkbook earlier(File(L"r.xls"), L"Мила");
        earlier.AddRow(L"a", L"1", L"Number");
        ASSERT_TRUE(earlier.Save(L""));
    }
    const std::string before = Bytes(folder / "r.xls");
    ReportWorkbook workbook(File(L"r.xls"), L"Мила");
    // Far more than the 64 KiB the disk has room for.
    for (int i = 0; i < 2000; ++i)
        workbook.AddRow(L"Время начала работы с упражнением", std::to_wstring(i), L"Number");

    bool saved = true;
    const std::string messages = SaveTelling(workbook, saved);
    EXPECT_FALSE(saved);
    EXPECT_THAT(messages, HasSubstr("the workbook is not saved"));
    EXPECT_THAT(messages, HasSubstr(std::strerror(ENOSPC)));
    EXPECT_EQ(Bytes(folder / "r.xls"), before);
    EXPECT_THAT(Entries(), testing::ElementsAre("r.runs", "r.xls")) << "no temporary file or lock is left behind";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "r.runs"), fs::directory_iterator()), 1)
        << "nothing but the earlier run";

    // Room again: the next save brings every row.
    ASSERT_TRUE(Remount(0, "size=4m")) << std::strerror(errno);
    ASSERT_TRUE(workbook.Save(L""));
    const std::vector<Sheet> sheets = Sheets(folder / "r.xls");
    ASSERT_EQ(sheets.size(), 1u);
    ASSERT_EQ(sheets[0].rows.size(), 2003u);
    EXPECT_EQ(sheets[0].rows.front(), L"a|1|Number");
    EXPECT_EQ(sheets[0].rows[2001], L"Время начала работы с упражнением|1999|Number");
}

TEST_F(ResultsFileFault, ProgramsKilledAtRandomMomentsOfManySavesNeverLeaveLessThanAWholeWorkbook)
{
    const std::wstring file = File(L"r.xls");
    std::mt19937 random(20261231);
    std::uniform_int_distribution<int> delayUs(0, 250000);
    int confirmed = 0;   // rows in run files, where the next child's numbers start
    int heard = 0;       // rows whose save a child reported done
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const int first = confirmed;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeEnds[0]);
            // The left-overs of the child killed before are cleared with a note that would only clutter.
            if (!std::freopen("/dev/null", "w", stderr))
                _exit(5);
            // Each save adds the next row number; a save the parent hears of is on disk.
            ReportWorkbook workbook(file, L"Мила");
            for (int row = first;; ++row) {
                workbook.AddRow(L"row", std::to_wstring(row), L"Number");
                if (!workbook.Save(L""))
                    _exit(3);
                if (write(pipeEnds[1], &row, sizeof row) != sizeof row)
                    _exit(4);
            }
        }
        close(pipeEnds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
        // Rows whose save the child reported done: in a run file and compiled into the workbook.
        int row = 0;
        while (read(pipeEnds[0], &row, sizeof row) == sizeof row)
            heard = row + 1;
        close(pipeEnds[0]);

        // A killed save leaves its temporary file; the next save clears it, so at most the last one stays.
        const std::vector<std::string> entries = Entries();
        EXPECT_LE(std::count_if(entries.begin(), entries.end(),
                                [](const std::string& name) { return name.starts_with(".r.xls.tmp-"); }),
                  1);
        // Every run file is whole; a run may have reached its file unheard, and its compile then comes with
        // the next save.
        int runFiles = 0;
        std::error_code none;
        for (const auto& entry : fs::directory_iterator(folder / "r.runs", none)) {
            if (entry.path().extension() != ".run")
                continue;
            ++runFiles;
            EXPECT_TRUE(RunRecord::FromFile(Bytes(entry.path()))) << entry.path();
        }
        ASSERT_GE(runFiles, std::max(first, heard));
        ASSERT_LE(runFiles, std::max(first, heard) + 1);
        if (!fs::exists(folder / "r.xls")) {
            ASSERT_EQ(heard, 0) << "saves were reported, yet no file";
            confirmed = runFiles;
            continue;
        }
        // The workbook: whole, holding every confirmed row in order, and nothing that is not in a run file.
        const std::vector<Sheet> sheets = Sheets(folder / "r.xls");
        ASSERT_EQ(sheets.size(), 1u);
        // Each save is a run of its own, closed by its empty row.
        std::vector<std::wstring> rows;
        for (const std::wstring& row : sheets[0].rows)
            if (!row.empty())
                rows.push_back(row);
        ASSERT_GE(rows.size(), static_cast<std::size_t>(heard));
        ASSERT_LE(rows.size(), static_cast<std::size_t>(runFiles));
        for (std::size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(rows[i], L"row|" + std::to_wstring(i) + L"|Number");
        confirmed = runFiles;
    }
    EXPECT_GT(confirmed, 15) << "the kills came too early to test anything";
}

class ResultsFileFaultRun : public ExerciseProgram {};

TEST_F(ResultsFileFaultRun, LeavingWhileTheSaveFailsSaysSoKeepsTheRunAndEndsWhenTheMessageIsRead)
{
    const fs::path file = resultsFolder / "03862 Упражнение «Дорвелин».xls";
    fs::create_directories(resultsFolder);
    std::wstring widePath;
    for (const char32_t c : platform::DecodeUtf8(file.string()))
        widePath.push_back(static_cast<wchar_t>(c));
    {
        ReportWorkbook earlier(widePath, L"Мила");
        earlier.AddRow(L"a", L"1", L"Number");
        ASSERT_TRUE(earlier.Save(L""));
    }
    const std::vector<WorkbookFolder::Sheet> before = WorkbookFolder::Sheets(file);

    // The disk fails by the time the run ends: the save as the results show goes to the own folder.
    SharedFile::afterPieceForTesting = [failed = false](std::size_t, std::size_t) mutable {
        // Only the shared file's save fails; the one into the own folder after it works.
        return std::exchange(failed, true);
    };
    testing::internal::CaptureStderr();
    ToResultsClosingTheTasks("Мила");
    EXPECT_NE(Text(L"ошибка чтения или записи на диске."), nullptr) << "told as the results show";
    ASSERT_NE(ResultsButton(L"CloseButton"), nullptr);
    const POINT close = Centre(ResultsButton(L"CloseButton"));
    Move(close);
    // The click's own passes are watched for the end of the loop.
    platform::headless::PushMouseClick(kLeftButton, close.x, close.y);
    bool loopEnded = false;
    for (int i = 0; i < 5 && !loopEnded; ++i)
        loopEnded = !Pass();
    const std::string messages = testing::internal::GetCapturedStderr();
    SharedFile::afterPieceForTesting = nullptr;
    EXPECT_THAT(messages, HasSubstr("the workbook is not saved"));
    ASSERT_FALSE(loopEnded) << "the program waits until the message has been read";
    ASSERT_NE(Text(L"ошибка чтения или записи на диске."), nullptr) << "the person is told on screen";
    EXPECT_NE(Text(L"Результаты этого ученика сохранены в личной папке:"), nullptr);
    for (const bool down : {true, false}) {
        platform::headless::PushKey(VK_RETURN, down);
        for (int i = 0; i < 3 && !loopEnded; ++i)
            loopEnded = !Pass();
    }
    EXPECT_TRUE(loopEnded) << "the program ends once the message is closed";
    const std::vector<WorkbookFolder::Sheet> after = WorkbookFolder::Sheets(file);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].rows, before[0].rows);
    const std::vector<WorkbookFolder::Sheet> kept = WorkbookFolder::Sheets(ownFolder / "ZELV" / file.filename());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].rows.size(), 6u) << "three start times, the two figures and the closing row";
}

}
