// A take: the program opened headlessly on task 1, the pointer put where the video starts it, the
// demonstration played, the program let go.
#include "tools/video/InstructionTake.h"

#include "app/AppInstance.h"
#include "app/MainWindow.h"
#include "exercise/App.h"
#include "platform/headless/Headless.h"
#include "tools/video/Demonstration.h"
#include "tools/video/TaskScreenMap.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

// Carries a take from start to teardown and parses the timings it is played against. Record
// switches the headless backend on, opens the task, plays the demonstration, copies out the
// results, then releases the App and switches the backend off. OpenTaskOne does not enable the
// backend itself, so its caller must have done so. ReadTimings touches neither the App nor the
// backend.
IMDialogBase<IMEmptyView>* InstructionTake::OpenTaskOne()
{
    App* app = AppInstance(L"03862 Упражнение «Дорвелин»");
    app->currentTaskName = L"Dialog1";
    app->NextTask();
    RunMessageLoopPass(g_mainWindow, 0);
    return app->currentTaskScreen;
}

InstructionTake::Lines InstructionTake::ReadTimings(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    Lines lines;
    for (std::string row; std::getline(in, row);) {
        std::istringstream fields(row);
        std::string name;
        double seconds = -1;
        // Only a tab ends the name, so it may contain spaces. An empty row or one without a tab
        // fails here; zero seconds passes.
        if (!std::getline(fields, name, '\t') || !(fields >> seconds) || seconds < 0)
            throw std::runtime_error("not a \"scene<TAB>seconds\" row: " + row);
        if (lines.spoken.count(name))
            throw std::runtime_error("the scene " + name + " is named twice");
        // The map sorts by name, so the order of the rows survives only in the vector.
        lines.spoken[name] = seconds;
        lines.order.push_back(name);
    }
    return lines;
}

std::vector<DemoRecorder::Scene> InstructionTake::Record(const std::map<std::string, double>& spoken,
                                                         const std::string& outDir,
                                                         const std::vector<DemoRecorder::Scene>& plan, int& frames,
                                                         DemoRecorder::Watcher watcher)
{
    platform::ManualClock& clock = platform::headless::Enable();
    TaskScreenMap screen(OpenTaskOne());
    RunMessageLoopPass(g_mainWindow, 0);

    // The same point is pushed as a mouse move below, so the recorder and the program start from
    // one pointer position.
    DemoRecorder recorder(clock, outDir, plan, POINT{720, 180});
    recorder.SetWatcher(std::move(watcher));
    platform::headless::PushMouseMove(720, 180);
    Demonstration(recorder, screen, spoken).Play();
    frames = recorder.FrameCount();
    // Taken before the release, after which the bare control pointers in `screen` must not be
    // used.
    std::vector<DemoRecorder::Scene> scenes = recorder.Scenes();
    App::ReleaseInstance();
    platform::headless::Disable();
    return scenes;
}
