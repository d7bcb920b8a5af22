// Plays real input into the headless program frame by frame at 25 frames a second and keeps every frame:
// the controlled clock goes on 40 ms, the events of that moment are pushed, one loop pass runs and the
// presented frame is read back with the pointer and the caption band drawn over it.
#pragma once

#include "platform/Clock.h"
#include "platform/Win32Types.h"
#include "platform/headless/Headless.h"

#include <functional>
#include <string>
#include <vector>

class DemoRecorder {
public:
    static constexpr int kFps = 25;
    static constexpr int kFrameMs = 1000 / kFps;
    static constexpr int kLeftButton = 1;
    static constexpr int kRightButton = 2;

    // A stretch of the video that goes with one line of the narration.
    struct Scene {
        std::string name;
        int firstFrame = 0;
        int frameCount = 0;
    };

    // Frames go to `outDir` as frame_00000.png, …; with an empty `outDir` they are only counted, so that a
    // first run can learn the scenes' lengths that the second draws each scene's progress bar against.
    DemoRecorder(platform::ManualClock& clock, std::string outDir, std::vector<Scene> plan, POINT pointer);

    // Shown every frame with the scene it belongs to, as the video will have it before its captions are
    // written in (the caption band only when there is a plan to draw its bar against).
    using Watcher = std::function<void(int frame, const std::string& scene, const platform::headless::Frame&)>;
    void SetWatcher(Watcher watcher) { m_watcher = std::move(watcher); }

    // A presented frame as an RGB PNG file; throws when it cannot be written.
    static void WritePng(const platform::headless::Frame& frame, const std::string& path);

    // One frame: the clock goes on, the loop runs, the frame is kept.
    void Frame();
    void Hold(double seconds);
    // Moves the pointer to `to` in a calm, eased path lasting `seconds`.
    void MoveTo(POINT to, double seconds);
    void Press(int button);
    void Release(int button);
    // A press, a short hold that shows it, and the release.
    void Click(int button = kLeftButton);
    void DoubleClick();
    void Key(UINT virtualKey, bool down);
    // Holds `modifier`, strikes `key`, lets go; slow enough to be seen.
    void Chord(UINT modifier, UINT key);
    void Stroke(UINT key, int framesAfter = 2);
    // Types text one character at a time, `framesPerCharacter` apart.
    void Type(const std::string& utf8, int framesPerCharacter = 4);

    // A scene lasts at least `minSeconds` (its narration line and a pause); EndScene holds the picture
    // until then.
    void BeginScene(const std::string& name, double minSeconds);
    void EndScene();

    POINT Pointer() const { return m_pointer; }
    int FrameCount() const { return m_frames; }
    const std::vector<Scene>& Scenes() const { return m_scenes; }

private:
    platform::ManualClock& m_clock;
    std::string m_outDir;
    std::vector<Scene> m_plan;
    int m_frames = 0;
    POINT m_pointer;
    int m_buttonsDown = 0;
    std::vector<Scene> m_scenes;
    int m_sceneMinFrames = 0;
    Watcher m_watcher;
};
