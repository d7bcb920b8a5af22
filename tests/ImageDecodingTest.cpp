// The picture decoders on their own: every PNG colour type, bit depth, transparency and interlace variant
// against its expected pixels, JPEG against libjpeg's own decode, and damaged, truncated and oversized
// data failing cleanly (a failure here would otherwise end or crash the test process).
#include "graphics/JpegDecoder.h"
#include "graphics/PngDecoder.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using pictures::Bytes;
using pictures::Fixture;
using pictures::Image;
using pictures::ReadAll;

namespace {

// Decodes into a surface larger than the picture whose every other byte holds a guard value, as a
// texture larger than its picture would, and reports whether anything beyond the picture was written.
struct Decoded {
    bool header = false;
    bool pixels = false;
    Image image;
    bool guardsIntact = true;
};

constexpr std::uint8_t kGuard = 0xA5;

Decoded Decode(ImageDecoder& decoder)
{
    Decoded d;
    d.header = decoder.ReadHeader();
    if (!d.header)
        return d;
    const int w = decoder.Width(), h = decoder.Height();
    const int pitch = (w + 3) * 4;
    Bytes surface(static_cast<std::size_t>(pitch) * (h + 2), kGuard);
    d.pixels = decoder.ReadPixels(surface.data(), pitch);
    d.image = {w, h, {}};
    for (int y = 0; y < h + 2; ++y) {
        const std::uint8_t* row = surface.data() + static_cast<std::size_t>(y) * pitch;
        const int imageBytes = y < h ? w * 4 : 0;
        d.image.bgra.insert(d.image.bgra.end(), row, row + imageBytes);
        d.guardsIntact =
            d.guardsIntact && std::all_of(row + imageBytes, row + pitch, [](std::uint8_t b) { return b == kGuard; });
    }
    return d;
}

bool Succeeds(ImageDecoder& decoder)
{
    const Decoded d = Decode(decoder);
    return d.header && d.pixels;
}

// Runs `body` with the standard error stream captured (decoders report every failure there) and
// returns what was written.
std::string Stderr(const std::function<void()>& body)
{
    testing::internal::CaptureStderr();
    body();
    return testing::internal::GetCapturedStderr();
}

int CountOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Byte ranges (type, data and CRC) of the critical chunks of a PNG file, whose damage libpng must catch.
std::vector<std::pair<std::size_t, std::size_t>> CriticalChunkBodies(const Bytes& png)
{
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length =
            (std::size_t{png[at]} << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        const bool critical = png[at + 4] >= 'A' && png[at + 4] <= 'Z';
        if (critical)
            ranges.emplace_back(at + 4, at + 12 + length);
        at += 12 + length;
    }
    return ranges;
}

}

TEST(PngDecoding, EveryColourTypeDepthTransparencyAndInterlaceComesOutAsBgra)
{
    // Each file's .bgra twin holds the pixels it stands for (made by tools/images/make_fixtures.py).
    for (const char* name :
         {"palette4_trns", "palette8", "palette4_adam7", "grey1", "grey2", "grey4", "grey8", "grey8_trns",
          "greyalpha16", "rgb8_trns", "rgb16", "rgba16", "rgb8_adam7", "rgba16_adam7"}) {
        SCOPED_TRACE(name);
        const Bytes file = ReadAll(Fixture(std::string(name) + ".png"));
        const Bytes expected = ReadAll(Fixture(std::string(name) + ".bgra"));
        const Decoded fromMemory = Decode(*PngDecoder::FromMemory(file));
        ASSERT_TRUE(fromMemory.header && fromMemory.pixels);
        EXPECT_EQ(static_cast<std::size_t>(fromMemory.image.width * fromMemory.image.height * 4), expected.size());
        EXPECT_EQ(fromMemory.image.bgra, expected);
        EXPECT_TRUE(fromMemory.guardsIntact);

        const auto fromFile = PngDecoder::FromFile(Fixture(std::string(name) + ".png").wstring());
        ASSERT_NE(fromFile, nullptr);
        EXPECT_EQ(Decode(*fromFile).image, fromMemory.image);
    }
}

TEST(PngDecoding, BackgroundChunkCompositesThePictureToOpaque)
{
    // 8 × 4 pixels of (200, 100, 50), opaque in the four left columns and clear elsewhere, over blue.
    const Decoded d = Decode(*PngDecoder::FromMemory(ReadAll(Fixture("rgba8_bkgd.png"))));
    ASSERT_TRUE(d.header && d.pixels);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::uint32_t p = pictures::PixelAt(d.image, x, y);
            EXPECT_EQ(p >> 24, 0xFFu) << x << "," << y;
            if (x < 4) {
                EXPECT_EQ(p, 0xFFC86432u) << x << "," << y;
            } else {
                EXPECT_LE(p & 0x00FFFF00u, 0x00020200u) << x << "," << y;
                EXPECT_GE(p & 0xFFu, 0xFDu) << x << "," << y;
            }
        }
}

