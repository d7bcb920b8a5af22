// Video playback: the frame on screen follows the clock, the end is signalled once, starting again plays
// from the start, colours come out as BT.601 gives them, only the picture area of the coded frame shows,
// streams without frames and damaged streams end the animation instead of the program, and the picture
// survives a device loss.
#include "fuzz/FuzzInputs.h"
#include "media/IMAnimationBase.h"
#include "media/IMTheoraView.h"
#include "media/YCbCrToBgrx.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResourceNames.h"
#include "support/HeadlessProgram.h"
#include "support/TheoraPackets.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <span>

namespace {

using Animation = IMAnimationBase<IMTheoraView>;
namespace fs = std::filesystem;

constexpr int kBlank = -1;     // the zero-filled texture, or nothing drawn
constexpr int kUnknown = -2;   // a colour no frame has
constexpr int kSteps = 12;     // frames of the steps_* fixtures

// Luma 32 + 16 k of frame k, grey, as the conversion gives it: (74 (Y - 16)) >> 6.
int StepLevel(int k)
{
    return (74 * (16 + 16 * k)) >> 6;
}

struct Rgb {
    int r, g, b;
};
Rgb RgbOf(std::uint32_t argb)
{
    return {int(argb >> 16 & 255), int(argb >> 8 & 255), int(argb & 255)};
}
bool Near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Every whole page given its right checksum again after an edit.
void FixPageChecksums(std::vector<std::uint8_t>& d)
{
    d = fuzz::WithOggChecksums(d);
}

// Sets the header bit of the packet that starts page `index`, which a decoder refuses in a data packet.
void MarkPageAsHeader(std::vector<std::uint8_t>& d, int index)
{
    std::size_t pos = 0;
    for (int page = 0; pos + 27 <= d.size(); ++page) {
        const std::size_t segments = d[pos + 26];
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += d[pos + 27 + i];
        if (page == index) {
            ASSERT_EQ(d[pos + 5] & 1, 0) << "page " << index << " continues a packet";
            d[pos + 27 + segments] |= 0x80;
            FixPageChecksums(d);
            return;
        }
        pos += 27 + segments + body;
    }
    FAIL() << "no page " << index;
}

// The first `count` frames of a single-stream Theora video, each decoded whole and then converted as the
// player's conversion does, into rows of `pitch` bytes.
std::vector<std::vector<std::uint8_t>> WholeFramesConverted(std::span<const std::uint8_t> data, int count, int pitch)
{
    std::vector<std::vector<std::uint8_t>> frames;
    ReadTheoraPackets(data, [&](th_dec_ctx* decoder, ogg_packet& packet) {
        th_ycbcr_buffer ycbcr;
        if (th_decode_packetin(decoder, &packet, nullptr) < 0 || th_decode_ycbcr_out(decoder, ycbcr) != 0)
            return false;
        const yuv_buffer picture{ycbcr[0].width,  ycbcr[0].height, ycbcr[0].stride, ycbcr[1].width, ycbcr[1].height,
                                 ycbcr[1].stride, ycbcr[0].data,   ycbcr[1].data,   ycbcr[2].data};
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(ycbcr[0].height));
        ConvertYCbCrToBgrx(picture, pixels.data(), pitch, ycbcr[0].width, ycbcr[0].height);
        frames.push_back(std::move(pixels));
        return static_cast<int>(frames.size()) < count;
    });
    return frames;
}

