// The real main window and engine over the test backend (software renderer, manual clock), for benchmarks
// that time one piece of the program in-process.
#pragma once

#include "app/IMWindow.h"
#include "app/MainWindow.h"
#include "graphics/IMResourceManager.h"
#include "platform/headless/Headless.h"

#include <stdexcept>

class HeadlessEngine {
public:
    HeadlessEngine()
    {
        platform::headless::Enable();
        const RECT r{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 800, CW_USEDEFAULT + 600};
        window = CreateMainWindow(L"03862 Упражнение «Дорвелин»", false, nullptr, nullptr, r);
        if (!window)
            throw std::runtime_error("the main window could not be made");
    }
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;
    ~HeadlessEngine()
    {
        delete g_mainWindow;
        platform::headless::Disable();
    }

    IMWindow* window = nullptr;
};
