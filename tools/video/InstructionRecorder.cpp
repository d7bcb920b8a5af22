// A development program, not installed: records the instruction video from the exercise itself. It opens
// task 1's screen headlessly, plays the demonstration through real pointer and key events, and writes every
// frame (25 a second, pointer and caption band drawn in) with the frame span of each narration line.
//
//     dorvelin_instruction_recorder LINES.tsv OUT_DIR
//     dorvelin_instruction_recorder --rehearse INSTRUCTION.tsv   (plays it through once, writes nothing)
//     dorvelin_instruction_recorder --screenshot OUT.png         (task 1's screen, for the catalogue)
//
// LINES.tsv: one "scene<TAB>seconds" row per narration line, in order, giving how long its words last.
// OUT_DIR receives frame_00000.png, … and scenes.tsv: "scene<TAB>first frame<TAB>frame count" per line.
#include "app/MainWindow.h"
#include "exercise/App.h"
#include "exercise/TaskCard.h"
#include "platform/headless/Headless.h"
#include "tools/video/DemoRecorder.h"
#include "tools/video/InstructionTake.h"
#include "tools/video/TaskScreenMap.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Task 1's screen as a child first sees it: one presented frame.
void Screenshot(const std::string& path)
{
    platform::ManualClock& clock = platform::headless::Enable();
    // Throws when the screen lacks what a child needs on it.
    TaskScreenMap screen(InstructionTake::OpenTaskOne());
    // The pointer goes where it covers nothing, and the screen settles: the task's card has gone.
    platform::headless::PushMouseMove(790, 590);
    for (int i = 0; i < TaskCard::kShownMs / DemoRecorder::kFrameMs + 10; ++i) {
        clock.AdvanceMs(DemoRecorder::kFrameMs);
        RunMessageLoopPass(g_mainWindow, 0);
    }
    platform::headless::Frame frame = platform::headless::ReadFrame();
    if (frame.width != 800 || frame.height != 600)
        throw std::runtime_error("no 800 x 600 frame was presented");
    DemoRecorder::WritePng(frame, path);
    App::ReleaseInstance();
    platform::headless::Disable();
}

}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--screenshot") {
        try {
            Screenshot(argv[2]);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "dorvelin_instruction_recorder: %s\n", error.what());
            return 1;
        }
        return 0;
    }
    const bool rehearse = argc == 3 && std::string(argv[1]) == "--rehearse";
    if (argc != 3) {
        std::fprintf(
            stderr,
            "usage: %s LINES.tsv OUT_DIR\n       %s --rehearse INSTRUCTION.tsv\n       %s --screenshot OUT.png\n",
            argv[0], argv[0], argv[0]);
        return 2;
    }
    try {
        std::map<std::string, double> spoken;
        std::vector<std::string> order;
        if (rehearse) {
            // A rehearsal reads the narration's text file itself (scene, caption, words) and speaks no words.
            std::ifstream lines(argv[2]);
            if (!lines)
                throw std::runtime_error(std::string("cannot read ") + argv[2]);
            for (std::string row; std::getline(lines, row);) {
                if (row.empty() || row[0] == '#')
                    continue;
                const std::string name = row.substr(0, row.find('\t'));
                if (spoken.count(name))
                    throw std::runtime_error("the scene " + name + " is named twice");
                spoken[name] = 0;
                order.push_back(name);
            }
        } else {
            InstructionTake::Lines lines = InstructionTake::ReadTimings(argv[1]);
            spoken = std::move(lines.spoken);
            order = std::move(lines.order);
        }
        auto checkOrder = [&order](const std::vector<DemoRecorder::Scene>& scenes) {
            std::vector<std::string> played;
            for (const auto& scene : scenes)
                played.push_back(scene.name);
            if (played != order)
                throw std::runtime_error(
                    "the narration's lines and the demonstration's scenes are not the same, in order");
        };
        // A first run only counts the frames, so that the second can draw each scene's bar against its length.
        int total = 0, written = 0;
        const auto plan = InstructionTake::Record(spoken, "", {}, total);
        checkOrder(plan);
        if (rehearse) {
            std::printf("the demonstration plays: %d frames, %zu scenes\n", total, plan.size());
            return 0;
        }
        const auto scenes = InstructionTake::Record(spoken, argv[2], plan, written);
        bool same = written == total && scenes.size() == plan.size();
        for (std::size_t i = 0; same && i < scenes.size(); ++i)
            same = scenes[i].firstFrame == plan[i].firstFrame && scenes[i].frameCount == plan[i].frameCount;
        if (!same)
            throw std::runtime_error("the two runs of the demonstration differ in their scenes");
        std::ofstream out(std::string(argv[2]) + "/scenes.tsv");
        for (const auto& scene : scenes)
            out << scene.name << '\t' << scene.firstFrame << '\t' << scene.frameCount << '\n';
        if (!out)
            throw std::runtime_error("cannot write scenes.tsv");
        std::printf("instruction video: %d frames, %zu scenes\n", total, scenes.size());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dorvelin_instruction_recorder: %s\n", error.what());
        return 1;
    }
    return 0;
}
