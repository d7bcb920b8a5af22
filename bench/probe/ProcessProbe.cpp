// Process-level figures of the exercise itself, each in a fresh process:
//   dorvelin_probe idle start|task SECONDS  processor time over SECONDS on the still start screen or first
//                                          task screen, shown on the screen, as a share of one core (percent)
//   dorvelin_probe play video|praise SECONDS
//                                          processor time over SECONDS while the instruction video plays on the
//                                          screen, or while a praise animation plays over the first task screen
//                                          (SECONDS at most 2.5: it lasts 3 s), as a share of one core (percent)
//   dorvelin_probe road                     peak resident memory (MB) over a child's road on the screen (the
//                                          display and renderer the program uses): start screen, the instruction
//                                          skipped, the first task with its note, example and a menu
#include "../ExerciseDriver.h"

#include "platform/render/SdlTexture.h"

#include <SDL.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// A line of /proc/self/status in MB.
double StatusMb(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::size_t length = std::strlen(field);
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, length, field) == 0)
            return std::atof(line.c_str() + length) / 1024.0;
    return -1;
}

// Where the memory is at one point of the road, on standard error: resident and peak, the heap in use, and the
// pixels of the textures alive (one copy of each, at the textures' power-of-two sizes).
void Stage(const char* name)
{
    const struct mallinfo2 heap = mallinfo2();
    std::fprintf(stderr, "%-40s resident %6.1f MB  peak %6.1f MB  heap in use %6.1f MB  texture pixels %6.1f MB\n",
                 name, StatusMb("VmRSS:"), StatusMb("VmHWM:"), static_cast<double>(heap.uordblks) / 1048576.0,
                 static_cast<double>(platform::SdlTexture::MemoryInUse()) / 1048576.0);
}

// The resident memory of this process by what it maps: the heap and anonymous memory, each library, the
// program's own file (its code and the resources built into it), largest first.
void ResidentByMapping()
{
    std::ifstream maps("/proc/self/smaps");
    std::map<std::string, double> resident;
    std::string name;
    for (std::string line; std::getline(maps, line);) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 17) {
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode;
            fields >> range >> perms >> offset >> dev >> inode;
            std::getline(fields >> std::ws, name);
            if (name.empty() || name[0] == '[')
                name = name.empty() ? "anonymous" : name;
            name = name.substr(name.find_last_of('/') + 1);
        } else if (line.rfind("Rss:", 0) == 0) {
            resident[name] += std::atof(line.c_str() + 4) / 1024.0;
        }
    }
    std::vector<std::pair<double, std::string>> sorted;
    for (const auto& [what, mb] : resident)
        sorted.emplace_back(mb, what);
    std::sort(sorted.rbegin(), sorted.rend());
    for (std::size_t i = 0; i < sorted.size() && i < 12; ++i)
        std::fprintf(stderr, "    %7.1f MB  %s\n", sorted[i].first, sorted[i].second.c_str());
}

// The SDL renderer the program's window draws with, as SDL names it.
std::string WindowRenderer()
{
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        SDL_Renderer* renderer = window ? SDL_GetRenderer(window) : nullptr;
        SDL_RendererInfo info;
        if (renderer && SDL_GetRendererInfo(renderer, &info) == 0)
            return info.name;
    }
    return "unknown";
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
        while (Now() - start < seconds && RunMessageLoopPass(driver.window, -1)) {}
        share = 100.0 * (ProcessorSeconds() - used) / (Now() - start);
        SDL_RemoveTimer(timer);
    }
    std::filesystem::remove_all(ResultsFolder());
    std::printf("%.4f\n", share);
    return 0;
}

// Processor time while something moves: the instruction after the name is given, or the praise over the
// first task screen.
int Play(bool praise, double seconds)
{
    double share = 0;
    {
        ExerciseDriver driver(false, ResultsFolder());
        driver.Type("Мила");
        driver.Press(VK_RETURN);
        if (praise) {
            driver.Press(VK_ESCAPE);
            if (!driver.app->currentTaskScreen)
                throw std::runtime_error("no task screen came up");
        }
        if (praise)
            driver.app->ShowPraise();
        // The first frames (textures made, the first picture decoded) are let pass before counting.
        driver.Wait(praise ? 300 : 1000);
        if (praise)
            seconds = std::min(seconds, 2.5);
        const double start = Now(), used = ProcessorSeconds();
        const SDL_TimerID timer = SDL_AddTimer(static_cast<Uint32>(seconds * 1000), WakeUp, nullptr);
        while (Now() - start < seconds && RunMessageLoopPass(driver.window, -1)) {}
        share = 100.0 * (ProcessorSeconds() - used) / (Now() - start);
        SDL_RemoveTimer(timer);
    }
    std::filesystem::remove_all(ResultsFolder());
    std::printf("%.4f\n", share);
    return 0;
}

int Road()
{
    std::string renderer;
    {
        ExerciseDriver driver(false, ResultsFolder());
        Stage("start screen");
        driver.Wait(500);
        driver.Type("Мила");
        driver.Press(VK_RETURN);
        driver.Wait(200);
        Stage("instruction playing");
        ResidentByMapping();
        driver.Press(VK_ESCAPE);
        if (!driver.app->currentTaskScreen)
            throw std::runtime_error("no task screen came up");
        Stage("task 1");
        renderer = WindowRenderer();
        driver.OpenNoteExampleAndMenu();
        driver.Wait(500);
        Stage("task 1 with note, example and menu");
    }
    std::filesystem::remove_all(ResultsFolder());
    std::printf("%.1f %s\n", PeakResidentMb(), renderer.c_str());
    return 0;
}

}

int main(int argc, char** argv)
{
    try {
        if (argc == 4 && std::strcmp(argv[1], "idle") == 0 &&
            (std::strcmp(argv[2], "start") == 0 || std::strcmp(argv[2], "task") == 0))
            return Idle(std::strcmp(argv[2], "task") == 0, std::atof(argv[3]));
        if (argc == 4 && std::strcmp(argv[1], "play") == 0 &&
            (std::strcmp(argv[2], "video") == 0 || std::strcmp(argv[2], "praise") == 0))
            return Play(std::strcmp(argv[2], "praise") == 0, std::atof(argv[3]));
        if (argc == 2 && std::strcmp(argv[1], "road") == 0)
            return Road();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: %s idle start|task SECONDS | play video|praise SECONDS | road\n", argv[0]);
    return 2;
}
