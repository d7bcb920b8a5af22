// Playing the instruction video (resource 117) through the view the exercise uses: every frame decoded,
// converted to pixels and written into its texture; and the colour conversion alone on a decoded frame.
#include "HeadlessEngine.h"

#include "media/IMTheoraView.h"
#include "media/YCbCrToBgrx.h"
#include "platform/resources/ResourceNames.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The whole video once per iteration; the figure is the time per frame.
void BM_VideoEveryFrame(benchmark::State& state)
{
    HeadlessEngine engine;
    auto view = std::make_unique<IMTheoraView>();
    if (!view->OpenResource(ResourceNumberOf(kInstructionVideo))) {
        state.SkipWithError("resource 117 is missing");
        return;
    }
    // The first pass finds the last frame; later passes restart from frame 0 as a replay does.
    for (int n = 1; view->HasFrames() && n <= view->GetLastFrame(); ++n)
        view->ShowFrame(n);
    const int frames = view->GetKnownFrames();
    std::int64_t shown = 0;
    for (auto _ : state) {
        for (int n = 0; n < frames; ++n)
            view->ShowFrame(n);
        shown += frames;
    }
    state.counters["frames"] = frames;
    // Seconds per frame.
    state.counters["frame_time"] =
        benchmark::Counter(static_cast<double>(shown), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VideoEveryFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The conversion alone, on an 800 × 608 picture of changing content in 4:2:0.
void BM_YCbCrToBgrx800x600(benchmark::State& state)
{
    constexpr int kW = 800, kH = 608;
    std::vector<unsigned char> y(kW * kH), u(kW / 2 * kH / 2), v(kW / 2 * kH / 2);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = static_cast<unsigned char>(i * 7 + i / kW);
    for (std::size_t i = 0; i < u.size(); ++i) {
        u[i] = static_cast<unsigned char>(i * 3);
        v[i] = static_cast<unsigned char>(255 - i * 5);
    }
    const yuv_buffer frame{kW, kH, kW, kW / 2, kH / 2, kW / 2, y.data(), u.data(), v.data()};
    std::vector<std::uint8_t> out(1024 * 4 * kH);
    for (auto _ : state) {
        ConvertYCbCrToBgrx(frame, out.data(), 1024 * 4, kW, kH);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_YCbCrToBgrx800x600)->Unit(benchmark::kMicrosecond);

}