TEST(PngDecoding, PictureAtTheSizeLimitDecodesAndLargerOnesAreRefusedFromTheHeader)
{
    const Decoded atLimit = Decode(*PngDecoder::FromMemory(pictures::MakeRgbPng(8192, 1)));
    EXPECT_TRUE(atLimit.header && atLimit.pixels);
    EXPECT_EQ(atLimit.image.width, 8192);
    EXPECT_EQ(pictures::PixelAt(atLimit.image, 8191, 0), 0xFF808080u);

    // No rows of data behind each header: a decoder that believed the header would allocate for it.
    for (const auto& [w, h] :
         {std::pair{8193u, 1u}, {1u, 8193u}, {100000u, 100000u}, {0x7FFFFFFFu, 0x7FFFFFFFu}, {0u, 5u}}) {
        const Bytes file = pictures::MakeRgbPng(w, h, 0);
        const auto decoder = PngDecoder::FromMemory(file);
        std::string err = Stderr([&] { EXPECT_FALSE(decoder->ReadHeader()) << w << " x " << h; });
        EXPECT_EQ(CountOf(err, "libpng error"), 1) << w << " x " << h << ": " << err;
    }
}

TEST(PngDecoding, EveryTruncationFailsWithOneErrorLine)
{
    for (const char* name : {"palette4_trns.png", "rgba16_adam7.png"}) {
        const Bytes file = ReadAll(Fixture(name));
        for (std::size_t n = 0; n < file.size(); ++n) {
            // A buffer of exactly the prefix's size, so that a read past its end is caught under ASan.
            const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
            const auto decoder = PngDecoder::FromMemory(prefix);
            bool ok = true;
            const std::string err = Stderr([&] { ok = Succeeds(*decoder); });
            EXPECT_FALSE(ok) << name << " cut at " << n;
            // Less than a signature is not a PNG and fails quietly; anything longer is a damaged one.
            EXPECT_EQ(CountOf(err, "libpng error"), n < 8 ? 0 : 1) << name << " cut at " << n << ": " << err;
        }
    }
}

TEST(PngDecoding, FlippedBytesFailCleanlyAndDamageToCriticalChunksIsAlwaysCaught)
{
    const Bytes file = ReadAll(Fixture("palette4_trns.png"));
    const auto critical = CriticalChunkBodies(file);
    ASSERT_EQ(critical.size(), 4u);   // IHDR, PLTE, IDAT, IEND
    for (std::size_t at = 0; at < file.size(); ++at)
        for (const std::uint8_t mask : {0x01, 0x80, 0xFF}) {
            Bytes damaged = file;
            damaged[at] ^= mask;
            bool ok = true;
            Stderr([&] { ok = Succeeds(*PngDecoder::FromMemory(damaged)); });
            const bool inCritical = std::any_of(critical.begin(), critical.end(),
                                                [&](const auto& r) { return at >= r.first && at < r.second; });
            if (inCritical || at < 8) {
                EXPECT_FALSE(ok) << "byte " << at << " ^ " << int(mask);
            }
        }
}

TEST(JpegDecoding, MatchesLibjpegsOwnDecodeFromMemoryAndFromFile)
{
    for (const char* name : {"solid_10_20_30.jpg", "pattern.jpg", "pattern_progressive.jpg", "grey.jpg"}) {
        SCOPED_TRACE(name);
        const Bytes file = ReadAll(Fixture(name));
        const Image reference = pictures::ReferenceJpeg(file);
        const Decoded fromMemory = Decode(*JpegDecoder::FromMemory(file));
        ASSERT_TRUE(fromMemory.header && fromMemory.pixels);
        EXPECT_EQ(fromMemory.image, reference);
        EXPECT_TRUE(fromMemory.guardsIntact);
        const auto fromFile = JpegDecoder::FromFile(Fixture(name).wstring());
        ASSERT_NE(fromFile, nullptr);
        EXPECT_EQ(Decode(*fromFile).image, reference);
    }
}

TEST(JpegDecoding, ColourIsStoredBlueGreenRedOpaqueAndGreyAsEqualChannels)
{
    // Made from pixels of red 10, green 20, blue 30 at top quality.
    const Decoded solid = Decode(*JpegDecoder::FromMemory(ReadAll(Fixture("solid_10_20_30.jpg"))));
    ASSERT_TRUE(solid.pixels);
    EXPECT_EQ(solid.image.width, 16);
    for (std::size_t i = 0; i < solid.image.bgra.size(); i += 4) {
        EXPECT_NEAR(solid.image.bgra[i], 30, 1);
        EXPECT_NEAR(solid.image.bgra[i + 1], 20, 1);
        EXPECT_NEAR(solid.image.bgra[i + 2], 10, 1);
        EXPECT_EQ(solid.image.bgra[i + 3], 255);
    }
    const Decoded grey = Decode(*JpegDecoder::FromMemory(ReadAll(Fixture("grey.jpg"))));
    ASSERT_TRUE(grey.pixels);
    bool varies = false;
    for (std::size_t i = 0; i < grey.image.bgra.size(); i += 4) {
        EXPECT_EQ(grey.image.bgra[i], grey.image.bgra[i + 1]);
        EXPECT_EQ(grey.image.bgra[i], grey.image.bgra[i + 2]);
        EXPECT_EQ(grey.image.bgra[i + 3], 255);
        varies = varies || grey.image.bgra[i] != grey.image.bgra[0];
    }
    EXPECT_TRUE(varies);
}