class Video : public HeadlessProgram {
protected:
    const std::vector<std::uint8_t>& Data(const std::string& name)
    {
        auto& bytes = files[name];
        if (bytes.empty()) {
            std::ifstream in(fs::path(DORVELIN_TEST_DATA) / "video" / name, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            EXPECT_FALSE(bytes.empty()) << name;
        }
        return bytes;
    }
    // An animation of the window at (100, 100), counting its end and frame signals.
    Animation* Make(int width, int height, int period = 5000)
    {
        auto* a = new Animation(window, 0);
        a->framePeriod = period;
        a->SetRect(RECT{100, 100, 100 + width, 100 + height});
        a->ConnectEnd([this](const IMEvent& e) {
            EXPECT_EQ(e.type, 0);
            ++ends;
            return 0L;
        });
        a->ConnectFrame([this](const IMEvent&) {
            ++frameSignals;
            return 0L;
        });
        return a;
    }
    Animation* Play(const std::string& name, int width, int height, int period = 5000)
    {
        Animation* a = Make(width, height, period);
        const auto& bytes = Data(name);
        a->Open(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        startCounter = clock->Counter();
        a->Start();
        Pass();
        return a;
    }
    // Moves the clock to `units` of 1/60000 s after the last Start (within a microsecond) and runs a pass.
    void At(std::int64_t units)
    {
        const std::int64_t target = startCounter + (units * 1'000'000 + 59'999) / 60'000;
        if (target > clock->Counter())
            clock->AdvanceMicroseconds(target - clock->Counter());
        Pass();
    }
    void StartAgain(Animation* a)
    {
        startCounter = clock->Counter();
        a->Start();
        Pass();
    }
    Rgb PixelAt(int x, int y) { return RgbOf(platform::headless::ReadFrame().At(x, y)); }
    // Which frame of a steps_* fixture the screen shows at (x, y).
    int StepAt(int x, int y)
    {
        const Rgb p = PixelAt(x, y);
        if (Near(p, {0, 0, 0}, 3))
            return kBlank;
        for (int k = 0; k < kSteps; ++k)
            if (Near(p, {StepLevel(k), StepLevel(k), StepLevel(k)}, 4))
                return k;
        return kUnknown;
    }
    void SetUp() override
    {
        HeadlessProgram::SetUp();
        startCounter = clock->Counter();
    }

    std::map<std::string, std::vector<std::uint8_t>> files;
    std::int64_t startCounter = 0;
    int ends = 0;
    int frameSignals = 0;
};

}

// ---------------------------------------------------------------------------------------------
// Conversion

TEST(YCbCrConversion, WritesBt601InFixedPointAsBgrZero)
{
    struct Case {
        int y, cb, cr;
        std::array<int, 4> bgrx;
    };
    const Case cases[] = {
        {16, 128, 128, {0, 0, 0, 0}},          // black
        {235, 128, 128, {253, 253, 253, 0}},   // white of the studio range
        {255, 255, 255, {255, 123, 255, 0}},   // blue and red saturate
        {0, 0, 0, {0, 135, 0, 0}},             // negative sums clamp to 0
        {81, 90, 240, {0, 0, 253, 0}},         // red
        {128, 160, 96, {194, 143, 78, 0}},
    };
    for (const Case& c : cases) {
        // 48 pixels: a block of 32 and one of 16, so both vector widths meet the saturating sums.
        unsigned char y[48 * 2], u[24], v[24];
        std::memset(y, c.y, sizeof y);
        std::memset(u, c.cb, sizeof u);
        std::memset(v, c.cr, sizeof v);
        const yuv_buffer frame{48, 2, 48, 24, 1, 24, y, u, v};
        std::array<std::uint8_t, 48 * 4 * 2> out{};
        ConvertYCbCrToBgrx(frame, out.data(), 48 * 4, 48, 2);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], c.bgrx[i % 4]) << "Y " << c.y << " Cb " << c.cb << " Cr " << c.cr << " byte " << i;
    }
}

