// The class at a glance and the teacher's drop folder: the overview sheet «Класс» sums up each pupil's last
// run; in a folder pupils may add to but not list, each pupil's program drops its run and sees nobody's, and
// the teacher's `dorvelin --class-workbook` compiles them into the teacher's own folder and opens the
// workbook, which LibreOffice opens on «Класс».
#include "exercise/ClassWorkbook.h"
#include "exercise/ReportWorkbook.h"
#include "exercise/RunRecord.h"
#include "support/CalcConversion.h"
#include "support/WorkbookFiles.h"

#include <gmock/gmock.h>

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

constexpr uid_t kFirstPupil = 61011, kSecondPupil = 61012, kTeacher = 61013;
constexpr gid_t kClass = 61010;
const std::string kWorkbook = "03862 Упражнение «Дорвелин».xls";

RunRecord MadeRun(const std::string& id, std::int64_t start, const std::wstring& name, int tasks, bool finished,
                  int calls, int seconds)
{
    RunRecord run;
    run.id = id;
    run.start = start;
    run.name = name;
    run.finished = finished;
    for (int task = 0; task < tasks; ++task)
        run.rows.push_back({L"Время начала работы с упражнением", L"x", L"String"});
    if (finished) {
        run.rows.push_back({L"Количество дополнительных вызовов инструкций", std::to_wstring(calls), L"Number"});
        run.rows.push_back({L"Общее время работы с упражнением. с.", std::to_wstring(seconds), L"Number"});
    }
    return run;
}

class ClassWorkbookTest : public WorkbookFolder {
protected:
    void SetUp() override
    {
        WorkbookFolder::SetUp();
        if (const char* tz = std::getenv("TZ"))
            zone = tz;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        if (zone)
            setenv("TZ", zone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        WorkbookFolder::TearDown();
    }
    std::optional<std::string> zone;
};

TEST_F(ClassWorkbookTest, TheOverviewComesFirstWithOneRowPerPupilFromTheirLastRun)
{
    // 2027-01-04 08:00 UTC and later.
    constexpr std::int64_t kMorning = 1799049600;
    const std::vector<RunRecord> runs = {
        MadeRun("a", kMorning, L"Мила", 3, true, 2, 600),
        MadeRun("b", kMorning + 60, L"Петя", 3, true, 0, 420),
        MadeRun("c", kMorning + 3600, L"Мила", 3, true, 1, 300),
        // Cut short during task 2: one task finished, no figures.
        MadeRun("d", kMorning + 7200, L"Петя", 2, false, 0, 0),
        // A pupil who typed the overview's own name gets a sheet of another name.
        MadeRun("e", kMorning + 7300, L"класс", 1, false, 0, 0),
    };
    std::vector<const RunRecord*> pointers;
    for (const RunRecord& run : runs)
        pointers.push_back(&run);
    Write(folder / "r.xls", ClassWorkbook::Text(pointers));
    const std::vector<Sheet> sheets = AllSheets(folder / "r.xls");
    ASSERT_EQ(sheets.size(), 4u);
    EXPECT_EQ(sheets[0].name, L"Класс");
    EXPECT_THAT(sheets[0].rows,
                ElementsAre(L"Ученик|Запусков|День последнего запуска|Начало|Заданий выполнено|Вызовов инструкции (F1)|"
                            L"Общее время, с.|String",
                            L"Мила|2|04.01.2027|09:00|3|1|300|Number", L"Петя|2|04.01.2027|10:00|1|||String",
                            L"класс|1|04.01.2027|10:01|0|||String"));
    EXPECT_EQ(sheets[1].name, L"Мила");
    EXPECT_EQ(sheets[2].name, L"Петя");
    EXPECT_NE(sheets[3].name, L"класс");
    EXPECT_EQ(sheets[3].rows.front(), L"Ученик|класс|String");
    EXPECT_EQ(std::count(sheets[1].rows.begin(), sheets[1].rows.end(), L""), 2) << "each run closed by its empty row";
}

// A lab's private folder: the teacher's account owns it, the pupils' group may add and enter but not list
// (set-group-ID and sticky, mode 3730).
class DropFolder : public WorkbookFolder {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "acting as two pupils and their teacher takes root, to become each in turn";
        WorkbookFolder::SetUp();
        char pattern[] = "/tmp/dorvelin-drop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        chmod(root.c_str(), 0755);
        drop = root / "results";
        fs::create_directory(drop);
        ASSERT_EQ(chown(drop.c_str(), kTeacher, kClass), 0);
        ASSERT_EQ(chmod(drop.c_str(), 03730), 0);
        for (const uid_t uid : {kFirstPupil, kSecondPupil, kTeacher}) {
            fs::create_directories(Home(uid));
            ASSERT_EQ(chown(Home(uid).c_str(), uid, uid == kTeacher ? uid : kClass), 0);
        }
    }
    void TearDown() override
    {
        if (!root.empty())
            fs::remove_all(root);
        WorkbookFolder::TearDown();
    }
    fs::path Home(uid_t uid) const { return root / ("home-" + std::to_string(uid)); }

