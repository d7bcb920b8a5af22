// The exercise saving its results where the shared folder can't take them: each failure is said on screen
// in Russian, the run is kept in the user's own folder, and a program stopped in the middle of its own save
// holds nobody up.
#include "exercise/ClassWorkbook.h"
#include "exercise/ReportWorkbook.h"
#include "exercise/RunRecord.h"
#include "exercise/SharedFile.h"
#include "platform/resources/EmbeddedResources.h"
#include "support/ExercisePlay.h"
#include "support/RecordedLog.h"
#include "support/WorkbookFiles.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <utility>

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

const fs::path kFileName = "03862 Упражнение «Дорвелин».xls";

std::wstring Wide(const std::string& utf8)
{
    std::wstring wide;
    for (const char32_t c : platform::DecodeUtf8(utf8))
        wide.push_back(static_cast<wchar_t>(c));
    return wide;
}

class ResultsSaving : public ExercisePlay {
protected:
    void TearDown() override
    {
        SharedFile::afterPieceForTesting = nullptr;
        if (holder > 0) {
            kill(holder, SIGKILL);
            kill(holder, SIGCONT);
            waitpid(holder, nullptr, 0);
        }
        if (mounted)
            umount2(resultsFolder.c_str(), MNT_DETACH);
        ExercisePlay::TearDown();
    }

    // Every text on screen, one a line.
    std::wstring Shown()
    {
        std::wstring all;
        Walk(window, [&](IMControl* c) {
            if (auto* t = dynamic_cast<IMStaticPictureBase<IMTextView>*>(c); t && !Hidden(c))
                all += t->GetText() + L"\n";
        });
        return all;
    }

    // Clicks the results screen's close button; true once the program has ended.
    bool ClickClose()
    {
        const POINT close = Centre(ResultsButton(L"CloseButton"));
        Move(close);
        platform::headless::PushMouseClick(kLeftButton, close.x, close.y);
        for (int i = 0; i < 5; ++i)
            if (!Pass())
                return true;
        return false;
    }
    // Presses Enter, watching the key's own passes for the end of the loop.
    bool PressEnterAndEnd()
    {
        bool ended = false;
        for (const bool down : {true, false}) {
            platform::headless::PushKey(VK_RETURN, down);
            for (int i = 0; i < 3 && !ended; ++i)
                ended = !Pass();
        }
        return ended;
    }

    // A tmpfs of the test's own over the results folder, in a mount namespace of this process; false where
    // this process may not mount.
    bool MountScratch(const std::string& options)
    {
        static const bool ownNamespace = geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
                                         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        fs::create_directories(resultsFolder);
        mounted = ownNamespace && mount("tmpfs", resultsFolder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        return mounted;
    }

    fs::path Shared() const { return resultsFolder / kFileName; }
    fs::path Own() const { return ownFolder / "ZELV" / kFileName; }

    pid_t holder = -1;
    bool mounted = false;
};

struct Fault {
    const char* name;
    // Makes the shared workbook unwritable once the run is on the results screen; empty, or why it can't.
    std::function<std::string(ResultsSaving&, const fs::path& folder)> make;
    // What the screen says of it (any one of them).
    std::vector<std::wstring> reasons;
    // The system's own word for it in the log (any one of them).
    std::vector<std::string> causes;
};

class ResultsSavingFaults : public ResultsSaving, public testing::WithParamInterface<int> {
public:
    static const std::vector<Fault>& Faults();
};

const std::vector<Fault>& ResultsSavingFaults::Faults()
{
    static const std::vector<Fault> faults{
        {"AnIOError",
         [](ResultsSaving&, const fs::path&) {
             SharedFile::afterPieceForTesting = [failed = false](std::size_t, std::size_t) mutable {
                 // Only the shared file's save fails; the one into the own folder after it works.
                 return std::exchange(failed, true);
             };
             return std::string();
         },
         {L"ошибка чтения или записи на диске."},
         {"(Input/output error)"}},
        {"AReadOnlyFolder",
         [](ResultsSaving& test, const fs::path& folder) {
             if (geteuid() != 0) {
                 fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                                 fs::perm_options::remove);
                 return std::string();
             }
             auto* self = static_cast<ResultsSavingFaults*>(&test);
             if (!self->MountScratch("size=1m"))
                 return std::string("as root only a read-only mount stops writing, and none can be made here");
             return mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") == 0
                        ? std::string()
                        : std::string("remounting read-only failed: ") + std::strerror(errno);
         },
         {L"папка доступна только для чтения.", L"нет прав на запись в файл или папку."},
         {"(Read-only file system)", "(Permission denied)"}},
        {"AFullDisk",
         [](ResultsSaving& test, const fs::path& folder) {
             auto* self = static_cast<ResultsSavingFaults*>(&test);
             if (!self->MountScratch("size=64k"))
                 return std::string("no tmpfs of its own can be mounted here");
             std::ofstream filler(folder / "filler", std::ios::binary);
             const std::string block(4096, 'x');
             for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i)
                 filler.flush();
             return std::string();
         },
         {L"на диске нет места."},
         {"(No space left on device)"}},
    };
    return faults;
}

