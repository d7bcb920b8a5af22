// Switching to the test backend and back, device faults, frame read-back, and pushing input events
// into SDL's queue exactly as a display would deliver them.
#include "platform/headless/Headless.h"

#include "platform/headless/HeadlessBackend.h"
#include "platform/render/SdlRenderDevice.h"
#include "platform/render/SdlTexture.h"
#include "platform/window/KeyMap.h"
#include "platform/window/WindowSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace platform::headless {

namespace {
// Runs the platform on SDL's dummy video and disk audio drivers with a hand-driven clock, so tests
// can read frames, provoke failures and queue input. Enable saves the environment it changes and
// installs a backend and a clock; Disable takes all of that back. One process-wide state links the
// two, and calls that go through the backend do nothing, or give an empty or zero result, while it
// is off. The Push functions build SDL events, those for input and the window addressed to the
// first live window, and need SDL's event subsystem running.
struct SavedVariable {
    std::string name;
    std::optional<std::string> value;
};

// A non-null backend is what counts as enabled; both pointers are cleared by Disable because their
// owners drop the objects there.
struct HeadlessState {
    HeadlessBackend* backend = nullptr;   // owned by the backend slot while enabled
    ManualClock* clock = nullptr;         // owned by the clock slot while enabled
    std::vector<SavedVariable> saved;
    std::filesystem::path audioFile;
};

HeadlessState& State()
{
    static HeadlessState state;
    return state;
}

void SetVariable(const char* name, const std::string& value, bool keepExisting)
{
    const char* old = std::getenv(name);
    // Nothing is saved here, so Disable leaves the caller's own value alone.
    if (keepExisting && old)
        return;
    // The old value is copied before setenv, which may invalidate the pointer from getenv. An
    // empty optional means the variable was unset, as distinct from set to an empty string.
    State().saved.push_back(SavedVariable{name, old ? std::optional<std::string>(old) : std::nullopt});
    setenv(name, value.c_str(), 1);
}

Uint32 WindowId()
{
    // SDL window ids start at 1, so 0 stands for no window.
    HWND window = WindowSystem::Instance().FirstLive();
    return window ? window->sdlId : 0;
}

void Push(SDL_Event& event)
{
    // Events are only queued while SDL's event subsystem runs, that is once the window exists.
    assert(SDL_WasInit(SDL_INIT_EVENTS));
    SDL_PushEvent(&event);
}
}

ManualClock& Enable()
{
    auto& state = State();
    // A second call changes nothing; saving again would record "dummy" as the value to restore.
    if (state.backend)
        return *state.clock;
    // The driver names must be in place before SDL starts its subsystems, as that is when it reads
    // them.
    SetVariable("SDL_VIDEODRIVER", "dummy", false);
    SetVariable("SDL_AUDIODRIVER", "disk", false);
    state.audioFile.clear();
    if (!std::getenv("SDL_DISKAUDIOFILE")) {
        // The process id keeps test processes running side by side off each other's file. When the
        // caller named a file, audioFile stays empty and Disable deletes nothing.
        state.audioFile =
            std::filesystem::temp_directory_path() / ("dorvelin-audio-" + std::to_string(::getpid()) + ".raw");
        SetVariable("SDL_DISKAUDIOFILE", state.audioFile.string(), true);
    }
    auto backend = std::make_unique<HeadlessBackend>();
    state.backend = backend.get();
    InstallBackend(std::move(backend));
    auto clock = std::make_unique<ManualClock>();
    state.clock = clock.get();
    InstallClock(std::move(clock));
    return *state.clock;
}

bool IsEnabled()
{
    return State().backend != nullptr;
}

void Disable()
{
    auto& state = State();
    if (!state.backend)
        return;
    // Render devices and windows are torn down while SDL and the backend are still there; the
    // backend and clock are replaced only after SDL_Quit.
    SdlRenderDevice::ShutdownAll();
    WindowSystem::Instance().Reset();
    SDL_Quit();
    InstallBackend(nullptr);
    InstallClock(nullptr);
    state.backend = nullptr;
    state.clock = nullptr;
    // Newest first, so if a name had been saved twice its oldest value would be the one left
    // standing.
    for (auto it = state.saved.rbegin(); it != state.saved.rend(); ++it) {
        if (it->value)
            setenv(it->name.c_str(), it->value->c_str(), 1);
        else
            unsetenv(it->name.c_str());
    }
    state.saved.clear();
    if (!state.audioFile.empty()) {
        std::error_code ignored;
        // Done after SDL_Quit has shut the audio down; the error_code form keeps a failed delete
        // from throwing.
        std::filesystem::remove(state.audioFile, ignored);
        state.audioFile.clear();
    }
}

Frame ReadFrame()
{
    // The frame returned while disabled is 0 x 0 with no pixels, so At must not be called on it.
    return State().backend ? State().backend->LastFrame() : Frame{};
}

int PresentCount()
{
    return State().backend ? State().backend->PresentCount() : 0;
}

