// Which X screen the session names, and where the full-screen window goes when the screen changes size.
#include "platform/window/WindowScreen.h"

#include <gtest/gtest.h>

namespace {

using platform::WindowScreen;

TEST(WindowScreen, TheScreenOfADisplayNameIsTheNumberAfterTheLastColonsDot)
{
    const struct {
        const char* display;
        int screen;
    } cases[] = {
        {nullptr, 0}, {"", 0},         {":0", 0},           {":0.0", 0},           {":0.1", 1},
        {":12.3", 3}, {"lab:10.2", 2}, {"lab.school:0", 0}, {"lab.school:0.1", 1}, {"::1:0.2", 2},
        {":0.", 0},   {":0.x", 0},     {"nocolon.1", 0},    {":0.99999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowScreen::ScreenNamed(c.display), c.screen) << (c.display ? c.display : "(unset)");
}

TEST(WindowScreen, AfterAChangeTheOnlyDisplayTakesTheScreenAndOneOfSeveralIsCutToIt)
{
    auto same = [](const SDL_Rect& a, const SDL_Rect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    // The one display follows the screen both ways, whatever SDL still believes its size to be.
    EXPECT_TRUE(same(WindowScreen::BoundsAfterChange({0, 0, 1920, 1080}, 1, 1280, 720), {0, 0, 1280, 720}));
    EXPECT_TRUE(same(WindowScreen::BoundsAfterChange({0, 0, 1280, 720}, 1, 1920, 1080), {0, 0, 1920, 1080}));
    // Beside another monitor it keeps its place and loses what the screen no longer holds.
    EXPECT_TRUE(same(WindowScreen::BoundsAfterChange({1920, 0, 1920, 1080}, 2, 3200, 900), {1920, 0, 1280, 900}));
    EXPECT_EQ(WindowScreen::BoundsAfterChange({1920, 0, 1920, 1080}, 2, 1920, 1080).w, 0) << "gone from the screen";
}

}
