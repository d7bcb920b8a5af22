// Where the full-screen window belongs and keeps it there: the display the session names (the X screen of
// DISPLAY, or the primary monitor, which SDL numbers first), covered again when the screen changes size
// with no window manager to resize the window, and the pointer held on it while the exercise runs.
#pragma once

#include <SDL.h>

namespace platform {

class WindowScreen {
public:
    // Before SDL's video starts: where DISPLAY names another X screen than the first (":0.1"), SDL is told to
    // look at that screen alone, as it would otherwise number the first screen's monitors first and open there.
    static void BeforeVideoStarts();
    // The X screen a DISPLAY value names (":0.1" gives 1, ":0", "host:10" and nonsense give 0).
    static int ScreenNamed(const char* display);
    // Begins following the screen for the shown full-screen window and holds the pointer on it.
    static void Follow(SDL_Window* window);
    // Takes one SDL event: when it says that the screen changed size, the window is made to cover the
    // session's display again. True when the event was such a change.
    static bool TakeScreenChange(const SDL_Event& event, SDL_Window* window);
    // The window's new rectangle after the screen became `screenWidth` x `screenHeight`: the display's
    // rectangle `display` cut to the screen, or the whole screen when it is the only display.
    static SDL_Rect BoundsAfterChange(const SDL_Rect& display, int displays, int screenWidth, int screenHeight);
};

}
