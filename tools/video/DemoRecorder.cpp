// Frame-by-frame capture of the headless program, with the pointer's moves, presses and key strokes pushed
// as the real SDL events a display would deliver.
#include "tools/video/DemoRecorder.h"

#include "app/MainWindow.h"
#include "graphics/IMResourceManager.h"
#include "platform/headless/Headless.h"
#include "tools/video/FrameOverlay.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

// Input events are queued with the headless platform and take effect when Frame next advances the
// clock and runs a loop pass, so each input method here ends in at least one Frame. The pointer
// position and the mask of held buttons carry over from call to call, and Frame draws the pointer
// from them. Scenes are bracketed by BeginScene and EndScene. Once frames are saved or watched,
// Frame throws unless BeginScene has come first, and it matches scenes to the plan by their order,
// not by name.
DemoRecorder::DemoRecorder(platform::ManualClock& clock, std::string outDir, std::vector<Scene> plan, POINT pointer)
    : m_clock(clock), m_outDir(std::move(outDir)), m_plan(std::move(plan)), m_pointer(pointer)
{}

void DemoRecorder::WritePng(const platform::headless::Frame& frame, const std::string& path)
{
    // Three bytes a pixel with no padding between rows: 0xFF3A6EA5 becomes 3A, 6E, A5 and the top
    // byte is dropped.
    std::vector<std::uint8_t> rgb(frame.pixels.size() * 3);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        rgb[3 * i] = static_cast<std::uint8_t>(frame.pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<std::uint8_t>(frame.pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<std::uint8_t>(frame.pixels[i]);
    }
    png_image png;
    // libpng's simplified interface wants the structure zeroed before the version and the other
    // fields are set.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(frame.width);
    png.height = static_cast<png_uint_32>(frame.height);
    png.format = PNG_FORMAT_RGB;
    // The stride of 0 tells libpng that rows follow each other without gaps, as rgb is filled
    // above.
    if (!png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path + ": " + png.message);
}

void DemoRecorder::Frame()
{
    // The clock goes first, so that this pass already sees the new time, along with the events
    // pushed since the last frame.
    m_clock.AdvanceMs(kFrameMs);
    RunMessageLoopPass(g_mainWindow, 0);
    // A run with neither folder nor watcher stops at counting: no pixels are read, and the scene
    // checks below do not apply.
    if (!m_outDir.empty() || m_watcher) {
        platform::headless::Frame frame = platform::headless::ReadFrame();
        if (frame.width != 800 || frame.height != 600)
            throw std::runtime_error("no 800 x 600 frame was presented");
        if (m_scenes.empty())
            throw std::runtime_error("a frame outside the scenes");
        // Saving needs a plan at least as long as the scenes begun, so an empty plan with a folder
        // throws at the first frame. A watcher alone may go without one and then gets no band.
        if (!m_outDir.empty() || !m_plan.empty()) {
            // The bar fills once per scene, by whole pixels a frame, so that no frame is coded as unchanged.
            if (m_scenes.size() > m_plan.size())
                throw std::runtime_error("a frame outside the planned scenes");
            // The newest scene's index picks its planned twin.
            const Scene& scene = m_plan[m_scenes.size() - 1];
            // Dividing by one less than the length makes the last frame exactly full: in a planned
            // scene of 51 frames from frame 100, frame 125 gives 25 / 50 = 0.5 and frame 150 gives
            // 1. The max keeps a one-frame scene from dividing by zero.
            FrameOverlay::DrawBand(frame, static_cast<double>(m_frames - scene.firstFrame) /
                                              std::max(1, scene.frameCount - 1));
        }
        FrameOverlay::DrawPointer(frame, m_pointer.x, m_pointer.y, m_buttonsDown != 0);
        if (m_watcher)
            m_watcher(m_frames, m_scenes.back().name, frame);
        if (!m_outDir.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "/frame_%05d.png", m_frames);
            WritePng(frame, m_outDir + name);
        }
    }
    // Counted last, so the first frame is number 0, and counted whether or not it was kept, so a
    // counting run and a saving run number alike.
    ++m_frames;
}

void DemoRecorder::Hold(double seconds)
{
    // Halves round up: 0.5 s is 12.5 frames, so 13 are played. A length that rounds to zero plays
    // none.
    for (int n = static_cast<int>(std::lround(seconds * kFps)); n > 0; --n)
        Frame();
}

void DemoRecorder::MoveTo(POINT to, double seconds)
{
    // Copied because m_pointer changes on each step while the path is still measured from the
    // start.
    const POINT from = m_pointer;
    const int steps = std::max(1, static_cast<int>(std::lround(seconds * kFps)));
    for (int n = 1; n <= steps; ++n) {
        const double t = static_cast<double>(n) / steps;
        // Slow at both ends and exactly 1 at the last step, so the pointer lands on the target.
        // From x = 100 to 200 in four steps it passes 116, 150 and 184.
        const double eased = t * t * (3 - 2 * t);
        m_pointer = POINT{static_cast<LONG>(std::lround(from.x + (to.x - from.x) * eased)),
                          static_cast<LONG>(std::lround(from.y + (to.y - from.y) * eased))};
        platform::headless::PushMouseMove(m_pointer.x, m_pointer.y);
        Frame();
    }
}

