// Checks the built-in recordings and videos as the players will see them: format, length, frame size and rate.
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResourceNames.h"
#include "support/TheoraPackets.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace {

// ---- Ogg Vorbis from memory, through the same kind of callbacks the sound engine uses ----

struct MemoryReader {
    std::span<const std::uint8_t> data;
    std::size_t position = 0;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source)
{
    auto* reader = static_cast<MemoryReader*>(source);
    const std::size_t wanted = size * count;
    const std::size_t left = reader->data.size() - reader->position;
    const std::size_t n = std::min(wanted, left);
    std::memcpy(out, reader->data.data() + reader->position, n);
    reader->position += n;
    return size == 0 ? 0 : n / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* reader = static_cast<MemoryReader*>(source);
    ogg_int64_t base = 0;
    switch (whence) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<ogg_int64_t>(reader->position);
        break;
    case SEEK_END:
        base = static_cast<ogg_int64_t>(reader->data.size());
        break;
    default:
        return -1;
    }
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(reader->data.size()))
        return -1;
    reader->position = static_cast<std::size_t>(target);
    return 0;
}

long TellMemory(void* source)
{
    return static_cast<long>(static_cast<MemoryReader*>(source)->position);
}

struct SoundFacts {
    int channels = 0;
    long rate = 0;
    double seconds = 0;
    int peak = 0;   // largest absolute 16-bit sample after decoding
};

// Decodes the whole recording; nullopt when it is not Ogg Vorbis.
std::optional<SoundFacts> InspectSound(std::span<const std::uint8_t> data)
{
    MemoryReader reader{data};
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return std::nullopt;
    SoundFacts facts;
    const vorbis_info* info = ov_info(&file, -1);
    facts.channels = info->channels;
    facts.rate = info->rate;
    facts.seconds = static_cast<double>(ov_pcm_total(&file, -1)) / static_cast<double>(info->rate);
    char buffer[8192];
    int section = 0;
    for (;;) {
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got <= 0)
            break;
        for (long i = 0; i + 1 < got; i += 2) {
            std::int16_t sample;
            std::memcpy(&sample, buffer + i, 2);
            facts.peak = std::max(facts.peak, std::abs(static_cast<int>(sample)));
        }
    }
    ov_clear(&file);
    return facts;
}

// ---- Ogg Theora headers and packets ----

struct VideoFacts {
    int logicalStreams = 0;
    th_info info{};               // a copy of the decoded headers' frame description
    long dataPackets = 0;         // packets after the three headers, one per frame for the player
    ogg_int64_t lastFrame = -1;   // frame number of the last granule position seen
};

// Reads the stream page by page; nullopt when it holds no complete Theora header set.
std::optional<VideoFacts> InspectVideo(std::span<const std::uint8_t> data)
{
    VideoFacts facts;
    const TheoraPackets read = ReadTheoraPackets(data, [&](th_dec_ctx* decoder, ogg_packet& packet) {
        ++facts.dataPackets;
        if (packet.granulepos >= 0)
            facts.lastFrame = th_granule_frame(decoder, packet.granulepos);
        return true;
    });
    if (!read.headersDecoded)
        return std::nullopt;
    facts.logicalStreams = read.logicalStreams;
    facts.info = read.info;
    return facts;
}

// ---- the tables ----

struct SoundCase {
    const wchar_t* name;
    double minSeconds;
    double maxSeconds;
};

// Lengths as made by tools/media: a single word, the error tones, the two narrations.
constexpr SoundCase kSounds[] = {
    {L"bravo_sound", 0.5, 3.0},           {L"gotovo_sound", 0.5, 3.0},   {L"molodec_sound", 0.5, 3.0},
    {L"otlichno_sound", 0.5, 3.0},        {L"ura_sound", 0.5, 3.0},      {kNotDoneSound, 0.15, 0.5},
    {kInstructionNarration, 40.0, 120.0}, {L"ENDHELPSOUND", 15.0, 60.0},
};

struct VideoCase {
    const wchar_t* name;
    unsigned width;
    unsigned height;
    unsigned fps;
    double minSeconds;
    double maxSeconds;
};

constexpr VideoCase kVideos[] = {
    {kInstructionVideo, 800, 600, 25, 40.0, 120.0}, {L"bravo_video", 320, 240, 12, 2.0, 4.0},
    {L"gotovo_video", 320, 240, 12, 2.0, 4.0},      {L"molodec_video", 320, 240, 12, 2.0, 4.0},
    {L"otlichno_video", 320, 240, 12, 2.0, 4.0},    {L"ura_video", 320, 240, 12, 2.0, 4.0},
};

std::string Narrow(const wchar_t* name)
{
    std::string out;
    for (const wchar_t* p = name; *p; ++p)
        out += static_cast<char>(*p);
    return out;
}

void PrintTo(const SoundCase& c, std::ostream* os)
{
    *os << Narrow(c.name);
}

void PrintTo(const VideoCase& c, std::ostream* os)
{
    *os << Narrow(c.name);
}

class BuiltInSound : public ::testing::TestWithParam<SoundCase> {};
class BuiltInVideo : public ::testing::TestWithParam<VideoCase> {};

TEST_P(BuiltInSound, IsMonoVorbisOfPlausibleLengthWithoutClipping)
{
    const SoundCase& c = GetParam();
    const auto data = platform::FindEmbeddedResource(c.name);
    ASSERT_FALSE(data.empty()) << "missing resource";
    const auto facts = InspectSound(data);
    ASSERT_TRUE(facts.has_value()) << "not Ogg Vorbis";
    EXPECT_EQ(facts->rate, 44100);
    EXPECT_EQ(facts->channels, 1);
    EXPECT_GE(facts->seconds, c.minSeconds);
    EXPECT_LE(facts->seconds, c.maxSeconds);
    // Normalised with peaks under -1.5 dBTP; a decoded sample near full scale means the level went wrong.
    EXPECT_LT(facts->peak, 31000);
    // And it must actually be heard: louder than -18 dBFS somewhere (the soft error tones peak near -13 dBFS).
    EXPECT_GT(facts->peak, 4096);
}