TEST(YCbCrConversion, SharesChromaPerTwoByTwoBlockFollowsNegativeStridesAndClips)
{
    // A 16 × 4 picture stored bottom-up (negative strides), each chroma sample with its own Cr, and
    // every luma sample 16 so that only the red channel moves: R = (102 (Cr - 128)) >> 6.
    constexpr int kW = 16, kH = 4;
    std::vector<unsigned char> y(kW * kH, 16), u(8 * 2, 128), v(8 * 2);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 8; ++col)
            v[row * 8 + col] = static_cast<unsigned char>(130 + 8 * (row * 8 + col));   // top chroma row first
    // Bottom-up storage: the top row is last in memory.
    std::vector<unsigned char> yUp(y), vUp(v.size());
    for (int row = 0; row < 2; ++row)
        std::memcpy(&vUp[(1 - row) * 8], &v[row * 8], 8);
    const yuv_buffer frame{kW, kH, -kW, 8, 2, -8, yUp.data() + kW * (kH - 1), u.data() + 8, vUp.data() + 8};

    // Clipped to 10 × 3 pixels inside a 12-pixel pitch: the rest keeps its guard value.
    constexpr int kPitch = 12 * 4;
    std::vector<std::uint8_t> out(kPitch * kH, 0xEE);
    ConvertYCbCrToBgrx(frame, out.data(), kPitch, 10, 3);
    for (int row = 0; row < kH; ++row)
        for (int x = 0; x < 12; ++x) {
            const std::uint8_t* p = &out[row * kPitch + x * 4];
            if (row >= 3 || x >= 10) {
                EXPECT_EQ(p[2], 0xEE) << row << "," << x;
                continue;
            }
            const int cr = 130 + 8 * ((row / 2) * 8 + x / 2);
            EXPECT_EQ(p[2], std::clamp((102 * (cr - 128)) >> 6, 0, 255)) << row << "," << x;
            EXPECT_EQ(p[3], 0);
        }
}

// Every pixel equals the documented formula, for odd widths that end in a part block, for rows whose
// chroma row is shared or not, for blocks of 32 and of 16 pixels side by side, and in the 4:2:0, 4:2:2 and 4:4:4 layouts; random samples reach both clamps.
TEST(YCbCrConversion, EveryLayoutAndWidthMatchesTheFormula)
{
    struct Layout {
        int width, height, uvWidth, uvHeight;
    };
    const Layout layouts[] = {{45, 7, 23, 4}, {64, 6, 32, 3}, {33, 5, 17, 5},  {20, 3, 20, 3},
                              {16, 1, 8, 1},  {48, 4, 24, 2}, {113, 5, 57, 3}, {96, 3, 48, 3}};
    std::mt19937 random(117);
    for (const Layout& l : layouts) {
        std::vector<unsigned char> y(l.width * l.height), u(l.uvWidth * l.uvHeight), v(u.size());
        for (auto* plane : {&y, &u, &v})
            for (auto& sample : *plane)
                sample = static_cast<unsigned char>(random());
        const yuv_buffer frame{l.width,   l.height, l.width,  l.uvWidth, l.uvHeight,
                               l.uvWidth, y.data(), u.data(), v.data()};
        const int pitch = (l.width + 3) * 4;
        std::vector<std::uint8_t> out(pitch * l.height, 0xEE);
        ConvertYCbCrToBgrx(frame, out.data(), pitch, l.width, l.height);
        const int xShift = l.uvWidth < l.width ? 1 : 0, yShift = l.uvHeight < l.height ? 1 : 0;
        for (int row = 0; row < l.height; ++row)
            for (int x = 0; x < l.width + 3; ++x) {
                const std::uint8_t* p = &out[row * pitch + x * 4];
                if (x >= l.width) {
                    ASSERT_EQ(p[0], 0xEE) << l.width << " wide, " << row << "," << x;
                    continue;
                }
                const int c =
                    std::min(row >> yShift, l.uvHeight - 1) * l.uvWidth + std::min(x >> xShift, l.uvWidth - 1);
                const int luma = 74 * (y[row * l.width + x] - 16), cb = u[c] - 128, cr = v[c] - 128;
                const std::array<int, 4> expected{std::clamp((luma + 129 * cb) >> 6, 0, 255),
                                                  std::clamp((luma - 25 * cb - 52 * cr) >> 6, 0, 255),
                                                  std::clamp((luma + 102 * cr) >> 6, 0, 255), 0};
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(p[k], expected[k]) << l.width << " wide, " << row << "," << x << " byte " << k;
            }
    }
}

// ---------------------------------------------------------------------------------------------
// Opening

