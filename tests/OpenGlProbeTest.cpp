// Which OpenGL renderers count as drawn by the processor, and that asking aside answers without touching
// this process's video.
#include "platform/window/OpenGlProbe.h"

#include <SDL.h>

#include <chrono>
#include <gtest/gtest.h>

using platform::OpenGlProbe;

TEST(OpenGlProbe, OnlyMesasSoftwareDriversOrNoneCountAsDrawingOnTheProcessor)
{
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"", true},
        // A hardware driver built with the same compiler names it too, but draws on the card.
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) HD Graphics 530 (SKL GT2)", false},
        {"NVIDIA GeForce GT 710/PCIe/SSE2", false},
        {"virgl", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenGlProbe::DrawsOnTheProcessor(c.renderer), c.software) << c.renderer;
}

TEST(OpenGlProbe, AnswersInTimeAndLeavesThisProcessWithoutVideo)
{
    ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    OpenGlProbe probe;
    const auto start = std::chrono::steady_clock::now();
    const auto answer = probe.Answer(30000);
    const auto took = std::chrono::steady_clock::now() - start;
    // Whatever the machine's display gives (none at all, here, is an empty name), the child answered and ended.
    EXPECT_TRUE(answer.has_value());
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    // Asked again, the same answer without a second child.
    EXPECT_EQ(probe.Answer(0), answer);
}
