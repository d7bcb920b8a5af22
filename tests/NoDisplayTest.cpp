// Without a display SDL quietly falls back to drivers that show nothing; the program must say so and
// end instead of running invisibly.
#include "app/MainWindow.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {
void OpenWithoutDisplay()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const RECT r{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 800, CW_USEDEFAULT + 600};
    CreateMainWindow(L"03862 Упражнение «Дорвелин»", false, nullptr, nullptr, r);
}
}

TEST(NoDisplayDeathTest, MainWindowEndsWithAClearMessageAndStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(OpenWithoutDisplay(), testing::ExitedWithCode(1), "нет дисплея");
}