TEST_P(BuiltInVideo, IsTheoraOfTheRightSizeRateAndLength)
{
    const VideoCase& c = GetParam();
    const auto data = platform::FindEmbeddedResource(c.name);
    ASSERT_FALSE(data.empty()) << "missing resource";
    const auto facts = InspectVideo(data);
    ASSERT_TRUE(facts.has_value()) << "no Theora headers";
    const th_info& info = facts->info;
    EXPECT_EQ(facts->logicalStreams, 1) << "the video carries no sound of its own";
    EXPECT_EQ(info.pic_width, c.width);
    EXPECT_EQ(info.pic_height, c.height);
    // The coded frame is the picture rounded up to whole 16 x 16 blocks (800 x 600 is coded as 800 x 608);
    // the player shows the top-left picture area of the decoded frame, so the picture must start at (0, 0).
    EXPECT_EQ(info.frame_width, (c.width + 15) / 16 * 16);
    EXPECT_EQ(info.frame_height, (c.height + 15) / 16 * 16);
    EXPECT_EQ(info.pic_x, 0u);
    EXPECT_EQ(info.pic_y, 0u);
    EXPECT_EQ(info.pixel_fmt, TH_PF_420);
    ASSERT_GT(info.fps_denominator, 0u);
    EXPECT_EQ(info.fps_numerator, c.fps * info.fps_denominator);
    // The player counts frames by packets: every frame must have its own packet, none left out as a duplicate.
    EXPECT_EQ(facts->dataPackets, facts->lastFrame + 1);
    const double seconds = static_cast<double>(facts->dataPackets) / c.fps;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
}

TEST(BuiltInMedia, InstructionVideoLastsAsLongAsItsNarration)
{
    const auto video = InspectVideo(platform::FindEmbeddedResource(kInstructionVideo));
    const auto narration = InspectSound(platform::FindEmbeddedResource(kInstructionNarration));
    ASSERT_TRUE(video.has_value());
    ASSERT_TRUE(narration.has_value());
    const double videoSeconds = static_cast<double>(video->dataPackets) / 25.0;
    EXPECT_NEAR(videoSeconds, narration->seconds, 1.0);
}

// Every praise animation draws all its shapes inside its picture, clear of the faded band along the edges:
// every decoded frame is the cloud's white there, luma as at the corner and no colour, give or take the few
// levels the decoder's smoothing of block edges carries over from a shape just inside. A shape crossing an
// edge would be cut, or shown half faded, along a straight line.
class PraiseVideo : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(PraiseVideo, EveryFrameIsTheCloudsWhiteAlongItsEdges)
{
    const auto data = platform::FindEmbeddedResource(GetParam());
    ASSERT_FALSE(data.empty());
    // The faded band is 32 shown pixels wide; the frame is shown squeezed from 240 rows to 200.
    constexpr unsigned kBandX = 32, kBandY = 39;
    int frames = 0;
    int worst[3] = {0, 0, 0};
    std::string where[3];
    const TheoraPackets read = ReadTheoraPackets(data, [&](th_dec_ctx* decoder, ogg_packet& packet) {
        if (th_decode_packetin(decoder, &packet, nullptr) < 0)
            return false;
        th_ycbcr_buffer planes;
        th_decode_ycbcr_out(decoder, planes);
        const auto at = [&](int plane, unsigned x, unsigned y) {
            return int(planes[plane].data[static_cast<std::ptrdiff_t>(y) * planes[plane].stride + x]);
        };
        const int white = at(0, 0, 0);
        for (int plane = 0; plane < 3; ++plane) {
            const unsigned shift = plane == 0 ? 0 : 1;   // 4:2:0 colour planes are half the size each way
            const unsigned w = 320 >> shift, h = 240 >> shift, bx = kBandX >> shift, by = kBandY >> shift;
            for (unsigned y = 0; y < h; ++y)
                for (unsigned x = 0; x < w; ++x) {
                    if (x >= bx && x < w - bx && y >= by && y < h - by)
                        continue;
                    const int apart = std::abs(at(plane, x, y) - (plane == 0 ? white : 128));
                    if (apart > worst[plane]) {
                        worst[plane] = apart;
                        where[plane] = std::to_string(x << shift) + "," + std::to_string(y << shift) + " of frame " +
                                       std::to_string(frames);
                    }
                }
        }
        ++frames;
        return true;
    });
    ASSERT_TRUE(read.headersDecoded);
    EXPECT_GT(frames, 24);
    EXPECT_LE(worst[0], 4) << "a shape reaches into the edge band: luma " << worst[0] << " off white at " << where[0];
    for (int plane : {1, 2})
        EXPECT_LE(worst[plane], 8) << "a shape's colour reaches into the edge band: " << worst[plane] << " off at "
                                   << where[plane];
}

INSTANTIATE_TEST_SUITE_P(All, PraiseVideo,
                         ::testing::Values(L"bravo_video", L"gotovo_video", L"molodec_video", L"otlichno_video",
                                           L"ura_video"),
                         [](const auto& p) { return Narrow(p.param); });
INSTANTIATE_TEST_SUITE_P(All, BuiltInSound, ::testing::ValuesIn(kSounds),
                         [](const auto& p) { return Narrow(p.param.name); });
INSTANTIATE_TEST_SUITE_P(All, BuiltInVideo, ::testing::ValuesIn(kVideos),
                         [](const auto& p) { return Narrow(p.param.name); });

}