TEST_F(Video, FrameTexturesAreNamedByACounterSharedByAllViews)
{
    Animation* first = Make(64, 48);
    Animation* second = Make(64, 48);
    first->Open(Data("steps_64x48.ogv").data(), static_cast<std::int32_t>(Data("steps_64x48.ogv").size()));
    second->Open(Data("steps_64x48.ogv").data(), static_cast<std::int32_t>(Data("steps_64x48.ogv").size()));

    // Frame 0 is decoded into the second texture and on show from the start; the first takes frame 1.
    const TextureEntry* front = g_engine->Entry(static_cast<unsigned>(first->GetTexture()));
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(front->name.rfind(L"IMTheoraView2", 0), 0u);
    const int n = std::stoi(front->name.substr(13));
    EXPECT_NE(g_engine->FindTexture(L"IMTheoraView1" + std::to_wstring(n)), g_engine->SlotCount());
    EXPECT_EQ(g_engine->Entry(static_cast<unsigned>(second->GetTexture()))->name,
              L"IMTheoraView2" + std::to_wstring(n + 1));
    EXPECT_NE(g_engine->FindTexture(L"IMTheoraView1" + std::to_wstring(n + 1)), g_engine->SlotCount());

    EXPECT_EQ(front->imageRect, (RECT{0, 0, 64, 48}));
    EXPECT_EQ(front->format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(first->GetSourceRect(), (RECT{0, 0, 64, 48}));
    EXPECT_EQ(first->GetFrame(), 0);
    EXPECT_EQ(first->GetFirstFrame(), 0);
    EXPECT_EQ(first->GetLastFrame(), INT_MAX);
    EXPECT_TRUE(first->HasFrames());

    // Deleting the views gives their textures back.
    first->Close();
    second->Close();
    Pass();
    EXPECT_EQ(g_engine->FindTexture(L"IMTheoraView1" + std::to_wstring(n)), g_engine->SlotCount());
    EXPECT_EQ(g_engine->FindTexture(L"IMTheoraView2" + std::to_wstring(n + 1)), g_engine->SlotCount());
}

// ---------------------------------------------------------------------------------------------
// Pacing

struct PacingCase {
    const char* file;
    int period;
    friend void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.file << " every " << c.period; }
};

class VideoPacing : public Video, public testing::WithParamInterface<PacingCase> {};

// Frame 0, decoded by Open, is on show from the start (never the blank texture), and from then on the
// frame due is the frame shown. No frame shows early and none is skipped.
TEST_P(VideoPacing, FrameShownFollowsTheClockAndTheEndIsSignalledOnce)
{
    const PacingCase c = GetParam();
    Animation* a = Play(c.file, 64, 48, c.period);
    EXPECT_EQ(frameSignals, 1);                                                    // Start fires it
    for (std::int64_t units = 0; units < (kSteps + 3) * c.period; units += 60) {   // 1 ms steps
        At(units);
        const std::int64_t due = units / c.period;
        SCOPED_TRACE(testing::Message() << "at " << units << " units, frame " << due << " due");
        if (due < kSteps) {
            ASSERT_EQ(a->GetFrame(), due);
            ASSERT_EQ(StepAt(132, 124), static_cast<int>(due));
            ASSERT_EQ(ends, 0);
            ASSERT_TRUE(a->IsRunning());
        } else {
            // The pass after the last frame's time ends it; the last frame stays on screen.
            ASSERT_EQ(ends, 1);
            ASSERT_FALSE(a->IsRunning());
            ASSERT_EQ(a->GetFrame(), kSteps - 1);
            ASSERT_EQ(StepAt(132, 124), kSteps - 1);
        }
    }
    EXPECT_EQ(frameSignals, 1 + (kSteps - 1));
    EXPECT_EQ(a->GetLastFrame(), kSteps - 1);
    EXPECT_EQ(a->GetKnownFrames(), kSteps);
}

INSTANTIATE_TEST_SUITE_P(Streams, VideoPacing,
                         testing::Values(PacingCase{"steps_64x48.ogv", 5000}, PacingCase{"steps_64x48.ogv", 2400},
                                         PacingCase{"audio_first_64x48.ogv", 5000}));

