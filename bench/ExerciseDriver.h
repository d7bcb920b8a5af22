// The whole exercise as the entry point starts it, driven by real key and pointer events for benchmarks:
// to a task screen, its note, example and a menu, and on to the results; on the test backend with a
// controlled clock, or on the screen with the system clock.
#pragma once

#include "app/AppInstance.h"
#include "app/IMWindow.h"
#include "app/MainWindow.h"
#include "exercise/App.h"
#include "exercise/ResultsLocation.h"
#include "gui/IMButtonBase.h"
#include "gui/IMDialogBase.h"
#include "gui/IMMenu.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "platform/headless/Headless.h"
#include "platform/resources/ResourceNames.h"
#include "platform/window/Window.h"
#include "vfs/IMFileViewDialog.h"

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

class ExerciseDriver {
public:
    // `headless`: the test backend and a manual clock; otherwise the screen backend as the program runs.
    ExerciseDriver(bool headless, const std::filesystem::path& resultsFolder) : headless(headless)
    {
        ResultsLocation::SetCommandLineFolder(resultsFolder);
        if (headless)
            clock = &platform::headless::Enable();
        app = AppInstance(L"03862 Упражнение «Дорвелин»");
        if (!app || !g_mainWindow)
            throw std::runtime_error("the exercise could not start");
        window = g_mainWindow;
        app->ShowStartScreen();
        Pass();
    }
    ExerciseDriver(const ExerciseDriver&) = delete;
    ExerciseDriver& operator=(const ExerciseDriver&) = delete;
    ~ExerciseDriver()
    {
        App::ReleaseInstance();
        if (headless)
            platform::headless::Disable();
        ResultsLocation::SetCommandLineFolder({});
    }

    bool Pass() { return RunMessageLoopPass(window, 0); }
    // Lets time go by: the manual clock is moved, the system clock is waited for.
    void Wait(int ms)
    {
        for (int t = 0; t < ms; t += 20) {
            if (clock)
                clock->AdvanceMs(20);
            else
                SDL_Delay(20);
            Pass();
        }
    }

    void Press(UINT key)
    {
        platform::headless::PushKey(key, true);
        Pass();
        platform::headless::PushKey(key, false);
        Pass();
    }
    void Type(const std::string& utf8)
    {
        platform::headless::PushText(utf8);
        Pass();
    }
    // A press and release at a control's centre, a second after anything before, so never a double click.
    void Click(IMControl* control)
    {
        if (!control)
            throw std::runtime_error("nothing to click");
        Wait(1000);
        const RECT r = control->GetRect();
        int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        for (IMControl* c = control->GetParent(); c && c->GetParent(); c = c->GetParent()) {
            x += c->GetRect().left;
            y += c->GetRect().top;
        }
        platform::headless::PushMouseMove(x, y);
        Pass();
        platform::headless::PushMouseButton(1, true, x, y);
        Pass();
        platform::headless::PushMouseButton(1, false, x, y);
        Pass();
    }

    // The name typed, the instruction skipped: the first task screen.
    void ToFirstTask()
    {
        Type("Мила");
        Press(VK_RETURN);
        Press(VK_ESCAPE);
        if (!app->currentTaskScreen)
            throw std::runtime_error("no task screen came up");
    }
    // The task's note and example shown and the file manager's file menu open.
    void OpenNoteExampleAndMenu()
    {
        Click(Button(kNoteButton));
        Click(Button(kExampleButton));
        Click(Explorer()->fileLabel);
        if (Explorer()->fileMenu == nullptr || Explorer()->fileMenu->IsHidden())
            throw std::runtime_error("the file menu did not open");
    }
    // The three task screens closed as by their close buttons: the results screen.
    void ToResults()
    {
        for (int task = 1; task <= 3; ++task) {
            if (!app->currentTaskScreen)
                throw std::runtime_error("task screen " + std::to_string(task) + " missing");
            app->currentTaskScreen->Close();
            Pass();
        }
        Wait(500);
    }

    // The last shown control `match` accepts, depth first in drawing order.
    template <class T>
    T* Find(const std::function<bool(T*)>& match, IMControl* from)
    {
        T* found = nullptr;
        Walk(from, [&](IMControl* c) {
            if (auto* t = dynamic_cast<T*>(c); t && !Hidden(c) && match(t))
                found = t;
        });
        return found;
    }
    IMButton* Button(const std::wstring& normalTexture)
    {
        return Find<IMButton>([&](IMButton* b) { return b->StateTexture(0) == normalTexture; }, window);
    }
    IMFileViewDialog<XMLFileSystem>* Explorer()
    {
        auto* explorer = Find<IMFileViewDialog<XMLFileSystem>>(
            [](IMFileViewDialog<XMLFileSystem>* w) { return !w->list->readOnly; }, app->currentTaskScreen);
        if (!explorer)
            throw std::runtime_error("no file manager window");
        return explorer;
    }

    bool headless;
    platform::ManualClock* clock = nullptr;
    App* app = nullptr;
    IMWindow* window = nullptr;

private:
    static void Walk(IMControl* control, const std::function<void(IMControl*)>& visit)
    {
        visit(control);
        if (auto* container = dynamic_cast<IMDialogBase<IMEmptyView>*>(control))
            for (IMControl* child : container->Children())
                Walk(child, visit);
    }
    static bool Hidden(IMControl* c)
    {
        for (; c; c = c->GetParent())
            if (c->IsHidden())
                return true;
        return false;
    }
};
