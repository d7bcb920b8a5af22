// Entry point: opens the main window, runs the message loop, and tears everything down again. A start-up
// failure (no display, no render device) ends with its message on standard error and status 1.
#include "app/IMWindow.h"
#include "app/MainWindow.h"
#include "graphics/IMResourceManager.h"

#include <cstdio>

int main()
{
    try {
        const RECT rectangle{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 800, CW_USEDEFAULT + 600};
        IMWindow* window = CreateMainWindow(L"03862 Упражнение «Дорвелин»", false, nullptr, nullptr, rectangle);
        RunMessageLoop(window);
        delete window;
    } catch (const EngineError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
