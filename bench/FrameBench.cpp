// The cost of drawing the whole task screen (both file manager windows, the note, the file menu open) once,
// against a bare SDL loop that draws the same textured triangles from textures of the same sizes: on the
// software device of the tests and on the screen's accelerated renderer (needs a display).
#include "ExerciseDriver.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <unistd.h>
#include <vector>

extern "C" int __real_SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                                         int numVertices, const int* indices, int numIndices);

namespace {

// One draw of the program's, kept to be replayed by the anchor.
struct Draw {
    SDL_Texture* texture;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

bool g_recording = false;
std::vector<Draw> g_draws;
// Draws of the program's since the count was last reset.
int g_drawCount = 0;

}

// The linker sends the program's draws here (-Wl,--wrap), so a frame's quads can be counted and replayed.
extern "C" int __wrap_SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
                                         int numVertices, const int* indices, int numIndices)
{
    ++g_drawCount;
    if (g_recording)
        g_draws.push_back(Draw{texture, std::vector<SDL_Vertex>(vertices, vertices + numVertices),
                               std::vector<int>(indices, indices + numIndices)});
    return __real_SDL_RenderGeometry(renderer, texture, vertices, numVertices, indices, numIndices);
}

namespace {

struct TextureShape {
    int width, height;
    Uint32 format;
    SDL_ScaleMode scale;
};

// A recorded frame with the shapes of its textures, taken while they still live.
struct RecordedFrame {
    std::vector<Draw> draws;
    std::map<SDL_Texture*, TextureShape> textures;
};

RecordedFrame g_frame[2];   // [software, accelerated]

std::filesystem::path ResultsFolder()
{
    return std::filesystem::temp_directory_path() / ("dorvelin-bench-" + std::to_string(getpid()));
}

void BM_TaskScreenFrame(benchmark::State& state)
{
    const bool accelerated = state.range(0) != 0;
    if (accelerated && !std::getenv("DISPLAY")) {
        state.SkipWithError("no display for the accelerated renderer");
        return;
    }
    ExerciseDriver driver(!accelerated, ResultsFolder());
    driver.ToFirstTask();
    driver.OpenNoteExampleAndMenu();
    // One frame recorded for its count and the anchor.
    RecordedFrame& recorded = g_frame[accelerated ? 1 : 0];
    g_draws.clear();
    g_recording = true;
    driver.window->Invalidate(true);
    driver.window->RenderFrame();
    g_recording = false;
    recorded.draws = g_draws;
    recorded.textures.clear();
    for (const Draw& d : recorded.draws)
        if (d.texture && !recorded.textures.count(d.texture)) {
            TextureShape shape{};
            SDL_QueryTexture(d.texture, &shape.format, nullptr, &shape.width, &shape.height);
            SDL_GetTextureScaleMode(d.texture, &shape.scale);
            recorded.textures[d.texture] = shape;
        }
    for (auto _ : state) {
        g_drawCount = 0;
        driver.window->Invalidate(true);
        driver.window->RenderFrame();
    }
    // The draws of the last frame timed, which the anchor's replayed frame should match.
    state.counters["quads"] = static_cast<double>(g_drawCount);
    std::filesystem::remove_all(ResultsFolder());
}
BENCHMARK(BM_TaskScreenFrame)->ArgName("accelerated")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The bare loop: clear, the recorded triangles from textures of the recorded sizes, present.
void BM_TaskScreenFrameAnchor(benchmark::State& state)
{
    const bool accelerated = state.range(0) != 0;
    const RecordedFrame& recorded = g_frame[accelerated ? 1 : 0];
    if (recorded.draws.empty()) {
        state.SkipWithError("the program's frame was not recorded (run BM_TaskScreenFrame first)");
        return;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (accelerated) {
        window = SDL_CreateWindow("anchor", 0, 0, 800, 600, 0);
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    } else {
        surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    }
    if (!renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::mt19937 random(1);
    std::map<SDL_Texture*, SDL_Texture*> mine;
    for (const auto& [theirs, shape] : recorded.textures) {
        SDL_Texture* t =
            SDL_CreateTexture(renderer, shape.format, SDL_TEXTUREACCESS_STREAMING, shape.width, shape.height);
        std::vector<Uint32> pixels(static_cast<std::size_t>(shape.width) * shape.height);
        for (auto& p : pixels)
            p = random() | 0xFF000000u;   // opaque, the cheapest a bare loop can blend
        SDL_UpdateTexture(t, nullptr, pixels.data(), shape.width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, shape.scale);
        mine[theirs] = t;
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const Draw& d : recorded.draws)
            __real_SDL_RenderGeometry(renderer, d.texture ? mine[d.texture] : nullptr, d.vertices.data(),
                                      static_cast<int>(d.vertices.size()), d.indices.data(),
                                      static_cast<int>(d.indices.size()));
        SDL_RenderPresent(renderer);
    }
    state.counters["quads"] = static_cast<double>(recorded.draws.size());
    for (auto& [theirs, t] : mine)
        SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer);
    if (surface)
        SDL_FreeSurface(surface);
    if (window)
        SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(BM_TaskScreenFrameAnchor)
    ->ArgName("accelerated")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}