TEST(JpegDecoding, EveryTruncationFailsWithoutEndingTheProgram)
{
    for (const char* name : {"pattern.jpg", "pattern_progressive.jpg"}) {
        const Bytes file = ReadAll(Fixture(name));
        for (std::size_t n = 0; n < file.size(); ++n) {
            const Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
            bool ok = true;
            const std::string err = Stderr([&] { ok = Succeeds(*JpegDecoder::FromMemory(prefix)); });
            EXPECT_FALSE(ok) << name << " cut at " << n;
            EXPECT_EQ(CountOf(err, "libjpeg error"), 1) << name << " cut at " << n << ": " << err;
        }
    }
}

TEST(JpegDecoding, FlippedBytesNeverCrashOrEndTheProgram)
{
    // Damage inside the entropy-coded data can decode to wrong pixels, which no decoder can tell; what
    // must hold is that every damaged file either fails or yields a picture of the declared kind.
    for (const char* name : {"pattern.jpg", "pattern_progressive.jpg"}) {
        const Bytes file = ReadAll(Fixture(name));
        int failures = 0;
        for (std::size_t at = 0; at < file.size(); ++at)
            for (const std::uint8_t mask : {0x01, 0x80, 0xFF}) {
                Bytes damaged = file;
                damaged[at] ^= mask;
                Decoded d;
                Stderr([&] { d = Decode(*JpegDecoder::FromMemory(damaged)); });
                if (!(d.header && d.pixels)) {
                    ++failures;
                    continue;
                }
                EXPECT_TRUE(d.guardsIntact) << name << " byte " << at;
                EXPECT_LE(d.image.width, ImageDecoder::kMaxSide);
                EXPECT_LE(d.image.height, ImageDecoder::kMaxSide);
            }
        EXPECT_GT(failures, 0) << name;
    }
}

TEST(JpegDecoding, OversizedAndEmptyFramesAreRefusedFromTheHeader)
{
    const Bytes file = ReadAll(Fixture("solid_10_20_30.jpg"));
    const std::uint8_t baselineFrame[] = {0xFF, 0xC0};
    const auto sof = std::search(file.begin(), file.end(), std::begin(baselineFrame), std::end(baselineFrame));
    ASSERT_NE(sof, file.end());
    const std::size_t at = static_cast<std::size_t>(sof - file.begin());
    for (const auto& [w, h] : {std::pair{8193, 16}, {16, 8193}, {65535, 65535}, {0, 16}, {16, 0}}) {
        Bytes damaged = file;
        damaged[at + 5] = static_cast<std::uint8_t>(h >> 8);
        damaged[at + 6] = static_cast<std::uint8_t>(h);
        damaged[at + 7] = static_cast<std::uint8_t>(w >> 8);
        damaged[at + 8] = static_cast<std::uint8_t>(w);
        const auto decoder = JpegDecoder::FromMemory(damaged);
        const std::string err = Stderr([&] { EXPECT_FALSE(decoder->ReadHeader()) << w << " x " << h; });
        EXPECT_EQ(CountOf(err, "libjpeg error"), 1) << err;
    }
}

TEST(ImageDecoding, DataOfNeitherKindAndMissingFilesFail)
{
    const std::string text = "Animation resource 7777\n";
    const Bytes notAPicture(text.begin(), text.end());
    for (const Bytes& data : {notAPicture, Bytes{}, Bytes{0xFF, 0xD8}, Bytes{0x89, 'P', 'N', 'G'}}) {
        std::string err = Stderr([&] {
            EXPECT_FALSE(PngDecoder::FromMemory(data)->ReadHeader());
            EXPECT_FALSE(JpegDecoder::FromMemory(data)->ReadHeader());
        });
        EXPECT_EQ(CountOf(err, "libpng error"), 0) << err;   // not a PNG signature: PNG fails quietly
        EXPECT_EQ(CountOf(err, "libjpeg error"), 1) << err;
    }
    const std::wstring missing = Fixture("no-such-picture.png").wstring();
    EXPECT_EQ(PngDecoder::FromFile(missing), nullptr);
    EXPECT_EQ(JpegDecoder::FromFile(missing), nullptr);
    EXPECT_EQ(PngDecoder::FromFile(std::wstring(L"a\0b", 3)), nullptr);
    // A directory opens but has no bytes to give.
    const std::wstring directory = pictures::Fixture("").wstring();
    const auto png = PngDecoder::FromFile(directory);
    EXPECT_TRUE(!png || !png->ReadHeader());
    EXPECT_EQ(JpegDecoder::FromFile(directory), nullptr);
}