TEST_F(Video, TheMainLoopIsWokenWhenTheNextFrameFallsDue)
{
    Animation* a = Play("steps_64x48.ogv", 64, 48, 5000);
    // A frame lasts 83.33 ms; left alone, the loop sleeps until the next one is due (whole milliseconds,
    // rounded up), and the pass after the wake shows it.
    RunMessageLoopPass(window, -1);
    EXPECT_EQ(clock->Counter() - startCounter, 84'000);
    EXPECT_EQ(a->GetFrame(), 0);
    RunMessageLoopPass(window, -1);
    EXPECT_EQ(a->GetFrame(), 1);
    EXPECT_EQ(clock->Counter() - startCounter, 167'000);
    RunMessageLoopPass(window, -1);
    EXPECT_EQ(a->GetFrame(), 2);
    EXPECT_EQ(StepAt(132, 124), 2);
}

TEST_F(Video, ALatePassShowsThePreparedFrameAndTheNextPassCatchesUp)
{
    Animation* a = Play("steps_64x48.ogv", 64, 48, 5000);
    for (int f = 1; f <= 3; ++f)
        At(f * 5000);
    ASSERT_EQ(StepAt(132, 124), 3);

    At(7 * 5000);   // frames 4 to 6 are decoded but never shown
    EXPECT_EQ(a->GetFrame(), 7);
    EXPECT_EQ(StepAt(132, 124), 4);
    At(8 * 5000);
    EXPECT_EQ(StepAt(132, 124), 8);

    // A jump past the end finds the end of the stream; the next pass ends the animation.
    At(20 * 5000);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(StepAt(132, 124), 9);
    At(20 * 5000 + 60);
    EXPECT_EQ(ends, 1);
}

TEST_F(Video, StartingAgainShowsThePreparedFrameThenPlaysFromTheFirstFrameToTheLast)
{
    Animation* a = Play("steps_64x48.ogv", 64, 48, 5000);
    for (int f = 1; f <= kSteps; ++f)
        At(f * 5000);
    ASSERT_EQ(ends, 1);
    ASSERT_EQ(StepAt(132, 124), kSteps - 1);

    StartAgain(a);
    EXPECT_EQ(a->GetFrame(), 0);
    EXPECT_EQ(StepAt(132, 124), kSteps - 2);   // what the back texture held: the frame before the last
    for (int f = 1; f < kSteps; ++f) {
        At(f * 5000);
        ASSERT_EQ(StepAt(132, 124), f) << "second run, frame " << f;
    }
    At(kSteps * 5000);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(StepAt(132, 124), kSteps - 1);
}

// ---------------------------------------------------------------------------------------------
// Pictures

TEST_F(Video, ColoursComeOutAsBt601GivesThem)
{
    Play("colours_64x48.ogv", 64, 48, 5000);
    At(5000);   // frame 0 on screen
    struct Region {
        int x, y;
        Rgb expected;
    };
    // Two columns of 32 by three bands of 16 (see tools/video/make_fixtures.sh).
    const Region regions[] = {
        {116, 108, {0, 0, 0}},   {148, 108, {253, 253, 253}}, {116, 124, {253, 0, 0}},
        {148, 124, {0, 254, 0}}, {116, 140, {0, 0, 254}},     {148, 140, {78, 143, 194}},
    };
    for (const Region& r : regions) {
        const Rgb p = PixelAt(r.x, r.y);
        EXPECT_TRUE(Near(p, r.expected, 4)) << "at " << r.x << "," << r.y << ": " << p.r << " " << p.g << " " << p.b;
    }
}

TEST_F(Video, APictureAtAnOffsetShowsWithoutTheRestOfTheCodedFrame)
{
    // 48 × 40 at (16, 8) in a 64 × 48 frame; bands of 8 rows and 16 columns, white around the picture.
    Animation* a = Play("offset_48x40_at_16_8.ogv", 48, 40, 5000);
    EXPECT_EQ(a->GetSourceRect(), (RECT{16, 8, 64, 48}));
    EXPECT_EQ(a->GetPictureRect(), (RECT{16, 8, 64, 48}));
    At(5000);
    for (int row = 0; row < 40; row += 3)
        for (int col = 0; col < 48; col += 5) {
            const int level = (74 * (24 + 12 * (row / 8) + 64 * (col / 16) - 16)) >> 6;
            const Rgb p = PixelAt(100 + col, 100 + row);
            ASSERT_TRUE(Near(p, {level, level, level}, 5)) << "picture " << col << "," << row << ": " << p.r;
        }
    // The last row and column of the picture, next to the white padding.
    const int corner = (74 * (24 + 48 + 128 - 16)) >> 6;
    EXPECT_TRUE(Near(PixelAt(147, 139), {corner, corner, corner}, 5));
}

struct SizeCase {
    const char* file;
    int width, height;
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.file; }
};

class VideoSizes : public Video, public testing::WithParamInterface<SizeCase> {};

// Coded frames are whole 16 × 16 blocks: 40 × 30 is coded as 48 × 32, 8 × 8 as 16 × 16, which is larger
// than the 8 × 8 texture made for it.
TEST_P(VideoSizes, PicturesOfAnySizeFillTheirRectangleOnly)
{
    const SizeCase c = GetParam();
    Animation* a = Play(c.file, c.width, c.height, 5000);
    EXPECT_EQ(a->GetSourceRect(), (RECT{0, 0, c.width, c.height}));
    EXPECT_EQ(g_engine->Entry(static_cast<unsigned>(a->GetTexture()))->imageRect, (RECT{0, 0, c.width, c.height}));
    for (int f = 1; f <= 3; ++f)
        At(f * 5000);
    const int right = 100 + c.width - 1, bottom = 100 + c.height - 1;
    for (const auto& [x, y] : {std::pair{100, 100}, {right, 100}, {100, bottom}, {right, bottom}})
        EXPECT_EQ(StepAt(x, y), 3) << x << "," << y;
    EXPECT_EQ(StepAt(right + 1, 100), kBlank);
    EXPECT_EQ(StepAt(100, bottom + 1), kBlank);
}

INSTANTIATE_TEST_SUITE_P(Streams, VideoSizes,
                         testing::Values(SizeCase{"steps_40x30.ogv", 40, 30}, SizeCase{"steps_8x8.ogv", 8, 8}));

// ---------------------------------------------------------------------------------------------
// Streams without pictures, damaged streams

TEST_F(Video, AViewWithoutFramesShowsNothingAndItsAnimationEndsAtOnce)
{
    const std::string kinds[] = {"headers only", "not opened", "missing resource", "missing data"};
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind);
        ends = 0;
        Animation* a = Make(64, 48);
        if (kind == "headers only") {
            const auto& bytes = Data("headers_only.ogv");
            EXPECT_NO_THROW(a->Open(bytes.data(), static_cast<std::int32_t>(bytes.size())));
            EXPECT_EQ(a->GetLastFrame(), -1);
        } else if (kind == "missing resource") {
            EXPECT_FALSE(a->OpenResource(9999));
        } else if (kind == "missing data") {
            EXPECT_FALSE(a->OpenNamed(L"no_such_video"));
        }
        EXPECT_FALSE(a->HasFrames());
        EXPECT_FALSE(a->HasTexture());
        a->Start();
        Pass();
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(a->IsRunning());
        clock->AdvanceMs(500);
        Pass();
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(StepAt(132, 124), kBlank);
        a->ShowFrame(3);   // asking still does nothing
        a->Close();
        Pass();
    }
}

