// Without a display SDL quietly falls back to drivers that show nothing; the program must say so and
// end instead of running invisibly, and the failure must travel up to its entry point rather than end the
// process from inside the library.
#include "app/MainWindow.h"
#include "graphics/EngineError.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
const RECT kScreen{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 800, CW_USEDEFAULT + 600};

void StartProgramWithoutDisplay()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    execl(DORVELIN_PROGRAM, DORVELIN_PROGRAM, static_cast<char*>(nullptr));
}
}

TEST(NoDisplayDeathTest, MainWindowEndsWithAClearMessageAndStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartProgramWithoutDisplay(), testing::ExitedWithCode(1), "нет дисплея");
}

TEST(NoDisplay, MainWindowFailureIsThrownToTheCallerWithTheProcessStatus)
{
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    try {
        CreateMainWindow(L"03862 Упражнение «Дорвелин»", false, nullptr, nullptr, kScreen);
        ADD_FAILURE() << "the main window opened without a display";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.Status(), 1);
    }
    // Nothing of the failed start stays registered: the class can be registered afresh.
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainWindowProc;
    wc.lpszClassName = kMainWindowClass;
    EXPECT_NE(RegisterClassW(&wc), 0);
    UnregisterClassW(kMainWindowClass, nullptr);
    if (before)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}