TEST_P(ResultsSavingFaults, TheRunGoesToTheOwnFolderAndTheScreenSaysWhyAndWhere)
{
    const Fault& fault = Faults()[static_cast<std::size_t>(GetParam())];
    // The fault is there from the start; the start reads the workbook with it as well.
    if (const std::string why = fault.make(*this, resultsFolder); !why.empty())
        GTEST_SKIP() << why;
    const RecordedLog log;
    testing::internal::CaptureStderr();
    ToResultsClosingTheTasks("Мила");
    // The run is saved as the results show, so the failure is told there, over the results screen.
    const std::wstring shown = Shown();
    EXPECT_NE(shown.find(L"ЗАДАНИЕ ВЫПОЛНЕНО"), std::wstring::npos);
    // Leaving while the notice is unread waits for it.
    const bool ended = ClickClose();
    const std::string messages = testing::internal::GetCapturedStderr();
    SharedFile::afterPieceForTesting = nullptr;
    ASSERT_FALSE(ended) << messages;
    EXPECT_NE(Text(L"Результаты этого ученика сохранены в личной папке:"), nullptr) << "still told";
    bool reasonShown = false;
    for (const std::wstring& reason : fault.reasons)
        reasonShown = reasonShown || shown.find(reason) != std::wstring::npos;
    EXPECT_TRUE(reasonShown) << platform::WideToUtf8(shown);
    EXPECT_NE(shown.find(L"Не удалось записать результаты в файл\n«" + Wide(Shared().string()) + L"»:"),
              std::wstring::npos)
        << platform::WideToUtf8(shown);
    EXPECT_NE(shown.find(L"Результаты этого ученика сохранены в личной папке:\n«" + Wide(Own().string()) + L"»"),
              std::wstring::npos)
        << platform::WideToUtf8(shown);
    EXPECT_TRUE(PressEnterAndEnd());
    // The administrator finds the same in the system log: one line, where it failed, why in the teacher's and
    // the system's words, and where the run went instead.
    ASSERT_EQ(log.Events().size(), 1u);
    const std::string& line = log.Events()[0].line;
    EXPECT_EQ(log.Events()[0].severity, platform::SystemLog::Severity::Error);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_THAT(line, HasSubstr("Результаты не записаны в «" + Shared().string() + "»: "));
    EXPECT_THAT(line, HasSubstr("; сохранены вместо этого в личной папке «" + Own().string() + "»"));
    bool causeLogged = false;
    for (std::size_t i = 0; i < fault.causes.size(); ++i) {
        std::string reason = platform::WideToUtf8(fault.reasons[i]);
        reason.pop_back();
        const std::string& cause = fault.causes[i];
        causeLogged =
            causeLogged || (line.find("»: " + reason + ";") != std::string::npos && line.size() > cause.size() &&
                            line.compare(line.size() - cause.size(), cause.size(), cause) == 0);
    }
    EXPECT_TRUE(causeLogged) << line;

    const std::vector<WorkbookFolder::Sheet> kept = WorkbookFolder::Sheets(Own());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, L"Мила");
    EXPECT_EQ(kept[0].rows.size(), 6u);
    EXPECT_FALSE(fs::exists(resultsFolder / (kFileName.string() + ".lock"))) << "no lock is left behind";
    if (geteuid() != 0)
        fs::permissions(resultsFolder, fs::perms::owner_all, fs::perm_options::add);
}

INSTANTIATE_TEST_SUITE_P(, ResultsSavingFaults, testing::Range(0, 3), [](const testing::TestParamInfo<int>& info) {
    return std::string(ResultsSavingFaults::Faults()[static_cast<std::size_t>(info.param)].name);
});