void DemoRecorder::Press(int button)
{
    platform::headless::PushMouseButton(button, true, m_pointer.x, m_pointer.y);
    // One bit per button, set before the frame so that the pressed mark shows in the same frame as
    // the press. It stays through later MoveTo calls, which is how a drag is played.
    m_buttonsDown |= 1 << button;
    Frame();
}

void DemoRecorder::Release(int button)
{
    platform::headless::PushMouseButton(button, false, m_pointer.x, m_pointer.y);
    m_buttonsDown &= ~(1 << button);
    Frame();
}

void DemoRecorder::Click(int button)
{
    // Six frames in all: one for the press, four held, one for the release.
    Press(button);
    Hold(0.16);
    Release(button);
}

void DemoRecorder::DoubleClick()
{
    // Two clicks well inside the double-click interval, each press held long enough to be seen.
    Press(kLeftButton);
    // The single frames between put the second press four frames, 160 ms, after the first.
    Frame();
    Release(kLeftButton);
    Frame();
    Press(kLeftButton);
    Frame();
    Release(kLeftButton);
}

void DemoRecorder::Key(UINT virtualKey, bool down)
{
    platform::headless::PushKey(virtualKey, down);
    Frame();
}

void DemoRecorder::Chord(UINT modifier, UINT key)
{
    // The modifier goes down first and comes up last, so the key is struck and released while it
    // is held.
    Key(modifier, true);
    Hold(0.2);
    Key(key, true);
    Hold(0.12);
    Key(key, false);
    Hold(0.12);
    Key(modifier, false);
}

void DemoRecorder::Stroke(UINT key, int framesAfter)
{
    // Down and up each get a frame of their own, so the program meets them in separate loop
    // passes.
    Key(key, true);
    Key(key, false);
    for (int n = 0; n < framesAfter; ++n)
        Frame();
}

namespace {

// The key a Russian keyboard types a letter with (the usual layout), and whether Shift is held for it: a key
// press, the typed character and the release reach the program as from a real keyboard.
struct TypedKey {
    // Zero means that no key is known for the character; Type then sends only the text.
    UINT virtualKey = 0;
    bool shift = false;
};

TypedKey KeyFor(char32_t c)
{
    // The letters of the three rows, left to right, and the Latin letters the same keys carry.
    static const std::u32string onKeys = U"йцукенгшщзфывапролдячсмить";
    // The two strings run in parallel, so a letter's index in the first finds its key in the
    // second: В is lowered to в, found at 12, and gives D with Shift.
    static const std::string order = "QWERTYUIOPASDFGHJKLZXCVBNM";
    if (c == U' ')
        return {VK_SPACE, false};
    const bool upper = c >= U'А' && c <= U'Я';
    const char32_t small = upper ? c + (U'а' - U'А') : c;
    const std::size_t at = onKeys.find(small);
    if (at != std::u32string::npos)
        return {static_cast<UINT>(order[at]), upper};
    return {};
}

}

void DemoRecorder::Type(const std::string& utf8, int framesPerCharacter)
{
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t end = i + 1;
        // Bytes of the form 10xxxxxx continue a character, so end stops at the next character's
        // first byte.
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            ++end;
        const std::string character = utf8.substr(i, end - i);
        char32_t code = static_cast<unsigned char>(character[0]);
        // Only two-byte characters are decoded, which covers the Russian letters: D0 92 gives 0x10
        // << 6 | 0x12 = 0x412, В. A longer one keeps its lead byte, which matches no key.
        if (character.size() == 2)
            code = ((code & 0x1F) << 6) | (static_cast<unsigned char>(character[1]) & 0x3F);
        const TypedKey key = KeyFor(code);
        if (key.shift)
            platform::headless::PushKey(VK_SHIFT, true);
        if (key.virtualKey)
            platform::headless::PushKey(key.virtualKey, true);
        // Key and text are queued before the same frame, so they reach the program in one pass.
        platform::headless::PushText(character);
        Frame();
        if (key.virtualKey)
            platform::headless::PushKey(key.virtualKey, false);
        if (key.shift)
            platform::headless::PushKey(VK_SHIFT, false);
        // Starts at 1 because the frame above is the first of the character's share.
        for (int n = 1; n < framesPerCharacter; ++n)
            Frame();
        i = end;
    }
}

void DemoRecorder::BeginScene(const std::string& name, double minSeconds)
{
    // The frame count stays 0 until EndScene fills it in.
    m_scenes.push_back(Scene{name, m_frames, 0});
    // Rounded up so that the scene is never shorter than asked: 2.5 s is 62.5 frames and becomes
    // 63.
    m_sceneMinFrames = static_cast<int>(std::ceil(minSeconds * kFps));
}

void DemoRecorder::EndScene()
{
    Scene& scene = m_scenes.back();
    // Only a scene that ran short is padded; a longer one keeps its own length.
    while (m_frames - scene.firstFrame < m_sceneMinFrames)
        Frame();
    scene.frameCount = m_frames - scene.firstFrame;
}
