// A computer lab on one shared folder of a file server: four machines, each a process of its own with a
// mount of its own of one folder served by a private SSH server on this machine (sshfs: a share that carries
// no locks between mounts, with its caches as a desktop has them), play the exercise through its results
// screen and save at the same moments. Every run reaches the workbook the teacher opens; beside that, a
// machine stopped half-way through its save, and a share that drops out during the lesson and comes back.
#include "exercise/ClassWorkbook.h"
#include "exercise/ReportWorkbook.h"
#include "exercise/SharedFile.h"
#include "platform/TextEncoding.h"
#include "support/ExercisePlay.h"
#include "support/WorkbookFiles.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kWorkbook = "03862 Упражнение «Дорвелин».xls";
constexpr int kMachines = 4;

// A command's exit status, bounded in time.
int Shell(const std::string& command)
{
    return std::system(("timeout 30 " + command + " >/dev/null 2>&1").c_str());
}

bool Executable(const char* path)
{
    return access(path, X_OK) == 0;
}

// One machine of the lab: the whole exercise in a process of its own, told by the test when to save.
class Machine : public ExercisePlay {
public:
    void TestBody() override {}

    // Plays `rounds` runs as `name` with the results folder `folder` (set as a lab's configuration sets
    // it), saving each at the test's word; writes one letter per save to `up` (S: in the shared folder,
    // O: in the own folder, else F) and reads a 'g' from `down` before each. The exit status for the test.
    int Play(const std::string& name, const fs::path& folder, const fs::path& home, int rounds, int up, int down,
             const std::function<void(int round)>& beforeSave)
    {
        fs::create_directories(home / "config/dorvelin");
        std::ofstream(home / "config/dorvelin/results.conf") << "folder=" << folder.string() << "\n";
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        fs::create_directories(home / "cwd");
        if (chdir((home / "cwd").c_str()) != 0)
            return 90;
        SetUp();
        ResultsLocation::SetCommandLineFolder({});
        // The machine's own folder is the one set above, not the fixture's.
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        int status = 0;
        for (int round = 0; round < rounds && status == 0; ++round) {
            Type(name);
            Press(VK_RETURN);
            Press(VK_ESCAPE);
            for (int task = 1; task <= 2 && TaskScreen(); ++task) {
                TaskScreen()->Close();
                Pass();
            }
            if (!TaskScreen())
                return 91;
            const char ready = 'r';
            if (write(up, &ready, 1) != 1)
                return 92;
            pollfd wait{down, POLLIN, 0};
            char go = 0;
            if (poll(&wait, 1, 120000) != 1 || read(down, &go, 1) != 1 || go != 'g')
                return 93;
            if (beforeSave)
                beforeSave(round);
            TaskScreen()->Close();
            Pass();
            if (!Text(L"ЗАДАНИЕ ВЫПОЛНЕНО") || !app->workbook)
                return 94;
            using Where = ReportWorkbook::Outcome::Where;
            const Where where = app->workbook->LastOutcome().where;
            const char told = where == Where::Results ? 'S' : where == Where::Own ? 'O' : 'F';
            if (write(up, &told, 1) != 1)
                return 95;
            // A notice (the run kept in the own folder) is closed before Retry.
            if (where != Where::Results) {
                Press(VK_RETURN);
                Pass();
            }
            Click(Button(L"RetryButton"));
            Pass();
        }
        TearDown();
        return status;
    }
};

