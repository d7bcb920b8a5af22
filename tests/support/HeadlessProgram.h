// Runs the real main window and loop headlessly: dummy video, software renderer, manual clock.
#pragma once

#include "app/IMWindow.h"
#include "app/MainWindow.h"
#include "graphics/IMResourceManager.h"
#include "platform/headless/Headless.h"

#include <gtest/gtest.h>

class HeadlessProgram : public testing::Test {
protected:
    void SetUp() override
    {
        clock = &platform::headless::Enable();
        BeforeWindow();
        const RECT r{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT + 800, CW_USEDEFAULT + 600};
        window = CreateMainWindow(L"03862 Упражнение «Дорвелин»", false, nullptr, nullptr, r);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        delete g_mainWindow;
        window = nullptr;
        platform::headless::Disable();
    }
    // Runs between switching to the test backend and creating the window (the engine starts with it).
    virtual void BeforeWindow() {}
    // One loop pass without waiting; false once the quit message was taken.
    bool Pass() { return RunMessageLoopPass(window, 0); }
    void Passes(int n)
    {
        for (int i = 0; i < n; ++i)
            Pass();
    }
    // Advances the clock in steps of `stepMs`, running a pass after each.
    void RunFor(int ms, int stepMs = 1)
    {
        for (int t = 0; t < ms; t += stepMs) {
            clock->AdvanceMs(stepMs);
            Pass();
        }
    }

    platform::ManualClock* clock = nullptr;
    IMWindow* window = nullptr;
};
