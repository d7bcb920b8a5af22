// The committed instruction video held against today's program: the recorder's demonstration is played again
// with the lengths the video was recorded with, and at the end of a few scenes the program's frame (with the
// recorder's pointer and band) is compared with the video's frame of the same number, outside the caption
// band, within the coding's tolerance. A change of the screens that the video was not recorded again for
// shows here; tools/media/make_instruction.sh records it again.
//
// The moments are the ends of scenes whose picture shows no open menu and no name being typed, so that a
// change of how menus light their rows or how a rename field shows its text does not count as drift; the
// file names the demonstration typed show there as finished labels.
#include "media/YCbCrToBgrx.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResourceNames.h"
#include "support/PngFiles.h"
#include "support/TheoraPackets.h"
#include "tools/video/FrameOverlay.h"
#include "tools/video/InstructionTake.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The ends of these scenes: the untouched screen, the task note open, a file dragged into the new folder, the
// folder holding the pasted files, back at the top, the pointer on «Готово».
const std::set<std::string> kMoments = {"intro", "task3", "drag", "paste", "up", "done"};
// A pixel differs when a channel is this far off: the coding smears sharp edges by less.
constexpr int kChannelTolerance = 64;
// The share of compared pixels that may differ so: some times what the coding leaves on a fresh recording
// (under 0.08 %), far less than a window, a button or a note out of place.
constexpr double kMaxShareOff = 0.002;

bool InBand(int x, int y)
{
    return x >= FrameOverlay::kBandLeft - 2 && x <= FrameOverlay::kBandRight + 1 && y >= FrameOverlay::kBandTop - 2 &&
           y <= FrameOverlay::kBandBottom + 1;
}

}

TEST(InstructionVideoDrift, TheVideoShowsTheScreensAsTodaysProgramDrawsThem)
{
    const InstructionTake::Lines lines = InstructionTake::ReadTimings(DORVELIN_MEDIA_TEXT "/instruction_timing.tsv");
    // One take, keeping the last frame of each scene compared.
    std::map<std::string, platform::headless::Frame> last;
    int frames = 0;
    const std::vector<DemoRecorder::Scene> scenes = InstructionTake::Record(
        lines.spoken, "", {}, frames, [&](int, const std::string& scene, const platform::headless::Frame& frame) {
            if (kMoments.count(scene))
                last[scene] = frame;
        });
    std::map<int, std::string> moments;
    std::map<int, platform::headless::Frame> today;
    for (const DemoRecorder::Scene& scene : scenes)
        if (kMoments.count(scene.name)) {
            const int end = scene.firstFrame + scene.frameCount - 1;
            moments[end] = scene.name;
            today[end] = last[scene.name];
        }
    ASSERT_EQ(moments.size(), kMoments.size()) << "the demonstration plays every scene compared";

    // The video's frames of those numbers, in the program's own colour conversion.
    std::map<int, std::vector<std::uint8_t>> video;
    int packet = 0;
    const TheoraPackets read =
        ReadTheoraPackets(platform::FindEmbeddedResource(kInstructionVideo), [&](th_dec_ctx* decoder, ogg_packet& p) {
            if (th_decode_packetin(decoder, &p, nullptr) < 0)
                return false;
            if (moments.count(packet)) {
                th_ycbcr_buffer planes;
                th_decode_ycbcr_out(decoder, planes);
                yuv_buffer frame{};
                frame.y_width = planes[0].width;
                frame.y_height = planes[0].height;
                frame.y_stride = planes[0].stride;
                frame.uv_width = planes[1].width;
                frame.uv_height = planes[1].height;
                frame.uv_stride = planes[1].stride;
                frame.y = planes[0].data;
                frame.u = planes[1].data;
                frame.v = planes[2].data;
                std::vector<std::uint8_t>& bgrx = video[packet];
                bgrx.assign(800 * 600 * 4, 0);
                ConvertYCbCrToBgrx(frame, bgrx.data(), 800 * 4, 800, 600);
            }
            ++packet;
            return true;
        });
    ASSERT_TRUE(read.headersDecoded);
    EXPECT_EQ(packet, frames) << "the video is as long as the demonstration plays today";

    for (const auto& [n, scene] : moments) {
        SCOPED_TRACE("the end of the scene " + scene + ", frame " + std::to_string(n));
        ASSERT_TRUE(video.count(n)) << "the video ends before it";
        const platform::headless::Frame& now = today[n];
        const std::vector<std::uint8_t>& then = video[n];
        RgbImage difference{800, 600, std::vector<std::uint8_t>(800 * 600 * 3, 0)};
        long off = 0, compared = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                if (InBand(x, y))
                    continue;
                ++compared;
                const std::uint32_t p = now.At(x, y);
                const std::uint8_t* q = &then[(static_cast<std::size_t>(y) * 800 + x) * 4];
                const int worst = std::max({std::abs(int(p >> 16 & 0xFF) - q[2]), std::abs(int(p >> 8 & 0xFF) - q[1]),
                                            std::abs(int(p & 0xFF) - q[0])});
                if (worst > kChannelTolerance) {
                    ++off;
                    std::uint8_t* d = &difference.rgb[(static_cast<std::size_t>(y) * 800 + x) * 3];
                    d[0] = 255;
                }
            }
        const double share = static_cast<double>(off) / compared;
        if (share > kMaxShareOff) {
            const std::filesystem::path out = std::filesystem::path(DORVELIN_TEST_OUTPUT) / "drift";
            std::filesystem::create_directories(out);
            EXPECT_EQ(WritePng((out / (scene + "-today.png")).string(), RgbFromArgb(800, 600, now.pixels)), "");
            EXPECT_EQ(WritePng((out / (scene + "-difference.png")).string(), difference), "");
        }
        EXPECT_LE(share, kMaxShareOff) << off << " pixels differ from today's program (see test-output/drift); "
                                       << "record the video again with tools/media/make_instruction.sh";
    }
}
