// Process-level figures of the exercise itself, each in a fresh process:
//   dorvelin_probe idle start|task SECONDS  processor time over SECONDS on the still start screen or first
//                                          task screen, shown on the screen, as a share of one core (percent)
//   dorvelin_probe road                     peak resident memory (MB) over a child's road on the test backend:
//                                          start screen, first task with its note, example and a menu, results
#include "../ExerciseDriver.h"

#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ProcessorSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

Uint32 WakeUp(Uint32 interval, void*)
{
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
    return interval;
}

// VmHWM of this process, in MB.
double PeakResidentMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

std::filesystem::path ResultsFolder()
{
    return std::filesystem::temp_directory_path() / ("dorvelin-probe-" + std::to_string(getpid()));
}

int Idle(bool task, double seconds)
{
    double share = 0;
    {
        ExerciseDriver driver(false, ResultsFolder());
        if (task)
            driver.ToFirstTask();
        // Whatever starts with the screen (the narration, a first blink) is let run out before counting.
        driver.Wait(3000);
        const double start = Now(), used = ProcessorSeconds();
        const SDL_TimerID timer = SDL_AddTimer(static_cast<Uint32>(seconds * 1000), WakeUp, nullptr);
        while (Now() - start < seconds && RunMessageLoopPass(driver.window, -1)) {
        }
        share = 100.0 * (ProcessorSeconds() - used) / (Now() - start);
        SDL_RemoveTimer(timer);
    }
    std::filesystem::remove_all(ResultsFolder());
    std::printf("%.4f\n", share);
    return 0;
}

int Road()
{
    {
        ExerciseDriver driver(true, ResultsFolder());
        driver.Wait(500);
        driver.ToFirstTask();
        driver.OpenNoteExampleAndMenu();
        driver.Wait(500);
        driver.ToResults();
    }
    std::filesystem::remove_all(ResultsFolder());
    std::printf("%.1f\n", PeakResidentMb());
    return 0;
}

}

int main(int argc, char** argv)
{
    try {
        if (argc == 4 && std::strcmp(argv[1], "idle") == 0 &&
            (std::strcmp(argv[2], "start") == 0 || std::strcmp(argv[2], "task") == 0))
            return Idle(std::strcmp(argv[2], "task") == 0, std::atof(argv[3]));
        if (argc == 2 && std::strcmp(argv[1], "road") == 0)
            return Road();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s idle start|task SECONDS | road\n", argv[0]);
    return 2;
}