TEST_F(Video, ResourcesAndBuiltInDataAreOpenedFromTheProgramItself)
{
    // 101 is a button picture of the program: found by number and by name, but it is no Ogg stream.
    for (const bool byNumber : {true, false}) {
        Animation* a = Make(64, 48);
        try {
            EXPECT_TRUE(byNumber ? a->IMTheoraView::OpenResource(ResourceNumberOf(kDoneButton))
                                 : a->IMTheoraView::OpenNamed(kDoneButton));
            ADD_FAILURE() << "a picture opened as a video";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "eof searched, terminate...");
        }
        EXPECT_FALSE(a->HasFrames());
        // The animation opening the same reports it and is left without frames, so its screen goes on.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(byNumber ? a->OpenResource(ResourceNumberOf(kDoneButton)) : a->OpenNamed(kDoneButton));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("eof searched"), std::string::npos);
        EXPECT_FALSE(a->HasFrames());
        a->Close();
    }
    Pass();
}

TEST_F(Video, TheBuiltInPraiseVideosPlayToTheirEndAtTwelveFramesPerSecond)
{
    for (const wchar_t* name : {L"bravo_video", L"gotovo_video", L"molodec_video", L"otlichno_video", L"ura_video"}) {
        SCOPED_TRACE(testing::Message() << std::string(name, name + std::wcslen(name)));
        ends = 0;
        Animation* a = Make(320, 200, 5000);
        ASSERT_TRUE(a->OpenNamed(name));
        EXPECT_EQ(a->GetSourceRect(), (RECT{0, 0, 320, 240}));
        startCounter = clock->Counter();
        a->Start();
        Pass();
        for (int f = 1; f <= 36; ++f) {
            At(f * 5000);
            ASSERT_EQ(ends, f == 36 ? 1 : 0) << "at frame " << f;
        }
        EXPECT_EQ(a->GetKnownFrames(), 36);
        a->Close();
        Pass();
    }
}

