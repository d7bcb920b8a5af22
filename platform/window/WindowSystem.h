// The state behind the windowing functions: window classes, the window, the message queue and input.
#pragma once

#include "platform/window/DoubleClickDetector.h"
#include "platform/window/EventTranslator.h"
#include "platform/window/InputState.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/PlatformWindow.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class WindowSystem {
public:
    static WindowSystem& Instance();

    WORD RegisterClass(const WNDCLASSW& wc);
    bool UnregisterClass(const std::wstring& name);
    HWND Create(const std::wstring& className, const std::wstring& title, DWORD style, int x, int y, int width,
                int height);
    bool Destroy(HWND window);
    // The window if the handle names a live one (safe from any thread), else null.
    HWND Live(HWND window) const;
    // The first live window, for events that name none.
    HWND FirstLive() const;

    // Translates every pending SDL event into the queue (user-interface thread).
    void PumpEvents();
    // Wakes a wait for input on the user-interface thread (any thread).
    void Wake();

    // A render device begins or ends drawing into the window; Attach gives the SDL window, or null when
    // the window is not live or already has a device.
    SDL_Window* AttachDevice(HWND window);
    void DetachDevice(HWND window);

    MessageQueue& Queue() { return m_queue; }
    InputState& Input() { return m_input; }
    int ChangeCursorCount(int change);

    // Forgets every window, class and message and the input state; windows still alive are destroyed
    // without messages. Used when the platform is switched between backends.
    void Reset();

private:
    struct WindowClass {
        WNDPROC procedure;
        UINT style;
        WORD atom;
    };

    WindowSystem() = default;
    HWND Target(const SDL_Event& event) const;
    void ReleaseSdlWindow(PlatformWindow& window);

    std::map<std::wstring, WindowClass> m_classes;
    WORD m_nextAtom = 0xC000;
    mutable std::mutex m_windowsMutex;
    std::vector<std::unique_ptr<PlatformWindow>> m_windows;
    MessageQueue m_queue;
    InputState m_input;
    DoubleClickDetector m_clicks;
    EventTranslator m_translator{m_queue, m_input, m_clicks};
    int m_cursorCount = 0;
};

}