    // Runs `body` as `uid` (a pupil in the class group; the teacher in no group of the pupils); its exit code.
    int As(uid_t uid, const std::function<int()>& body)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            const gid_t group = uid == kTeacher ? static_cast<gid_t>(kTeacher) : kClass;
            if (setgroups(1, &group) != 0 || setgid(group) != 0 || setuid(uid) != 0)
                _exit(90);
            setenv("HOME", Home(uid).c_str(), 1);
            setenv("XDG_DATA_HOME", (Home(uid) / "data").c_str(), 1);
            umask(022);
            _exit(body());
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    }
    int PupilSaves(uid_t uid, const std::wstring& name)
    {
        std::wstring path;
        for (const char32_t c : platform::DecodeUtf8((drop / kWorkbook).string()))
            path.push_back(static_cast<wchar_t>(c));
        return As(uid, [&] {
            if (!std::freopen("/dev/null", "w", stderr))
                return 97;
            ReportWorkbook workbook(path, name);
            workbook.AddRow(L"Время начала работы с упражнением", L"x", L"String");
            workbook.FinishRun();
            if (!workbook.Save(L""))
                return 1;
            if (workbook.LastOutcome().where != ReportWorkbook::Outcome::Where::Drop)
                return 2;
            // The pupil sees nobody's run, own included, and can't compile the workbook.
            if (opendir(drop.c_str()) != nullptr || errno != EACCES)
                return 3;
            if (fs::exists(fs::path(drop) / kWorkbook))
                return 4;
            return 0;
        });
    }

    fs::path root, drop;
};

TEST_F(DropFolder, PupilsDropTheirRunsUnseenAndTheTeachersCommandCompilesAndOpensThem)
{
    EXPECT_EQ(PupilSaves(kFirstPupil, L"Аня"), 0);
    EXPECT_EQ(PupilSaves(kSecondPupil, L"Боря"), 0);
    EXPECT_EQ(PupilSaves(kFirstPupil, L"Аня"), 0);
    std::vector<fs::path> runs;
    for (const auto& entry : fs::directory_iterator(drop)) {
        runs.push_back(entry.path());
        struct stat s {};
        ASSERT_EQ(lstat(entry.path().c_str(), &s), 0);
        EXPECT_EQ(s.st_gid, kClass);
        EXPECT_EQ(s.st_mode & 0777, 0644u) << "readable for the teacher, who may list the folder; nobody else can";
    }
    EXPECT_EQ(runs.size(), 3u);

    // The teacher's command, with a desktop whose opener only notes what it was asked to open.
    const fs::path opener = Home(kTeacher) / "bin/xdg-open";
    fs::create_directories(opener.parent_path());
    Write(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/opened\"\n");
    chmod(opener.c_str(), 0755);
    const std::string command = "PATH=" + opener.parent_path().string() + ":/usr/bin:/bin " +
                                std::string(DORVELIN_PROGRAM) + " --class-workbook " + drop.string() + " > " +
                                (Home(kTeacher) / "out").string() + " 2>&1";
    EXPECT_EQ(As(kTeacher, [&] { return WEXITSTATUS(std::system(command.c_str())); }), 0)
        << Bytes(Home(kTeacher) / "out");
    const fs::path compiled = Home(kTeacher) / "data/ZELV/Класс" / kWorkbook;
    EXPECT_EQ(Bytes(Home(kTeacher) / "opened"), compiled.string() + "\n") << "opened as one argument";
    const std::vector<Sheet> sheets = AllSheets(compiled);
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].name, L"Класс");
    ASSERT_EQ(sheets[0].rows.size(), 3u);
    EXPECT_TRUE(sheets[0].rows[1].starts_with(L"Аня|2|")) << platform::WideToUtf8(sheets[0].rows[1]);
    EXPECT_TRUE(sheets[0].rows[2].starts_with(L"Боря|1|"));
    EXPECT_FALSE(fs::exists(drop / kWorkbook)) << "nothing of the teacher's is written into the drop folder";

    // LibreOffice opens it on the overview.
    const fs::path soffice = calc::OnPath("soffice");
    ASSERT_FALSE(soffice.empty())
        << "LibreOffice (soffice) is not installed; tools/dev.sh installs libreoffice-calc-nogui";
    const fs::path look = folder / "calc";
    fs::create_directories(look);
    fs::copy_file(compiled, look / kWorkbook);
    // Written out as one sheet, the spreadsheet writes the sheet it opens on.
    ASSERT_EQ(calc::Convert(soffice, look, kWorkbook, "csv:Text - txt - csv (StarCalc):44,34,76", look / "out"), "");
    const auto cells = calc::Cells(Bytes(look / "out" / "03862 Упражнение «Дорвелин».csv"));
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0][0], "Ученик");
    EXPECT_EQ(cells[0][1], "Запусков");
    EXPECT_EQ(cells[1][0], "Аня");
    EXPECT_EQ(cells[1][1], "2");
}