TEST_F(Video, TheInstructionVideoOpensFromResource117AndShowsItsPicture)
{
    Animation* a = Make(800, 600, 2400);
    a->SetRect(RECT{0, 0, 800, 600});
    ASSERT_TRUE(a->OpenResource(117));
    EXPECT_EQ(a->GetSourceRect(), (RECT{0, 0, 800, 600}));
    const TextureEntry* entry = g_engine->Entry(static_cast<unsigned>(a->GetTexture()));
    EXPECT_EQ(entry->texWidth, 1024);
    EXPECT_EQ(entry->texHeight, 1024);
    startCounter = clock->Counter();
    a->Start();
    Pass();
    for (int f = 1; f <= 3; ++f)
        At(f * 2400);
    const auto frame = platform::headless::ReadFrame();
    const auto lit =
        std::count_if(frame.pixels.begin(), frame.pixels.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; });
    EXPECT_GT(lit, 800 * 600 / 2);
    EXPECT_EQ(ends, 0);
}

// Each frame lands in its texture (written where the renderer reads it, at that memory's own pitch) as the
// whole decoded picture converted, every row of the coded frame, frame after frame. The instruction video
// has detail in every row band and moves from frame to frame.
TEST_F(Video, EachFrameInItsTextureIsTheWholeDecodedPictureConverted)
{
    constexpr int kFrames = 40;
    constexpr int kCodedWidth = 800, kCodedHeight = 608;
    const std::span<const std::uint8_t> data = platform::FindEmbeddedResource(kInstructionVideo);
    ASSERT_FALSE(data.empty());
    const auto expected = WholeFramesConverted(data, kFrames, 1024 * 4);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kFrames));
    auto view = std::make_unique<IMTheoraView>();
    ASSERT_TRUE(view->OpenResource(117));
    for (int n = 0; n < kFrames; ++n) {
        if (n > 0)
            view->ShowFrame(n);
        const auto slot = static_cast<unsigned>(view->GetTexture());
        g_engine->SyncCopy(slot);
        const TextureEntry* entry = g_engine->Entry(slot);
        ASSERT_NE(entry, nullptr);
        ASSERT_GE(entry->sysCopy.size(), static_cast<std::size_t>(entry->sysPitch) * kCodedHeight);
        int wrongRows = 0, firstWrong = -1;
        for (int y = 0; y < kCodedHeight; ++y)
            if (std::memcmp(entry->sysCopy.data() + static_cast<std::size_t>(y) * entry->sysPitch,
                            expected[static_cast<std::size_t>(n)].data() + static_cast<std::size_t>(y) * 1024 * 4,
                            kCodedWidth * 4) != 0) {
                firstWrong = firstWrong < 0 ? y : firstWrong;
                ++wrongRows;
            }
        EXPECT_EQ(wrongRows, 0) << "frame " << n << ", first wrong row " << firstWrong;
    }
}