TEST_F(ResultsSaving, AFolderAtTheWorkbooksNameKeepsTheRunAmongTheRunsAndTheScreenSaysTheFileIsNotUpdated)
{
    fs::create_directories(Shared() / "inside");
    ToResultsClosingTheTasks("Мила");
    const std::wstring shown = Shown();
    EXPECT_NE(shown.find(L"Результаты сохранены в общей папке, но файл\n«" + Wide(Shared().string()) +
                         L"»\nне обновлён: на месте файла находится папка."),
              std::wstring::npos)
        << platform::WideToUtf8(shown);
    EXPECT_TRUE(fs::is_directory(Shared() / "inside")) << "the folder is left as it is";
    std::vector<fs::path> runs;
    for (const auto& entry : fs::directory_iterator(ClassWorkbook::RunsFolderOf(Shared())))
        runs.push_back(entry.path());
    ASSERT_EQ(runs.size(), 1u);
    const std::optional<RunRecord> run = RunRecord::FromFile(WorkbookFolder::Bytes(runs[0]));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->name, L"Мила");
    EXPECT_EQ(run->rows.size(), 5u);
    EXPECT_TRUE(run->finished);
    EXPECT_FALSE(fs::exists(Own())) << "the run is in the shared folder already";
    EXPECT_FALSE(PressEnterAndEnd()) << "Enter closes the notice";
    EXPECT_EQ(Text(L"на месте файла находится папка."), nullptr);
    EXPECT_TRUE(ClickClose());
}

TEST_F(ResultsSaving, AProgramStoppedInTheMiddleOfItsSaveHoldsNobodyUp)
{
    fs::create_directories(resultsFolder);
    holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Another machine's program, stopped half-way through writing its run (a laptop's lid shut).
        if (!std::freopen("/dev/null", "w", stderr))
            _exit(5);
        ReportWorkbook other(Wide(Shared().string()), L"Петя");
        other.AddRow(L"Петя", L"1", L"Number");
        other.FinishRun();
        SharedFile::afterPieceForTesting = [stopped = false](std::size_t, std::size_t) mutable {
            if (!std::exchange(stopped, true))
                raise(SIGSTOP);
            return true;
        };
        _exit(other.Save(L"") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status));

    const auto start = std::chrono::steady_clock::now();
    ToResultsClosingTheTasks("Мила");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(Text(L"Не удалось записать результаты в файл"), nullptr) << platform::WideToUtf8(Shown());
    std::vector<WorkbookFolder::Sheet> sheets = WorkbookFolder::Sheets(Shared());
    ASSERT_EQ(sheets.size(), 1u) << "saved at once, beside the stopped program's half-written run";
    EXPECT_EQ(sheets[0].name, L"Мила");
    EXPECT_FALSE(fs::exists(Own())) << "nothing went to the own folder";

    // Woken again, the other program finishes its save, and its compile holds both runs.
    kill(holder, SIGCONT);
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    holder = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    sheets = WorkbookFolder::Sheets(Shared());
    std::vector<std::wstring> names;
    for (const WorkbookFolder::Sheet& sheet : sheets)
        names.push_back(sheet.name);
    EXPECT_THAT(names, testing::UnorderedElementsAre(L"Мила", L"Петя"));
    EXPECT_TRUE(ClickClose());
}

// Files planted in the shared folder by anyone who may write there: none is followed, waited for or read
// whole into memory, the run is kept, and the screen says which file was passed over and why.
struct Planted {
    const char* name;
    // Plants the file; the path of a file outside the folder that must stay as it was, if any.
    std::function<fs::path(const fs::path& folder, const fs::path& workbook)> plant;
    SharedFile::Refusal why;
};

class PlantedFiles : public ResultsSaving, public testing::WithParamInterface<int> {
public:
    static const std::vector<Planted>& Cases();
};

