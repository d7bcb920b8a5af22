// Compares the last presented frame with a stored reference image within a tolerance; on a mismatch the
// frame and a difference image go to the test-output folder. DORVELIN_UPDATE_GOLDEN=1 rewrites the reference.
#pragma once

#include "PngFiles.h"
#include "platform/headless/Headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

// Takes the frame from the headless platform, turns it into packed RGB and either stores it as the
// new reference or counts the pixels that stray from the old one. Both checks of the frame's size
// come before either path, so a frame that is not 800 by 600 can neither replace a reference nor
// be compared. The PNG helpers return an empty string on success, which is why their results are
// compared with "".
inline constexpr int kGoldenTolerance = 8;             // per channel
inline constexpr double kGoldenMaxPixelsOff = 0.005;   // share of the frame

// `name` is the reference's file name without extension under tests/data/golden.
inline void ExpectFrameMatchesGolden(const std::string& name)
{
    const std::string stored = (std::filesystem::path(DORVELIN_TEST_DATA) / "golden" / (name + ".png")).string();
    const auto frame = platform::headless::ReadFrame();
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    const RgbImage actual = RgbFromArgb(frame.width, frame.height, frame.pixels);

    const char* update = std::getenv("DORVELIN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
        ASSERT_EQ(WritePng(stored, actual), "");
        // Leaves only this function, as a failed ASSERT does; the calling test body carries on
        // after the call.
        GTEST_SKIP() << "stored image rewritten: " << stored;
    }

    RgbImage golden;
    ASSERT_EQ(ReadPng(stored, golden), "") << "set DORVELIN_UPDATE_GOLDEN=1 to make it";
    // The pixel loop indexes both images with the same x and y, so unequal sizes would read
    // outside the smaller one.
    ASSERT_EQ(golden.width, actual.width);
    ASSERT_EQ(golden.height, actual.height);
    RgbImage diff{actual.width, actual.height, std::vector<std::uint8_t>(actual.rgb.size(), 0)};
    long off = 0;
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            const std::uint8_t* a = actual.At(x, y);
            const std::uint8_t* g = golden.At(x, y);
            int worst = 0;
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(a[c]) - int(g[c])));
            // The largest channel difference decides, not the sum: 8 in all three channels passes,
            // 9 in one counts.
            if (worst > kGoldenTolerance) {
                ++off;
                std::uint8_t* d = diff.rgb.data() + (static_cast<std::size_t>(y) * diff.width + x) * 3;
                d[0] = 255;
                // Pixels within tolerance stay black; the others go from pale to pure red: a
                // difference of 9 gives 237 here, 128 or more gives 0.
                d[1] = d[2] = static_cast<std::uint8_t>(255 - std::min(255, worst * 2));
            }
        }
    // For 800 by 600 this is 2400 pixels, and exactly 2400 still passes.
    const long allowed = static_cast<long>(kGoldenMaxPixelsOff * actual.width * actual.height);
    if (off > allowed) {
        const std::filesystem::path out(DORVELIN_TEST_OUTPUT);
        std::filesystem::create_directories(out);
        EXPECT_EQ(WritePng((out / (name + ".actual.png")).string(), actual), "");
        EXPECT_EQ(WritePng((out / (name + ".diff.png")).string(), diff), "");
        ADD_FAILURE() << off << " pixels differ by more than " << kGoldenTolerance << " (allowed " << allowed
                      << "); frame and difference written to " << out.string();
    }
}
