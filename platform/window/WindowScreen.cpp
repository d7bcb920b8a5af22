// The full-screen window's display. On X11 without a window manager nobody resizes a window when the screen's
// size changes (xrandr -s), and SDL keeps the display's old size, so the root window's own size changes are
// watched through SDL's system events and the window is resized to the screen directly.
#include "platform/window/WindowScreen.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace platform {

void WindowScreen::BeforeVideoStarts()
{
    // Without XRandR SDL shows the default screen of the connection, which is the one DISPLAY names; a value
    // the user gave stays.
    if (ScreenNamed(std::getenv("DISPLAY")) > 0)
        SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
}

int WindowScreen::ScreenNamed(const char* display)
{
    if (!display)
        return 0;
    const std::string_view name(display);
    const auto colon = name.rfind(':');
    if (colon == std::string_view::npos)
        return 0;
    const auto dot = name.find('.', colon);
    if (dot == std::string_view::npos || dot + 1 >= name.size())
        return 0;
    int screen = 0;
    for (const char c : name.substr(dot + 1)) {
        if (c < '0' || c > '9' || screen > 1000)
            return 0;
        screen = screen * 10 + (c - '0');
    }
    return screen;
}

void WindowScreen::Follow(SDL_Window* window)
{
    // The pointer stays on the exercise's monitor: a child's stray drag must not leave it for another screen.
    SDL_SetWindowMouseGrab(window, SDL_TRUE);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0)
        return;
    XWindowAttributes rootAttributes;
    if (XGetWindowAttributes(display, attributes.root, &rootAttributes) == 0)
        return;
    // Added to what SDL itself asked of the root window, so that nothing of SDL's is lost.
    XSelectInput(display, attributes.root, rootAttributes.your_event_mask | StructureNotifyMask);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool WindowScreen::TakeScreenChange(const SDL_Event& event, SDL_Window* window)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != ConfigureNotify)
        return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0 ||
        x.xconfigure.window != attributes.root)
        return false;
    const int index = std::max(SDL_GetWindowDisplayIndex(window), 0);
    SDL_Rect display{0, 0, x.xconfigure.width, x.xconfigure.height};
    SDL_GetDisplayBounds(index, &display);
    const SDL_Rect target =
        BoundsAfterChange(display, SDL_GetNumVideoDisplays(), x.xconfigure.width, x.xconfigure.height);
    if (target.w <= 0 || target.h <= 0)
        return true;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // A window manager has already fitted its full-screen window, or will; a direct request changes nothing
    // then, and without one it is the only thing that does.
    if (width != target.w || height != target.h || attributes.x != target.x || attributes.y != target.y) {
        XMoveResizeWindow(info.info.x11.display, info.info.x11.window, target.x, target.y,
                          static_cast<unsigned>(target.w), static_cast<unsigned>(target.h));
        XFlush(info.info.x11.display);
    }
    return true;
}

SDL_Rect WindowScreen::BoundsAfterChange(const SDL_Rect& display, int displays, int screenWidth, int screenHeight)
{
    if (displays <= 1)
        return SDL_Rect{0, 0, screenWidth, screenHeight};
    const int right = std::min(display.x + display.w, screenWidth);
    const int bottom = std::min(display.y + display.h, screenHeight);
    return SDL_Rect{display.x, display.y, std::max(right - display.x, 0), std::max(bottom - display.y, 0)};
}

}
