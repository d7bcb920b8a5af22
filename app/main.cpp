// Entry point: the exercise opens on its start screen and runs until its window closes. A start-up failure
// (no display, no render device) ends with its message on standard error and status 1; a command line it
// does not understand ends with the usage and status 2; --help and --version answer on standard output.
#include "app/AppInstance.h"
#include "app/IMWindow.h"
#include "app/MainWindow.h"
#include "exercise/App.h"
#include "exercise/ResultsLocation.h"
#include "graphics/EngineError.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {

constexpr const char* kUsage = "usage: %s [--results-folder FOLDER]\n"
                               "  --results-folder FOLDER  keep the results workbook in FOLDER for this run\n"
                               "  --help                   show this help and exit\n"
                               "  --version                show the version and exit\n";

enum class Options { Run, Help, Version, Wrong };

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
    case Options::Wrong:
        std::fprintf(stderr, kUsage, argv[0]);
        return 2;
    }
    try {
        App* app = AppInstance(L"03862 Упражнение «Дорвелин»");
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
