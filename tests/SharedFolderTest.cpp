// Two pupils' accounts on one results folder: a group-owned, set-group-ID folder lets both write whatever
// their umask; a sticky world-writable one takes both runs but lets only its maker replace the workbook; a
// workbook one of them made private is compiled anew; a folder the other can't write to keeps their run in
// their own folder. Each pupil is a child process that has dropped root's rights.
#include "exercise/ReportWorkbook.h"
#include "support/WorkbookFiles.h"

#include <gmock/gmock.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
        return AsPupil(uid, mask, [&] {
            if (!std::freopen("/dev/null", "w", stderr))
                return 97;
            ReportWorkbook workbook(file, caption);
            workbook.SetOwnFolder(keptIn.empty() ? lab : keptIn);
            workbook.AddRow(caption, L"1", L"Number");
            if (workbook.Save(L""))
                return workbook.LastOutcome().compiled ? 0 : 96;
            const int cause = workbook.LastFailureCause() != 0 ? workbook.LastFailureCause() : 99;
            if (!keptIn.empty() && workbook.LastOutcome().where != ReportWorkbook::Outcome::Where::Own)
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
    EXPECT_EQ(sheets[0].rows, (std::vector<std::wstring>{L"Аня|1|Number", L""}));
    EXPECT_EQ(sheets[1].rows, (std::vector<std::wstring>{L"Боря|1|Number", L""}));
    ASSERT_EQ(stat((lab / "r.runs").c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 07777, 02770u) << "the folder of runs has the folder's own permissions";
}

TEST_F(SharedFolder, WhatEachFolderGivesWhenTheOtherPupilCantReplaceOrCantWrite)
{
    struct Case {
        const char* name;
        mode_t folderMode;
        mode_t firstUmask;
        // The second pupil's result: 0 saved and compiled, 96 saved but the workbook not brought up to date,
        // else the errno of a run kept in the own folder.
        std::vector<int> results;
        // Sheets in the shared workbook afterwards; runs in the own folder.
        std::size_t sheets, kept;
    };
    // A sticky folder lets nobody replace another's workbook, but takes everyone's runs; a workbook made
    // private is compiled anew from the runs; a folder the second pupil can't write to at all keeps the run
    // in the own folder, to be forwarded later.
    for (const Case& c :
         {Case{"sticky world-writable folder", 01777, 0, {96}, 1, 0}, Case{"private workbook", 0777, 077, {0}, 2, 0},
          Case{"folder of the first pupil only", 0755, 022, {EACCES}, 1, 1}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(lab);
        fs::create_directory(lab);
        ASSERT_EQ(chmod(lab.c_str(), c.folderMode), 0);
        if (c.folderMode == 0755) {
            ASSERT_EQ(chown(lab.c_str(), kFirstPupil, kClass), 0);
        }
        ASSERT_EQ(SaveRun(kFirstPupil, c.firstUmask, L"Аня"), 0);
        const std::string before = Bytes(lab / "r.xls");
        const fs::path own = OwnFolderOf(kSecondPupil);
        const int result = SaveRun(kSecondPupil, 022, L"Боря", own);
        EXPECT_THAT(c.results, testing::Contains(result)) << "result " << result;
        EXPECT_EQ(Sheets(lab / "r.xls").size(), c.sheets);
        if (c.sheets == 1) {
            EXPECT_EQ(Bytes(lab / "r.xls"), before) << "the first pupil's workbook is as it was";
        }
        const std::size_t shared =
            static_cast<std::size_t>(std::distance(fs::directory_iterator(lab / "r.runs"), fs::directory_iterator()));
        EXPECT_EQ(shared, 2 - c.kept) << "every run that reached the folder is there, whatever the workbook";
        if (c.kept > 0) {
            const std::vector<Sheet> kept = Sheets(own / "r.xls");
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept[0].rows, (std::vector<std::wstring>{L"Боря|1|Number", L""}));
            EXPECT_EQ(std::distance(fs::directory_iterator(own / "r.waiting"), fs::directory_iterator()), 1)
                << "and it waits to be forwarded";
        }
        std::vector<std::string> entries;
        for (const auto& entry : fs::directory_iterator(lab))
            entries.push_back(entry.path().filename().string());
        std::sort(entries.begin(), entries.end());
        EXPECT_THAT(entries, testing::ElementsAre("r.runs", "r.xls")) << "nothing is left behind";
    }
}

}
