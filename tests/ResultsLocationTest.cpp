// Where the results workbook goes: the user's data folder, a folder an administrator set for the machine, the
// user's own setting over it, and the command line over everything.
#include "exercise/ResultsLocation.h"
#include "support/RecordedLog.h"
#include "support/WorkbookFiles.h"

#include <cstdlib>
#include <map>
#include <optional>

namespace {

namespace fs = std::filesystem;

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    // A value of nullopt unsets the variable, which is not the same as setting it to an empty
    // string.
    void Set(const char* name, const std::optional<std::string>& value)
    {
        // Only the first call for a name records the old value. The table test sets HOME once per
        // case, and a later call would otherwise save the test's own value as the one to restore.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // The text is copied because a later setenv or unsetenv may invalidate the pointer
            // getenv returned.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Runs when the fixture is destroyed, after TearDown, so the variables come back even if an
    // ASSERT ended the test early.
    ~Environment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    // Holds the value from before the test by variable name; nullopt marks one that was not set
    // and must be unset again.
    std::map<std::string, std::optional<std::string>> saved_;
};

class ResultsLocationTest : public WorkbookFolder {
protected:
    void TearDown() override
    {
        // The command line folder outlives the fixture, and since it wins over every other source,
        // one left set would decide the result of later tests.
        ResultsLocation::SetCommandLineFolder({});
        WorkbookFolder::TearDown();
    }
    Environment environment;
};

TEST_F(ResultsLocationTest, CommandLineOverUserSettingOverMachineSettingOverDataFolder)
{
    const fs::path home = folder / "home";
    const fs::path system1 = folder / "etc-a", system2 = folder / "etc-b", user = folder / "user-config";
    fs::create_directories(system1 / "dorvelin");
    fs::create_directories(system2 / "dorvelin");
    fs::create_directories(user / "dorvelin");
    // Only the second folder of the list has the file, so the search must go on past the first.
    // The comment, the blank line and the spaces around key and value must not change the result,
    // /srv/share/results.
    Write(system2 / "dorvelin/results.conf", "# the lab's shared folder\n\n  folder = /srv/share/results  \n");

    struct Case {
        const char* what;
        // Nullopt leaves XDG_DATA_HOME unset, but for the two config variables it selects a folder
        // the test never creates.
        std::optional<std::string> dataHome, configDirs, configHome, userSetting, commandLine;
        fs::path expected;
    };
    const std::string sys = system1.string() + ":" + system2.string();
    const Case cases[] = {
        {"defaults under the home folder", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         home / ".local/share/ZELV"},
        {"the data home", (folder / "data").string(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         folder / "data/ZELV"},
        {"a relative data home is ignored", std::string("relative/data"), std::nullopt, std::nullopt, std::nullopt,
         std::nullopt, home / ".local/share/ZELV"},
        {"the machine's setting in the second config folder", (folder / "data").string(), sys, std::nullopt,
         std::nullopt, std::nullopt, "/srv/share/results"},
        {"the user's own setting wins", (folder / "data").string(), sys, user.string(), "folder=/home/mine\n",
         std::nullopt, "/home/mine"},
        {"a user file without the setting leaves the machine's", std::nullopt, sys, user.string(), "# nothing\n",
         std::nullopt, "/srv/share/results"},
        {"the command line wins over all", (folder / "data").string(), sys, user.string(), "folder=/home/mine\n",
         "/media/stick/results", "/media/stick/results"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        environment.Set("HOME", home.string());
        environment.Set("XDG_DATA_HOME", c.dataHome);
        // Left unset, this variable would fall back to the real /etc/xdg, and the outcome would
        // depend on the machine running the test.
        environment.Set("XDG_CONFIG_DIRS", c.configDirs.value_or((folder / "no-etc").string()));
        environment.Set("XDG_CONFIG_HOME", c.configHome.value_or((folder / "no-user").string()));
        // Clears what an earlier case wrote, so a case without a user setting has no user file.
        fs::remove(user / "dorvelin/results.conf");
        if (c.userSetting)
            Write(user / "dorvelin/results.conf", *c.userSetting);
        ResultsLocation::SetCommandLineFolder(c.commandLine.value_or(""));
        // The expected folder changes from case to case within one process, so Folder must not
        // keep its first answer.
        EXPECT_EQ(ResultsLocation::Folder(), c.expected);
    }
}

TEST_F(ResultsLocationTest, TheFolderIsMadeAndTheWorkbookNeverGoesToTheCurrentFolder)
{
    // Neither "made" nor "here" exists yet, so asking for the workbook's path has to create both
    // levels.
    ResultsLocation::SetCommandLineFolder(folder / "made/here");
    EXPECT_EQ(ResultsLocation::WorkbookPath(L"Упражнение «Д».xls"), File(L"made/here/Упражнение «Д».xls"));
    EXPECT_TRUE(fs::is_directory(folder / "made/here"));

    // A regular file stands where a parent folder is needed, so creating "below" fails with "Not a
    // directory", even for root.
    Write(folder / "a-file", "");
    ResultsLocation::SetCommandLineFolder(folder / "a-file/below");
    const RecordedLog log;
    testing::internal::CaptureStderr();
    // The path stays in the folder asked for: saving finds it unreachable and keeps the run in the own folder.
    EXPECT_EQ(ResultsLocation::WorkbookPath(L"r.xls"), File(L"a-file/below/r.xls"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("can't create the results folder"), std::string::npos);
    // The administrator reads in the system log that the lab's folder is not there, and why.
    ASSERT_EQ(log.Events().size(), 1u);
    EXPECT_EQ(log.Events()[0].line,
              "Папка результатов не создана (" + (folder / "a-file/below").string() + ": Not a directory)");
}

TEST_F(ResultsLocationTest, ASettingItDoesNotUnderstandIsReported)
{
    environment.Set("XDG_CONFIG_HOME", folder.string());
    environment.Set("XDG_DATA_HOME", (folder / "data").string());
    fs::create_directories(folder / "dorvelin");
    Write(folder / "dorvelin/results.conf", "foldr=/srv/x\nfolder=srv/relative\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ResultsLocation::Folder(), folder / "data/ZELV");
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("results.conf:1: ignored"), std::string::npos) << messages;
    EXPECT_NE(messages.find("results.conf:2: ignored; the results folder must be an absolute path"), std::string::npos)
        << messages;
}

}
