// Runs the whole exercise headlessly as the entry point does (application object, main window, start
// screen), with a controlled clock, and plays it through real pointer and key events; finds the controls a
// child would aim at by what they show.
#pragma once

#include "InputPlay.h"
#include "PngFiles.h"
#include "app/AppInstance.h"
#include "app/IMWindow.h"
#include "app/MainWindow.h"
#include "exercise/App.h"
#include "exercise/ResultsLocation.h"
#include "gui/IMButtonBase.h"
#include "gui/IMEditBar.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "platform/headless/Headless.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

// The program's run: its start, its loop passes, its clock, and finding what is on screen.
class ExerciseRun : public testing::Test {
protected:
    void SetUp() override
    {
        // The results workbook goes to a folder of the test's own, never the user's.
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        resultsFolder = std::filesystem::path(DORVELIN_TEST_OUTPUT) / "results" /
                        (std::string(info->test_suite_name()) + "." + info->name() + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(resultsFolder);
        ResultsLocation::SetCommandLineFolder(resultsFolder);
        // Rows that can't go to the results folder go to the user's own data folder: the test's own too.
        ownFolder = resultsFolder.string() + "-own";
        std::filesystem::remove_all(ownFolder);
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            dataHome = data;
        setenv("XDG_DATA_HOME", ownFolder.c_str(), 1);
        clock = &platform::headless::Enable();
        BeforeProgram();
        app = AppInstance(L"03862 Упражнение «Дорвелин»");
        ASSERT_NE(app, nullptr);
        window = g_mainWindow;
        app->ConnectReportRow([this](const std::wstring& c, const std::wstring& v, const std::wstring& t) {
            rows.emplace_back(c, v, t);
            return 0L;
        });
        app->ShowStartScreen();
        Pass();
    }
    void TearDown() override
    {
        App::ReleaseInstance();
        App::creditsShowing = false;
        platform::headless::Disable();
        ResultsLocation::SetCommandLineFolder({});
        if (dataHome)
            setenv("XDG_DATA_HOME", dataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        if (!HasFailure()) {
            std::filesystem::remove_all(resultsFolder);
            std::filesystem::remove_all(ownFolder);
        }
    }

    // Runs once the test backend is on and before the program starts: the place to change the
    // environment the platform reads at start-up (the headless backend puts it back afterwards).
    virtual void BeforeProgram() {}

    // Loop passes.
    bool Pass() { return RunMessageLoopPass(window, 0); }
    void Passes(int n)
    {
        for (int i = 0; i < n; ++i)
            Pass();
    }
    // Lets `ms` milliseconds of the controlled clock go by, a pass every `stepMs`.
    void Wait(int ms, int stepMs = 40)
    {
        for (int t = 0; t < ms; t += stepMs) {
            clock->AdvanceMs(stepMs);
            Pass();
        }
    }

    // Lets `ms` milliseconds go by with no input, the loop sleeping each time exactly as long as the program
    // asks; `stop`, run after every pass, may end the wait early by returning true. When the program asks
    // to sleep until input comes, nothing happens for the rest of the time: the clock runs on and no pass
    // is made, as on a real display where nobody touches the mouse. Returns false if the program went to
    // sleep so.
    bool Idle(int ms, const std::function<bool()>& stop = {})
    {
        const std::int64_t end = clock->Counter() + std::int64_t{ms} * 1000;
        // A loop that never sleeps is a fault of its own; it must not hang the test.
        for (int passes = 0; clock->Counter() < end && passes < 100000; ++passes) {
            const int sleeps = clock->IndefiniteWaits();
            RunMessageLoopPass(window, -1);
            if (stop && stop())
                return true;
            if (clock->IndefiniteWaits() != sleeps) {
                clock->AdvanceMicroseconds(end - clock->Counter());
                return false;
            }
        }
        return true;
    }

    // Finding what is on screen, depth first in drawing order.
    static void Walk(IMControl* control, const std::function<void(IMControl*)>& visit)
    {
        visit(control);
        if (auto* container = dynamic_cast<IMDialogBase<IMEmptyView>*>(control))
            for (IMControl* child : container->Children())
                Walk(child, visit);
    }
    // The last shown control that `match` accepts, so that the topmost screen wins.
    template <class T>
    T* Find(const std::function<bool(T*)>& match, IMControl* from = nullptr)
    {
        T* found = nullptr;
        Walk(from ? from : window, [&](IMControl* c) {
            if (auto* t = dynamic_cast<T*>(c); t && !Hidden(c) && match(t))
                found = t;
        });
        return found;
    }
    // Hidden itself or inside a hidden container.
    static bool Hidden(IMControl* c)
    {
        for (; c; c = c->GetParent())
            if (c->IsHidden())
                return true;
        return false;
    }
    IMButton* Button(const std::wstring& normalTexture)
    {
        return Find<IMButton>([&](IMButton* b) { return b->StateTexture(0) == normalTexture; });
    }
    IMStaticPictureBase<IMTextView>* Text(const std::wstring& text)
    {
        return Find<IMStaticPictureBase<IMTextView>>(
            [&](IMStaticPictureBase<IMTextView>* t) { return t->GetText() == text; });
    }
    // A button of the results screen itself, not of a panel over it (a notice has a close button too).
    IMButton* ResultsButton(const std::wstring& normalTexture)
    {
        IMStaticPictureBase<IMTextView>* heading = Text(L"ЗАДАНИЕ ВЫПОЛНЕНО");
        if (!heading)
            return nullptr;
        return Find<IMButton>([&](IMButton* b) { return b->StateTexture(0) == normalTexture; }, heading->GetParent());
    }

    // The running task screen, or null.
    IMDialogBase<IMEmptyView>* TaskScreen() const { return app->currentTaskScreen; }

    // Writes the last presented frame as a test artefact for a person to look at.
    static void SaveFrame(const std::string& name)
    {
        const auto frame = platform::headless::ReadFrame();
        const std::filesystem::path out = std::filesystem::path(DORVELIN_TEST_OUTPUT) / "screens";
        std::filesystem::create_directories(out);
        EXPECT_EQ(WritePng((out / (name + ".png")).string(), RgbFromArgb(frame.width, frame.height, frame.pixels)), "");
    }

    platform::ManualClock* clock = nullptr;
    App* app = nullptr;
    IMWindow* window = nullptr;
    std::vector<std::tuple<std::wstring, std::wstring, std::wstring>> rows;
    std::filesystem::path resultsFolder;
    // $XDG_DATA_HOME while the program runs.
    std::filesystem::path ownFolder;
    std::optional<std::string> dataHome;
};

class ExerciseProgram : public InputPlay<ExerciseRun> {
protected:
    // Types the name, skips the instruction and closes the three task screens, up to the results screen.
    void ToResultsClosingTheTasks(const std::string& name)
    {
        Type(name);
        Press(VK_RETURN);
        Press(VK_ESCAPE);
        for (int task = 1; task <= 3; ++task) {
            ASSERT_NE(TaskScreen(), nullptr) << task;
            TaskScreen()->Close();
            Pass();
        }
        ASSERT_NE(Text(L"ЗАДАНИЕ ВЫПОЛНЕНО"), nullptr);
    }
};
