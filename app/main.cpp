// Entry point: the exercise opens on its start screen and runs until its window closes. A start-up failure
// (no display, no render device) ends with its message on standard error and status 1; a command line it
// does not understand ends with the usage and status 2; --help and --version answer on standard output.
#include "app/AppInstance.h"
#include "app/IMWindow.h"
#include "app/MainWindow.h"
#include "exercise/App.h"
#include "exercise/ClassWorkbook.h"
#include "exercise/ResultsLocation.h"
#include "graphics/EngineError.h"
#include "platform/TextEncoding.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>

extern char** environ;

namespace {

constexpr const char* kTitle = "03862 Упражнение «Дорвелин»";
constexpr const char* kUsage = "usage: %s [--results-folder FOLDER | --class-workbook [FOLDER]]\n"
                               "  --results-folder FOLDER  keep the results workbook in FOLDER for this run\n"
                               "  --class-workbook [FOLDER]  compile the class's results from FOLDER (default:\n"
                               "                           the results folder) into your own folder and open them\n"
                               "  --help                   show this help and exit\n"
                               "  --version                show the version and exit\n";

enum class Options { Run, Help, Version, Wrong, ClassWorkbook };

std::filesystem::path classFolder;

// Takes the options in; an answer to give instead of running when one asks for it or is not understood.
Options ReadOptions(int argc, char** argv)
{
    constexpr std::string_view kFolder = "--results-folder";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return Options::Help;
        if (arg == "--version")
            return Options::Version;
        if (arg == "--class-workbook") {
            if (i + 1 < argc && argv[i + 1][0] != '-' && argv[i + 1][0] != '\0')
                classFolder = argv[++i];
            if (i + 1 < argc) {
                std::fprintf(stderr, "%s: --class-workbook takes at most one folder\n", argv[0]);
                return Options::Wrong;
            }
            return Options::ClassWorkbook;
        }
        if (arg == kFolder && i + 1 < argc && argv[i + 1][0] != '\0') {
            ResultsLocation::SetCommandLineFolder(argv[++i]);
        } else if (arg.starts_with(kFolder) && arg.size() > kFolder.size() + 1 && arg[kFolder.size()] == '=') {
            ResultsLocation::SetCommandLineFolder(std::string(arg.substr(kFolder.size() + 1)));
        } else {
            std::fprintf(stderr, "%s: can't use the argument \"%s\"\n", argv[0], argv[i]);
            return Options::Wrong;
        }
    }
    return Options::Run;
}

}

// The teacher's view: every run of the results folder compiled into a workbook in the teacher's own
// folder (a drop folder's pupils can't compile one themselves), then opened with the desktop's spreadsheet.
int ClassWorkbookCommand(const char* program)
{
    namespace fs = std::filesystem;
    const fs::path folder = classFolder.empty() ? ResultsLocation::Folder() : classFolder;
    const fs::path workbook = folder / (std::string(kTitle) + ".xls");
    const fs::path into = ResultsLocation::OwnFolder() / "Класс" / (std::string(kTitle) + ".xls");
    std::error_code error;
    fs::create_directories(into.parent_path(), error);
    if (error) {
        std::fprintf(stderr, "%s: %s: %s\n", program, into.parent_path().c_str(), error.message().c_str());
        return 1;
    }
    const ClassWorkbook::Outcome outcome =
        ClassWorkbook::Compile(workbook, {ClassWorkbook::RunsFolderOf(workbook), folder}, {}, into);
    for (const ClassWorkbook::Refused& refused : outcome.refused)
        std::fprintf(stderr, "%s: %s: not taken (%s)\n", program, refused.file.c_str(),
                     refused.notOurs ? "no run of the exercise"
                                     : platform::WideToUtf8(SharedFile::Told(refused.why)).c_str());
    if (!outcome.written) {
        std::fprintf(stderr, "%s: %s\n", program, outcome.error.c_str());
        return 1;
    }
    std::printf("%s: %zu runs from %s\n", into.c_str(), outcome.runs.size(), folder.c_str());
    std::fflush(stdout);
    // The path goes to the opener as one argument, never through a shell.
    std::string opener = "xdg-open", file = into.string();
    char* arguments[] = {opener.data(), file.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, arguments, environ) != 0) {
        std::fprintf(stderr, "%s: xdg-open can't be started; open %s by hand\n", program, file.c_str());
        return 0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "%s: xdg-open could not open %s\n", program, file.c_str());
    return 0;
}

int main(int argc, char** argv)
{
    switch (ReadOptions(argc, argv)) {
    case Options::Run:
        break;
    case Options::Help:
        std::printf(kUsage, argv[0]);
        return 0;
    case Options::Version:
        std::printf("dorvelin %s\n", DORVELIN_VERSION);
        return 0;
    case Options::ClassWorkbook:
        return ClassWorkbookCommand(argv[0]);
    case Options::Wrong:
        std::fprintf(stderr, kUsage, argv[0]);
        return 2;
    }
    try {
        App* app = AppInstance(L"03862 Упражнение «Дорвелин»");
        EndOnHangUpAsOnTerminate();
        app->ShowStartScreen();
        if (const char* exit = std::getenv("DORVELIN_EXIT_AFTER_FIRST_FRAME"); exit && *exit == '1') {
            // Start-up benchmarks time the way to the first shown frame: one pass draws and presents it,
            // then the moment is printed and the process ends without tearing anything down.
            RunMessageLoopPass(g_mainWindow, 0);
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fflush(stdout);
            std::_Exit(0);
        }
        RunMessageLoop(g_mainWindow);
        App::ReleaseInstance();
    } catch (const EngineError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return error.Status();
    }
    return 0;
}
