// Turns SDL events into the Windows messages the program's window procedure expects, queued in order.
#pragma once

#include "platform/window/DoubleClickDetector.h"
#include "platform/window/InputState.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/PlatformWindow.h"

#include <SDL.h>

namespace platform {

class EventTranslator {
public:
    EventTranslator(MessageQueue& queue, InputState& input, DoubleClickDetector& clicks)
        : m_queue(queue), m_input(input), m_clicks(clicks)
    {}

    // `target` is the live window the event is for; events for no window are dropped, except that
    // device resets are always noted.
    void Translate(const SDL_Event& event, HWND target);

    // What marks the render devices lost when SDL says their renderers' contents are gone; set by the devices,
    // which lie above the window, when one is made.
    static void SetRenderResetHandler(void (*handler)()) { s_renderReset = handler; }

private:
    void Key(const SDL_KeyboardEvent& key, HWND target);
    void Text(const char* utf8, HWND target);
    void MouseButton(const SDL_MouseButtonEvent& button, HWND target);
    void Wheel(const SDL_MouseWheelEvent& wheel, HWND target);
    void WindowChange(const SDL_WindowEvent& window, HWND target);
    void Post(HWND target, UINT message, WPARAM wParam, LPARAM lParam);

    MessageQueue& m_queue;
    InputState& m_input;
    DoubleClickDetector& m_clicks;
    static inline void (*s_renderReset)() = nullptr;
};

}
