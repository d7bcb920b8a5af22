// Building the start screen, whose cost is mostly text: its captions' glyph textures and the wrapped
// description, then the first frame that shows them. Cold starts the exercise from nothing (engine, fonts,
// pictures, no glyph made yet); warm builds the screen again in a running one, after closing the last.
#include "ExerciseDriver.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

std::filesystem::path ResultsFolder()
{
    return std::filesystem::temp_directory_path() / ("dorvelin-bench-text-" + std::to_string(getpid()));
}

// The exercise running with its start screen, as the driver leaves it.
std::unique_ptr<ExerciseDriver> Start()
{
    return std::make_unique<ExerciseDriver>(true, ResultsFolder());
}

// The start screen built and drawn once more; the one before it closed first, untimed.
void BuildAgain(benchmark::State& state, ExerciseDriver& driver)
{
    state.PauseTiming();
    const auto screens = driver.window->Children();
    for (IMControl* screen : screens)
        screen->Close();
    driver.Pass();
    state.ResumeTiming();
    driver.app->ShowStartScreen();
    driver.window->RenderFrame();
}

// From nothing: the engine, its fonts and pictures, the screen's glyphs and the first frame.
void BM_StartScreenCold(benchmark::State& state)
{
    for (auto _ : state) {
        auto driver = Start();
        driver->window->RenderFrame();
        state.PauseTiming();
        driver.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(ResultsFolder());
}
BENCHMARK(BM_StartScreenCold)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartScreenWarm(benchmark::State& state)
{
    auto driver = Start();
    driver->window->RenderFrame();
    for (auto _ : state)
        BuildAgain(state, *driver);
    std::filesystem::remove_all(ResultsFolder());
}
BENCHMARK(BM_StartScreenWarm)->Unit(benchmark::kMillisecond);

}