class LabShare : public testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting shares takes root";
        if (access("/dev/fuse", R_OK | W_OK) != 0)
            GTEST_SKIP() << "no /dev/fuse here: the lab's shares can't be mounted";
        for (const char* tool : {"/usr/sbin/sshd", "/usr/bin/sshfs", "/usr/bin/ssh-keygen", "/usr/bin/fusermount3"})
            if (!Executable(tool))
                GTEST_SKIP() << tool << " is missing; tools/dev.sh installs openssh-server, sshfs and fuse3";
        char pattern[] = "/tmp/dorvelin-lab-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        chmod(root.c_str(), 0755);
        share = root / "share";
        fs::create_directories(share / "results");
        ASSERT_EQ(Shell("ssh-keygen -q -t ed25519 -N '' -f " + (root / "host_key").string()), 0);
        ASSERT_EQ(Shell("ssh-keygen -q -t ed25519 -N '' -f " + (root / "user_key").string()), 0);
        fs::copy_file(root / "user_key.pub", root / "authorized_keys");
        port = 42300 + getpid() % 100;
        std::ofstream(root / "sshd_config")
            << "Port " << port << "\nListenAddress 127.0.0.1\nHostKey " << (root / "host_key").string() << "\nPidFile "
            << (root / "sshd.pid").string() << "\nAuthorizedKeysFile " << (root / "authorized_keys").string()
            << "\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
               "UsePAM no\nPermitRootLogin prohibit-password\nStrictModes no\n"
               "Subsystem sftp internal-sftp\nLogLevel ERROR\n";
        // The server's privilege separation wants its empty folder.
        fs::create_directories("/run/sshd");
        sshd = fork();
        ASSERT_GE(sshd, 0);
        if (sshd == 0) {
            const int log = open((root / "sshd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(log, 2);
            execl("/usr/sbin/sshd", "/usr/sbin/sshd", "-D", "-e", "-f", (root / "sshd_config").c_str(), nullptr);
            _exit(127);
        }
        ASSERT_TRUE(Listening()) << "the SSH server did not start: " << WorkbookFolder::Bytes(root / "sshd.log");
        for (int machine = 0; machine < kMachines; ++machine)
            ASSERT_TRUE(Mount(machine)) << "machine " << machine << " could not mount the share";
    }
    void TearDown() override
    {
        for (const pid_t pid : machines) {
            if (pid > 0) {
                kill(pid, SIGKILL);
                kill(pid, SIGCONT);
                waitpid(pid, nullptr, 0);
            }
        }
        for (int machine = 0; machine < kMachines; ++machine)
            Unmount(machine);
        if (sshd > 0) {
            kill(sshd, SIGTERM);
            waitpid(sshd, nullptr, 0);
        }
        if (!root.empty() && !HasFailure())
            fs::remove_all(root);
    }

    bool Listening()
    {
        for (int i = 0; i < 100; ++i) {
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            close(s);
            if (up)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    fs::path MountPoint(int machine) const { return root / ("machine-" + std::to_string(machine)) / "share"; }
    // The machine's mount of the share, with sshfs's default caches, as a desktop makes it.
    bool Mount(int machine)
    {
        fs::create_directories(MountPoint(machine));
        return Shell("sshfs -p " + std::to_string(port) + " -o IdentityFile=" + (root / "user_key").string() +
                     " -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null -o BatchMode=yes root@127.0.0.1:" +
                     share.string() + " " + MountPoint(machine).string()) == 0 &&
               fs::exists(MountPoint(machine) / "results");
    }
    void Unmount(int machine) { Shell("fusermount3 -u -z " + MountPoint(machine).string()); }

    struct Link {
        int up = -1, down = -1;
    };
    // Starts machine `machine` playing `rounds` runs; `beforeSave` runs in its process.
    Link Start(int machine, int rounds, std::function<void(int round)> beforeSave = {})
    {
        int up[2], down[2];
        EXPECT_EQ(pipe(up), 0);
        EXPECT_EQ(pipe(down), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(up[0]);
            close(down[1]);
            if (!std::freopen((root / ("machine-" + std::to_string(machine)) / "stderr.log").c_str(), "w", stderr))
                _exit(89);
            Machine m;
            _exit(m.Play("Ученик " + std::to_string(machine + 1), MountPoint(machine) / "results",
                         root / ("machine-" + std::to_string(machine)), rounds, up[1], down[0], beforeSave));
        }
        close(up[1]);
        close(down[0]);
        machines.push_back(pid);
        return Link{up[0], down[1]};
    }
    // The next letter from a machine, or 0 after `seconds`.
    static char Hear(const Link& link, int seconds = 120)
    {
        pollfd wait{link.up, POLLIN, 0};
        char c = 0;
        if (poll(&wait, 1, seconds * 1000) != 1 || read(link.up, &c, 1) != 1)
            return 0;
        return c;
    }
    static void Go(const Link& link)
    {
        const char go = 'g';
        EXPECT_EQ(write(link.down, &go, 1), 1);
    }
    // Waits for every machine to end; their exit statuses.
    std::vector<int> Finish()
    {
        std::vector<int> statuses;
        for (pid_t& pid : machines) {
            int status = -1;
            for (int i = 0; i < 600 && waitpid(pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            statuses.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status));
            pid = -1;
        }
        return statuses;
    }

    // The workbook the teacher opens, read on the server itself: each pupil's count of runs.
    std::map<std::wstring, int> RunsInWorkbook() const
    {
        std::map<std::wstring, int> runs;
        for (const WorkbookFolder::Sheet& sheet : WorkbookFolder::Sheets(share / "results" / kWorkbook))
            runs[sheet.name] = static_cast<int>(std::count(sheet.rows.begin(), sheet.rows.end(), L""));
        return runs;
    }
    // Each pupil's sheet in the shared workbook holds from `least` to `most` runs.
    void ExpectWorkbookBehindBy(int least, int most) const
    {
        const std::map<std::wstring, int> held = RunsInWorkbook();
        for (const auto& [pupil, rounds] : Expected(most)) {
            const auto found = held.find(pupil);
            const int runs = found == held.end() ? 0 : found->second;
            EXPECT_GE(runs, least) << platform::WideToUtf8(pupil);
            EXPECT_LE(runs, most) << platform::WideToUtf8(pupil);
        }
    }
    std::map<std::wstring, int> Expected(int rounds) const
    {
        std::map<std::wstring, int> runs;
        for (int machine = 0; machine < kMachines; ++machine)
            runs[L"Ученик " + std::to_wstring(machine + 1)] = rounds;
        return runs;
    }
    // Nothing was left in the shared folder but the workbook and its runs, and no machine wrote into the
    // folder it ran in.
    void ExpectNothingElse() const
    {
        for (const auto& entry : fs::directory_iterator(share / "results")) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == kWorkbook || name == ClassWorkbook::RunsFolderOf(kWorkbook).string()) << name;
        }
        for (int machine = 0; machine < kMachines; ++machine) {
            const fs::path cwd = root / ("machine-" + std::to_string(machine)) / "cwd";
            EXPECT_TRUE(fs::is_empty(cwd)) << "machine " << machine << " wrote into its current folder";
        }
    }
    int RunFiles() const
    {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(share / "results" / ClassWorkbook::RunsFolderOf(kWorkbook)))
            n += entry.path().extension() == ".run";
        return n;
    }

    fs::path root, share;
    int port = 0;
    pid_t sshd = -1;
    std::vector<pid_t> machines;
};