TEST_F(Video, DamagedStreamsRaiseTheirErrorOrEndTheAnimation)
{
    const std::set<std::string> messages = {"eof searched, terminate...",
                                            "eof searched. terminate...",
                                            "error during ogg_stream_init",
                                            "error during ogg_stream_pagein",
                                            "error during ogg_stream_packetout",
                                            "error during theora_decode_header (corrupt stream)",
                                            "error during theora_decode_packetin...",
                                            "error during theora_decode_YUVout...",
                                            "error during theora_decode_init",
                                            "error during CreateBlankTexture"};
    const std::vector<std::uint8_t> good = Data("steps_64x48.ogv");
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> damaged;
    for (std::size_t n = 0; n < good.size(); n += n < 200 ? 13 : 211)
        damaged.emplace_back("cut at " + std::to_string(n), std::vector<std::uint8_t>(good.begin(), good.begin() + n));
    std::mt19937 random(20240601);
    for (int i = 0; i < 60; ++i) {
        std::vector<std::uint8_t> d = good;
        const int flips = 1 + static_cast<int>(random() % 12);
        for (int k = 0; k < flips; ++k)
            d[28 + random() % (d.size() - 28)] ^= static_cast<std::uint8_t>(1 + random() % 255);
        // Half keep their broken checksums (libogg drops those pages), half reach the decoder.
        if (i % 2)
            FixPageChecksums(d);
        damaged.emplace_back("flips " + std::to_string(i), std::move(d));
    }
    // An identification header that claims a 65536 × 65536 picture.
    std::vector<std::uint8_t> huge = good;
    const std::uint8_t giant[] = {0x10, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    std::memcpy(&huge[28 + 10], giant, sizeof giant);
    FixPageChecksums(huge);
    damaged.emplace_back("huge picture", huge);

    int raised = 0, played = 0;
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        ends = 0;
        Animation* a = Make(64, 48, 5000);
        try {
            a->Open(bytes.data(), static_cast<std::int32_t>(bytes.size()));
            ++played;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(messages.count(error.what()), 1u) << error.what();
            EXPECT_FALSE(a->HasFrames());
            ++raised;
        }
        // Either way the animation is usable and comes to its end.
        a->Start();
        for (int pass = 0; pass < 40 && ends == 0; ++pass) {
            clock->AdvanceMs(50);
            Pass();
        }
        EXPECT_EQ(ends, 1);
        a->Close();
        Pass();
    }
    EXPECT_GT(raised, 0);
    EXPECT_GT(played, 0);
}

TEST_F(Video, ABadPacketInThePlayEndsTheAnimationAfterTheFramesBeforeIt)
{
    // Page 7 holds frame 5 (a page each for the two header pages, then one per frame).
    std::vector<std::uint8_t> d = Data("steps_64x48.ogv");
    MarkPageAsHeader(d, 7);
    Animation* a = Make(64, 48, 5000);
    a->Open(d.data(), static_cast<std::int32_t>(d.size()));
    startCounter = clock->Counter();
    a->Start();
    Pass();
    for (int f = 1; f <= 3; ++f) {
        At(f * 5000);
        ASSERT_EQ(StepAt(132, 124), f);
    }
    EXPECT_EQ(ends, 0);
    At(4 * 5000);   // shows frame 4, and decoding frame 5 ahead fails
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(a->IsRunning());
    EXPECT_FALSE(a->HasFrames());
    EXPECT_EQ(StepAt(132, 124), 4);
    At(6 * 5000);
    EXPECT_EQ(ends, 1);
}

// ---------------------------------------------------------------------------------------------
// Device loss

TEST_F(Video, TheFrameOnScreenComesBackAfterADeviceLoss)
{
    Animation* a = Play("steps_64x48.ogv", 64, 48, 5000);
    for (int f = 1; f <= 5; ++f)
        At(f * 5000);
    ASSERT_EQ(StepAt(132, 124), 5);

    platform::headless::LoseDevice();
    Passes(4);
    ASSERT_FALSE(g_engine->IsDeviceLost());
    EXPECT_EQ(StepAt(132, 124), 5);
    At(6 * 5000);
    EXPECT_EQ(StepAt(132, 124), 6);

    // Also once the animation is over and nothing writes frames any more.
    for (int f = 7; f <= kSteps; ++f)
        At(f * 5000);
    ASSERT_EQ(ends, 1);
    ASSERT_EQ(StepAt(132, 124), 11);
    platform::headless::LoseDevice();
    Passes(4);
    ASSERT_FALSE(g_engine->IsDeviceLost());
    EXPECT_EQ(StepAt(132, 124), 11);
    EXPECT_FALSE(a->IsRunning());
}
