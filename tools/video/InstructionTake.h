// One take of the instruction video: a fresh program on task 1's screen playing the whole demonstration, for
// the recorder and for the test that holds the committed video against today's program.
#pragma once

#include "gui/IMDialogBase.h"
#include "tools/video/DemoRecorder.h"

#include <map>
#include <string>
#include <vector>

class InstructionTake {
public:
    // How long each scene's words last, by scene, and the scenes in the narration's order.
    struct Lines {
        std::map<std::string, double> spoken;
        std::vector<std::string> order;
    };
    // Reads "scene<TAB>seconds" rows; throws on a row of another form or a scene named twice.
    static Lines ReadTimings(const std::string& path);
    // A fresh program (the headless backend already on) on task 1's screen, drawn once; the screen's dialog.
    static IMDialogBase<IMEmptyView>* OpenTaskOne();

    // Plays the demonstration once with the scenes' words lasting `spoken`; frames go to `outDir` (none when
    // empty) and to `watcher`, drawn against `plan` (the scenes of a first take; none for that first take).
    // Returns the scenes played; `frames` is the number of frames.
    static std::vector<DemoRecorder::Scene> Record(const std::map<std::string, double>& spoken,
                                                   const std::string& outDir,
                                                   const std::vector<DemoRecorder::Scene>& plan, int& frames,
                                                   DemoRecorder::Watcher watcher = {});
};