TEST_F(LabShare, FourMachinesSavingAtTheSameMomentsForTenRoundsLoseNoRun)
{
    constexpr int kRounds = 10;
    std::vector<Link> links;
    // The worst order of a busy share: machine 0 writes its run at once but the workbook slowly, the others
    // their runs a moment later, so machine 0's compile, without their runs, is renamed after theirs.
    const auto slow = [](bool workbook, int ms) {
        return [workbook, ms](int) {
            SharedFile::afterPieceForTesting = [workbook, ms](std::size_t written, std::size_t total) {
                if ((total > 8 * 1024) == workbook && written == std::min<std::size_t>(total, 16 * 1024))
                    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                return true;
            };
        };
    };
    links.push_back(Start(0, kRounds, slow(true, 1000)));
    for (int machine = 1; machine < kMachines; ++machine)
        links.push_back(Start(machine, kRounds, slow(false, 300)));
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const Link& link : links)
            ASSERT_EQ(Hear(link), 'r');
        for (const Link& link : links)
            Go(link);
        for (int machine = 0; machine < kMachines; ++machine)
            EXPECT_EQ(Hear(links[machine]), 'S') << "machine " << machine << " saved into the shared folder";
        // Once the round's saves are told done, no run is lost: each is a file among the runs. The shared
        // workbook holds every earlier round's run; a run of this round may still be missing where the last
        // compile renamed, on a busy machine, later than the others' checks and its listing of the share was
        // stale: the next save or the teacher's compile takes it in.
        EXPECT_EQ(RunFiles(), kMachines * (round + 1));
        ExpectWorkbookBehindBy(round, round + 1);
    }
    EXPECT_THAT(Finish(), testing::Each(0));
    EXPECT_EQ(RunFiles(), kMachines * kRounds);
    ExpectWorkbookBehindBy(kRounds - 1, kRounds);
    // The teacher's compile from the runs themselves, as `--class-workbook` makes it, holds every run.
    const fs::path compiled = root / "teacher.xls";
    const fs::path shared = share / "results" / kWorkbook;
    ClassWorkbook::Compile(shared, {ClassWorkbook::RunsFolderOf(shared)}, {}, compiled);
    std::map<std::wstring, int> runs;
    for (const WorkbookFolder::Sheet& sheet : WorkbookFolder::Sheets(compiled))
        runs[sheet.name] = static_cast<int>(std::count(sheet.rows.begin(), sheet.rows.end(), L""));
    EXPECT_EQ(runs, Expected(kRounds)) << "every run is in the workbook the teacher compiles";
    for (int machine = 0; machine < kMachines; ++machine)
        EXPECT_FALSE(fs::exists(root / ("machine-" + std::to_string(machine)) / "data/ZELV"))
            << "nothing in own folders";
    for (const auto& entry : fs::directory_iterator(share / "results"))
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << "no damaged copies";
    ExpectNothingElse();
}

