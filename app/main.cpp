// Entry point: the exercise opens on its start screen and runs until its window closes. A start-up failure
// (no display, no render device) ends with its message on standard error and status 1.
#include "app/IMWindow.h"
#include "app/MainWindow.h"
#include "exercise/App.h"
#include "graphics/EngineError.h"

#include <cstdio>

int main()
{
    try {
        App* app = App::Instance(L"03862 Упражнение «Дорвелин»");
        app->ShowStartScreen();
        RunMessageLoop(g_mainWindow);
        App::ReleaseInstance();
    } catch (const EngineError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
