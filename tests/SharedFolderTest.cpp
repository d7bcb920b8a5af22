// Two pupils' accounts on one results folder: a group-owned, set-group-ID folder lets both write whatever
// their umask, while a sticky world-writable one, or a workbook one of them made private, stops the other,
// whose run then goes to their own folder. Each pupil is a child process that has dropped root's rights.
#include "exercise/ReportWorkbook.h"
#include "support/WorkbookFiles.h"

#include <gmock/gmock.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kFirstPupil = 61001;
constexpr uid_t kSecondPupil = 61002;
constexpr gid_t kClass = 61000;

std::wstring Wide(const fs::path& path)
{
    std::wstring wide;
    for (const char32_t c : platform::DecodeUtf8(path.string()))
        wide.push_back(static_cast<wchar_t>(c));
    return wide;
}

class SharedFolder : public WorkbookFolder {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "acting as two pupils takes root, to become each of them in turn";
        WorkbookFolder::SetUp();
        // Every folder above must let the pupils through.
        char pattern[] = "/tmp/dorvelin-shared-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        chmod(root.c_str(), 0755);
        lab = root / "lab";
        fs::create_directory(lab);
    }
    void TearDown() override
    {
        if (!root.empty())
            fs::remove_all(root);
        WorkbookFolder::TearDown();
    }

    // Runs `body` as the pupil `uid` of the class group, with the umask `mask`; its exit code.
    static int AsPupil(uid_t uid, mode_t mask, const std::function<int()>& body)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            const gid_t groups[] = {kClass};
            if (setgroups(1, groups) != 0 || setgid(kClass) != 0 || setuid(uid) != 0)
                _exit(90);
            umask(mask);
            _exit(body());
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    }
    // The pupil's run of one row saved into the lab's workbook: 0 saved, else the failure's errno (or 99
    // when that is 0); with `keptIn`, a failed run's rows go there instead, and 98 means that failed too.
    int SaveRun(uid_t uid, mode_t mask, const std::wstring& caption, const fs::path& keptIn = {})
    {
        const std::wstring file = Wide(lab / "r.xls");
        const std::wstring instead = keptIn.empty() ? std::wstring() : Wide(keptIn / "r.xls");
        return AsPupil(uid, mask, [&] {
            [[maybe_unused]] FILE* quiet = std::freopen("/dev/null", "w", stderr);
            ReportWorkbook workbook(file, caption);
            workbook.AddRow(caption, L"1", L"Number");
            if (workbook.Save(L""))
                return 0;
            const int cause = workbook.LastFailureCause() != 0 ? workbook.LastFailureCause() : 99;
            if (!instead.empty() && !workbook.SaveInstead(instead))
                return 98;
            return cause;
        });
    }
    fs::path OwnFolderOf(uid_t uid)
    {
        const fs::path own = root / ("home-" + std::to_string(uid));
        fs::remove_all(own);
        fs::create_directory(own);
        EXPECT_EQ(chown(own.c_str(), uid, kClass), 0) << own;
        return own;
    }

    fs::path root, lab;
};

TEST_F(SharedFolder, AGroupFolderWithTheSetGroupIdBitTakesBothPupilsWhateverTheirUmask)
{
    ASSERT_EQ(chown(lab.c_str(), 0, kClass), 0);
    ASSERT_EQ(chmod(lab.c_str(), 02770), 0);
    // Both pupils keep their files to themselves by default.
    EXPECT_EQ(SaveRun(kFirstPupil, 077, L"Аня"), 0);
    struct stat s {};
    ASSERT_EQ(stat((lab / "r.xls").c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0660u) << "the mode follows the folder, not the umask";
    EXPECT_EQ(s.st_gid, kClass) << "the folder hands its group on";
    EXPECT_EQ(SaveRun(kSecondPupil, 077, L"Боря"), 0);
    const std::vector<Sheet> sheets = Sheets(lab / "r.xls");
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].rows, std::vector<std::wstring>{L"Аня|1|Number"});
    EXPECT_EQ(sheets[1].rows, std::vector<std::wstring>{L"Боря|1|Number"});
    EXPECT_FALSE(fs::exists(lab / "r.xls.lock"));
}

TEST_F(SharedFolder, WhereTheOtherPupilCantWriteTheirRunGoesToTheirOwnFolder)
{
    struct Case {
        const char* name;
        mode_t folderMode;
        mode_t firstUmask;
        std::vector<int> causes;
    };
    // A sticky folder lets nobody replace another's file; a private umask in a plain folder shuts the
    // workbook to the rest.
    for (const Case& c : {Case{"sticky world-writable folder", 01777, 0, {EPERM, EACCES}},
                          Case{"private workbook", 0777, 077, {EACCES}}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(lab);
        fs::create_directory(lab);
        ASSERT_EQ(chmod(lab.c_str(), c.folderMode), 0);
        if (c.firstUmask != 0) {
            // Made private by hand, as the earlier program version's umask would have left it.
            ASSERT_EQ(SaveRun(kFirstPupil, 0, L"Аня"), 0);
            ASSERT_EQ(AsPupil(kFirstPupil, 0, [&] { return chmod((lab / "r.xls").c_str(), 0600) == 0 ? 0 : 1; }), 0);
        } else {
            ASSERT_EQ(SaveRun(kFirstPupil, 0, L"Аня"), 0);
        }
        const std::string before = Bytes(lab / "r.xls");
        const fs::path own = OwnFolderOf(kSecondPupil);
        const int result = SaveRun(kSecondPupil, 022, L"Боря", own);
        EXPECT_THAT(c.causes, testing::Contains(result)) << "result " << result;
        EXPECT_EQ(Bytes(lab / "r.xls"), before) << "the first pupil's workbook is as it was";
        const std::vector<Sheet> kept = Sheets(own / "r.xls");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].rows, std::vector<std::wstring>{L"Боря|1|Number"});
        std::vector<std::string> entries;
        for (const auto& entry : fs::directory_iterator(lab))
            entries.push_back(entry.path().filename().string());
        EXPECT_THAT(entries, testing::ElementsAre("r.xls")) << "nothing is left behind";
    }
}

}