const std::vector<Planted>& PlantedFiles::Cases()
{
    static const std::vector<Planted> cases{
        {"AFifoAtTheWorkbooksName",
         [](const fs::path&, const fs::path& workbook) {
             EXPECT_EQ(mkfifo(workbook.c_str(), 0666), 0);
             return fs::path();
         },
         SharedFile::Refusal::NotRegular},
        {"AFifoAmongTheRuns",
         [](const fs::path&, const fs::path& workbook) {
             fs::create_directories(ClassWorkbook::RunsFolderOf(workbook));
             EXPECT_EQ(mkfifo((ClassWorkbook::RunsFolderOf(workbook) / "00000000001-a.run").c_str(), 0666), 0);
             return fs::path();
         },
         SharedFile::Refusal::NotRegular},
        {"ASymlinkToDevZero",
         [](const fs::path&, const fs::path& workbook) {
             fs::create_symlink("/dev/zero", workbook);
             return fs::path();
         },
         SharedFile::Refusal::Link},
        {"ASymlinkToAnotherAccountsWorkbook",
         [](const fs::path& folder, const fs::path& workbook) {
             const fs::path secret = folder.string() + "-private.xls";
             std::ofstream(secret) << "<?xml version=\"1.0\"?><Workbook>SECRET-ROWS</Workbook>";
             fs::create_symlink(secret, workbook);
             return secret;
         },
         SharedFile::Refusal::Link},
        {"AHugeSparseFile",
         [](const fs::path&, const fs::path& workbook) {
             const int fd = open(workbook.c_str(), O_WRONLY | O_CREAT, 0644);
             EXPECT_EQ(ftruncate(fd, off_t(8) << 30), 0);
             close(fd);
             return fs::path();
         },
         SharedFile::Refusal::TooLarge},
        {"AHardLinkAtARunsName",
         [](const fs::path& folder, const fs::path& workbook) {
             const fs::path secret = folder.string() + "-private.run";
             std::ofstream(secret) << "dorvelin-run 1\n00000000001-a\t1\t1\tSECRET-ROWS\t0\n";
             fs::create_directories(ClassWorkbook::RunsFolderOf(workbook));
             fs::create_hard_link(secret, ClassWorkbook::RunsFolderOf(workbook) / "00000000001-a.run");
             return secret;
         },
         SharedFile::Refusal::SharedInode},
    };
    return cases;
}

TEST_P(PlantedFiles, NothingIsFollowedOrWaitedForTheRunIsKeptAndTheScreenSaysSo)
{
    const Planted& planted = Cases()[static_cast<std::size_t>(GetParam())];
    fs::create_directories(resultsFolder);
    const fs::path outside = planted.plant(resultsFolder, Shared());
    const std::string outsideBefore = outside.empty() ? "" : WorkbookFolder::Bytes(outside);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const RecordedLog log;
    testing::internal::CaptureStderr();
    ToResultsClosingTheTasks("Мила");
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "nothing is waited for";
    // The administrator finds the file passed over in the system log too, one line for it.
    const std::string told = platform::WideToUtf8(SharedFile::Told(planted.why));
    EXPECT_EQ(std::count_if(log.Events().begin(), log.Events().end(),
                            [&](const RecordedLog::Event& e) {
                                return e.severity == platform::SystemLog::Severity::Warning &&
                                       e.line.find("» в общей папке пропущен: " + told) != std::string::npos;
                            }),
              1);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kilobytes more at the peak";

    const std::wstring shown = Shown();
    EXPECT_NE(shown.find(L"в общей папке пропущен:\n" + SharedFile::Told(planted.why) + L"."), std::wstring::npos)
        << platform::WideToUtf8(shown) << messages;
    const std::vector<WorkbookFolder::Sheet> sheets = WorkbookFolder::Sheets(Shared());
    ASSERT_EQ(sheets.size(), 1u) << "the run is kept, and nothing of the planted file";
    EXPECT_EQ(sheets[0].name, L"Мила");
    EXPECT_EQ(sheets[0].rows.size(), 6u);
    EXPECT_EQ(WorkbookFolder::Bytes(Shared()).find("SECRET"), std::string::npos);
    if (!outside.empty()) {
        EXPECT_EQ(WorkbookFolder::Bytes(outside), outsideBefore) << "the file outside is as it was";
        fs::remove(outside);
    }
    EXPECT_FALSE(fs::exists(Own())) << "the shared folder took the run";
    EXPECT_TRUE(PressEnterAndEnd() || ClickClose());
}

INSTANTIATE_TEST_SUITE_P(, PlantedFiles, testing::Range(0, 6), [](const testing::TestParamInfo<int>& info) {
    return std::string(PlantedFiles::Cases()[static_cast<std::size_t>(info.param)].name);
});

}