TEST_F(LabShare, AMachineStoppedForThirtySecondsInTheMiddleOfItsSaveLosesNothingAndHoldsNobodyUp)
{
    constexpr int kRounds = 3;
    std::vector<Link> links;
    // Machine 0 stops in round 1 half-way through writing its run, as a laptop shut mid-save.
    links.push_back(Start(0, kRounds, [](int round) {
        if (round == 1)
            SharedFile::afterPieceForTesting = [stopped = false](std::size_t, std::size_t) mutable {
                if (!std::exchange(stopped, true))
                    raise(SIGSTOP);
                return true;
            };
    }));
    for (int machine = 1; machine < kMachines; ++machine)
        links.push_back(Start(machine, kRounds));
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int machine = 0; machine < kMachines; ++machine)
            if (round != 2 || machine != 0) {
                ASSERT_EQ(Hear(links[machine]), 'r');
            }
        for (int machine = 0; machine < kMachines; ++machine)
            if (round != 2 || machine != 0)
                Go(links[machine]);
        if (round == 1) {
            int status = 0;
            ASSERT_EQ(waitpid(machines[0], &status, WUNTRACED), machines[0]);
            ASSERT_TRUE(WIFSTOPPED(status));
            const auto stopped = Clock::now();
            for (int machine = 1; machine < kMachines; ++machine)
                EXPECT_EQ(Hear(links[machine], 20), 'S') << "machine " << machine << " is not held up";
            EXPECT_LT(Clock::now() - stopped, std::chrono::seconds(20));
            // The others play the next round while it sleeps.
            for (int machine = 1; machine < kMachines; ++machine)
                ASSERT_EQ(Hear(links[machine]), 'r');
            for (int machine = 1; machine < kMachines; ++machine)
                Go(links[machine]);
            for (int machine = 1; machine < kMachines; ++machine)
                EXPECT_EQ(Hear(links[machine], 20), 'S');
            std::this_thread::sleep_until(stopped + std::chrono::seconds(30));
            kill(machines[0], SIGCONT);
            EXPECT_EQ(Hear(links[0]), 'S') << "the stopped machine's save completes";
            ASSERT_EQ(Hear(links[0]), 'r');
            Go(links[0]);
            EXPECT_EQ(Hear(links[0]), 'S');
            ++round;
            continue;
        }
        for (int machine = 0; machine < kMachines; ++machine)
            EXPECT_EQ(Hear(links[machine]), 'S') << "machine " << machine;
    }
    EXPECT_THAT(Finish(), testing::Each(0));
    EXPECT_EQ(RunFiles(), kMachines * kRounds);
    EXPECT_EQ(RunsInWorkbook(), Expected(kRounds));
    ExpectNothingElse();
}

TEST_F(LabShare, AShareThatDropsOutMidLessonKeepsTheRunsInTheOwnFolderAndForwardsThemWhenItIsBack)
{
    constexpr int kRounds = 4;
    std::vector<Link> links;
    for (int machine = 0; machine < kMachines; ++machine)
        links.push_back(Start(machine, kRounds));
    const std::vector<char> away = {'S', 'O', 'O', 'S'};
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const Link& link : links)
            ASSERT_EQ(Hear(link), 'r');
        // The last machine's share drops out before round 1 and is back for round 3.
        if (round == 1)
            Unmount(kMachines - 1);
        if (round == 3) {
            ASSERT_TRUE(Mount(kMachines - 1));
        }
        for (const Link& link : links)
            Go(link);
        for (int machine = 0; machine < kMachines; ++machine)
            EXPECT_EQ(Hear(links[machine]), machine == kMachines - 1 ? away[static_cast<std::size_t>(round)] : 'S')
                << "machine " << machine;
    }
    EXPECT_THAT(Finish(), testing::Each(0));
    EXPECT_EQ(RunFiles(), kMachines * kRounds) << "the runs kept while the share was away arrived";
    EXPECT_EQ(RunsInWorkbook(), Expected(kRounds));
    const fs::path waiting = root / ("machine-" + std::to_string(kMachines - 1)) / "data/ZELV" /
                             fs::path(kWorkbook).replace_extension(".waiting");
    EXPECT_TRUE(fs::is_empty(waiting)) << "nothing waits any more";
    ExpectNothingElse();
}

}