int BlankPresentCount()
{
    return State().backend ? State().backend->BlankPresentCount() : 0;
}

void FailDeviceCreation(int times)
{
    if (State().backend)
        State().backend->FailCreation(times);
}

void SetVideoMemoryBudget(long long bytes)
{
    if (State().backend)
        State().backend->SetBudget(bytes);
}

long long VideoMemoryInUse()
{
    return SdlTexture::MemoryInUse();
}

void FailTextureCreations(int times)
{
    if (State().backend)
        State().backend->FailTextureCreations(times);
}

void SetOutputSize(int width, int height)
{
    if (State().backend)
        State().backend->SetOutputSize(width, height);
}

void LoseDevice()
{
    SdlRenderDevice::MarkAllLost();
}

RECT LastFrameDrawnArea()
{
    return SdlRenderDevice::LastFrameDrawnArea();
}

void PushMouseMove(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = WindowId();
    event.motion.x = x;
    event.motion.y = y;
    Push(event);
}

namespace {

SDL_Event ButtonEvent(int button, bool down, int x, int y)
{
    // Indexed by this interface's button number, with entry 0 as padding. SDL numbers the middle
    // button 2 and the right one 3, so button 2 here has to be mapped to SDL_BUTTON_RIGHT.
    static constexpr Uint8 kSdlButtons[] = {0, SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    assert(button >= 1 && button <= 3);
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = WindowId();
    event.button.button = kSdlButtons[button];
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return event;
}

}

void PushMouseButton(int button, bool down, int x, int y)
{
    SDL_Event event = ButtonEvent(button, down, x, y);
    Push(event);
}

void PushMouseClick(int button, int x, int y)
{
    assert(SDL_WasInit(SDL_INIT_EVENTS));
    SDL_Event events[2] = {ButtonEvent(button, true, x, y), ButtonEvent(button, false, x, y)};
    // Both events are added under one hold of the queue's lock, so another thread's event cannot
    // land between press and release. Unlike SDL_PushEvent, this runs no event filters or watches.
    SDL_PeepEvents(events, 2, SDL_ADDEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void PushMouseWheel(int notches)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = WindowId();
    event.wheel.y = notches;
    // Whole and precise amounts are set alike, so a reader of either field sees the same turn.
    event.wheel.preciseY = static_cast<float>(notches);
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(event);
}

void PushKey(UINT virtualKey, bool down)
{
    const KeyInfo* key = KeyFromVirtualKey(virtualKey);
    assert(key && "no SDL key for this virtual-key code");
    // With asserts compiled out, a code without an SDL key is dropped and no event is queued.
    if (!key)
        return;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = WindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = key->scancode;
    event.key.keysym.sym = key->keycode;
    Push(event);
}

void PushText(const std::string& utf8)
{
    // A text event holds at most 31 bytes; split between whole characters.
    constexpr std::size_t kLimit = sizeof(SDL_TextInputEvent::text) - 1;
    std::size_t begin = 0;
    while (begin < utf8.size()) {
        std::size_t end = std::min(utf8.size(), begin + kLimit);
        // Steps back while the first byte left out is a UTF-8 continuation byte. With 30 ASCII
        // letters and a two-byte character, end starts at 31, inside the character, and moves to
        // 30; the events then carry 30 and 2 bytes.
        while (end < utf8.size() && end > begin && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = WindowId();
        // copy adds no terminator; the zeroed event supplies it, which is why kLimit leaves one
        // byte spare.
        utf8.copy(event.text.text, end - begin, begin);
        Push(event);
        begin = end;
    }
}

void PushWindowEvent(WindowEvent which)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowId();
    // There is no default, so a new enumerator needs its own case or the event goes out as
    // SDL_WINDOWEVENT_NONE.
    switch (which) {
    case WindowEvent::Close:
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        break;
    case WindowEvent::Minimize:
        event.window.event = SDL_WINDOWEVENT_MINIMIZED;
        break;
    case WindowEvent::Restore:
        event.window.event = SDL_WINDOWEVENT_RESTORED;
        break;
    case WindowEvent::Hide:
        event.window.event = SDL_WINDOWEVENT_HIDDEN;
        break;
    case WindowEvent::Show:
        event.window.event = SDL_WINDOWEVENT_SHOWN;
        break;
    case WindowEvent::Expose:
        event.window.event = SDL_WINDOWEVENT_EXPOSED;
        break;
    case WindowEvent::Leave:
        event.window.event = SDL_WINDOWEVENT_LEAVE;
        break;
    }
    Push(event);
}

void PushDeviceReset()
{
    SDL_Event event{};
    // Only queues the report; unlike LoseDevice, it marks no device lost itself.
    event.type = SDL_RENDER_DEVICE_RESET;
    Push(event);
}

void PushAudioDeviceAdded()
{
    SDL_Event event{};
    event.type = SDL_AUDIODEVICEADDED;
    event.adevice.which = 0;
    // Zero marks an output device rather than a recording one.
    event.adevice.iscapture = 0;
    Push(event);
}

}
