// The exercise saving its results where the shared workbook can't take them: each failure is said on screen
// in Russian, the run is kept in the user's own folder, nothing is left locked, a save that must wait for
// another program shows "Сохранение…" on a live screen, and a damaged video is skipped, not fatal.
#include "exercise/AtomicFile.h"
#include "exercise/WorkbookLock.h"
#include "platform/resources/EmbeddedResources.h"
#include "support/ExercisePlay.h"
#include "support/RecordedLog.h"
#include "support/WorkbookFiles.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>
#include <cstring>
#include <fstream>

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
        AtomicFile::afterPieceForTesting = nullptr;
        WorkbookLock::giveUpAfter = giveUpAfter;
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
        static const bool ownNamespace =
            geteuid() == 0 && unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        fs::create_directories(resultsFolder);
        mounted = ownNamespace && mount("tmpfs", resultsFolder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        return mounted;
    }

    fs::path Shared() const { return resultsFolder / kFileName; }
    fs::path Own() const { return ownFolder / "ZELV" / kFileName; }

    std::chrono::milliseconds giveUpAfter = WorkbookLock::giveUpAfter;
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
        {"AFolderAtTheFilesPath",
         [](ResultsSaving&, const fs::path& folder) {
             fs::create_directories(folder / kFileName / "inside");
             return std::string();
         },
         {L"на месте файла находится папка."},
         {"(Is a directory)"}},
        {"AnIOError",
         [](ResultsSaving&, const fs::path&) {
             AtomicFile::afterPieceForTesting = [failed = false](std::size_t, std::size_t) mutable {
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
    AtomicFile::afterPieceForTesting = nullptr;
    ASSERT_FALSE(ended) << messages;
    EXPECT_NE(Text(L"Результаты этого ученика сохранены в личной папке:"), nullptr) << "still told";
    bool reasonShown = false;
    for (const std::wstring& reason : fault.reasons)
        reasonShown = reasonShown || shown.find(reason) != std::wstring::npos;
    EXPECT_TRUE(reasonShown) << platform::WideToUtf8(shown);
    EXPECT_NE(shown.find(L"Не удалось записать результаты в файл\n«" + Wide(Shared().string()) + L"»:"),
              std::wstring::npos)
        << platform::WideToUtf8(shown);
    EXPECT_NE(shown.find(L"Результаты этого ученика сохранены в личной папке:\n«" +
                         Wide(Own().string()) + L"»"),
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
        causeLogged = causeLogged || (line.find("»: " + reason + ";") != std::string::npos && line.size() > cause.size() &&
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

INSTANTIATE_TEST_SUITE_P(, ResultsSavingFaults, testing::Range(0, 4),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(ResultsSavingFaults::Faults()[static_cast<std::size_t>(info.param)].name);
                         });

TEST_F(ResultsSaving, ASaveWaitingForAPausedProgramShowsSavingOnALiveScreenAndKeepsTheRunInTheOwnFolder)
{
    fs::create_directories(resultsFolder);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Another program that took the shared workbook and was paused with it (a sleeping machine).
        close(ready[0]);
        const WorkbookLock lock(Shared());
        const char held = lock.Held() ? 1 : 0;
        if (write(ready[1], &held, 1) != 1)
            _exit(2);
        raise(SIGSTOP);
        _exit(0);
    }
    close(ready[1]);
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    ASSERT_EQ(held, 1);

    WorkbookLock::giveUpAfter = std::chrono::milliseconds(1200);
    // Looks at the screen while a save waits: the program's own hook has run before this one each time. The
    // start reads the workbook under the lock and waits; the run's save waits with the results screen up.
    struct Wait {
        int looks = 0, savingShown = 0, drawn = 0;
    } atStart, atResults;
    int presented = platform::headless::PresentCount();
    WorkbookLock::whileWaiting = [&](std::chrono::milliseconds) {
        const bool onResults = Text(L"ЗАДАНИЕ ВЫПОЛНЕНО") != nullptr;
        Wait& wait = onResults ? atResults : atStart;
        ++wait.looks;
        if (Text(L"Сохранение…") != nullptr && wait.savingShown++ == 5 && onResults)
            SaveFrame("results-saving-wait");
        wait.drawn += platform::headless::PresentCount() != presented;
        presented = platform::headless::PresentCount();
    };
    testing::internal::CaptureStderr();
    ToResultsClosingTheTasks("Мила");
    EXPECT_GT(atStart.savingShown, 0) << "the start showed that it was waiting";
    EXPECT_EQ(Text(L"Сохранение…"), nullptr) << "the saving panel shows only while a save waits";
    EXPECT_GT(atResults.savingShown, atResults.looks / 2) << "after a moment the panel is up for the rest of the wait";
    EXPECT_GT(atResults.looks, 0) << "the results screen is up while the run's save waits";
    // About ten frames in the 1.2 s wait; a loaded or sanitized build draws fewer, a frozen screen one at most.
    EXPECT_GE(atResults.drawn, 3) << "the screen is drawn again and again while the save waits";
    // Leaving while the notice is unread waits for it, and does not wait for the paused program again.
    const int looksBefore = atResults.looks;
    const bool ended = ClickClose();
    const std::string messages = testing::internal::GetCapturedStderr();
    WorkbookLock::whileWaiting = nullptr;
    ASSERT_FALSE(ended) << messages;
    EXPECT_EQ(atResults.looks, looksBefore) << "the run is kept already";
    EXPECT_THAT(messages, HasSubstr("gave up waiting"));
    const std::wstring shown = Shown();
    EXPECT_NE(shown.find(L"файл долго занят другой программой."), std::wstring::npos) << platform::WideToUtf8(shown);
    EXPECT_NE(shown.find(L"Результаты этого ученика сохранены в личной папке:"), std::wstring::npos);
    EXPECT_EQ(Text(L"Сохранение…"), nullptr) << "the saving panel goes with the wait";
    SaveFrame("results-kept-in-own-folder");
    EXPECT_TRUE(PressEnterAndEnd());

    EXPECT_FALSE(fs::exists(Shared())) << "nothing was saved over the paused program's claim";
    const std::vector<WorkbookFolder::Sheet> kept = WorkbookFolder::Sheets(Own());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].rows.size(), 6u);
}

}