// A run's file holds every text exactly as it was, what XML can't carry too; bytes that are no run are
// refused; and a run file made by hand to hold what XML can't carry still gives a workbook that reads.
TEST(RunRecordText, EveryTextComesBackAsItWasAndBytesThatAreNoRunAreRefused)
{
    const std::vector<std::wstring> texts = {
        L"Мила",          L"tab\there", L"two\nlines\r",     L"back\\slash",
        L"-- comment --", L"a\x01z",    L"half \xD83D pair", L"Лиза \xD83D\xDE00",
        L"\xFFFE\xFFFF",  L"",          L"\\u41;",
    };
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        RunRecord run;
        run.id = RunRecord::NewId(1799049600);
        run.start = 1799049600;
        run.name = text;
        run.finished = true;
        run.rows = {{text, text, L"String"}, {L"c", L"-1", L"Number"}};
        const std::string bytes = run.FileBytes();
        EXPECT_EQ(bytes.find("--"), std::string::npos) << "fit for an XML comment";
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2);
        const std::optional<RunRecord> back = RunRecord::FromFile(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->id, run.id);
        EXPECT_EQ(back->name, text);
        ASSERT_EQ(back->rows.size(), 2u);
        EXPECT_EQ(back->rows[0].caption, text);
        EXPECT_EQ(back->rows[0].value, text);
        EXPECT_EQ(back->rows[1].value, L"-1");
        const std::vector<const RunRecord*> one = {&*back};
        EXPECT_TRUE(SafeXmlParser().ParseMemory(ClassWorkbook::Text(one), L"w").document) << "the workbook reads";
        std::map<std::string, RunRecord> recorded;
        bool earlier = true;
        ASSERT_TRUE(ClassWorkbook::RunsOf(ClassWorkbook::Text(one), recorded, earlier));
        EXPECT_FALSE(earlier);
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded.begin()->second.rows[0].caption, text) << "the record keeps it too";
    }
    for (const std::string bad :
         {"", "dorvelin-run 1\n", "dorvelin-run 2\nid\t1\t1\tn\t0\n", "dorvelin-run 1\nid\t1\t1\tn\t0",
          "dorvelin-run 1\nid\t1\t1\tn\t1\n", "dorvelin-run 1\nid\tx\t1\tn\t0\n", "dorvelin-run 1\nid\t1\t2\tn\t0\n",
          "dorvelin-run 1\nid\t1\t1\tn\\q\t0\n", "dorvelin-run 1\nid\t1\t1\tn\\u;\t0\n",
          "dorvelin-run 1\nid\t1\t1\tn\\uZZ;\t0\n", "dorvelin-run 1\nid\t1\t1\tn\t0\nsecond\n",
          "dorvelin-run 1\n\t1\t1\tn\t0\n", "dorvelin-run 1\n../x\t1\t1\tn\t0\n", "dorvelin-run 1\n.x\t1\t1\tn\t0\n",
          "dorvelin-run 1\na\\u1;\t1\t1\tn\t0\n"}) {
        SCOPED_TRACE(testing::PrintToString(bad));
        EXPECT_FALSE(RunRecord::FromFile(bad));
    }
}

}
