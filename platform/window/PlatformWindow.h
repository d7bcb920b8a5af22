// The record behind a window handle: its SDL window, its procedure and what the program sees of it.
#pragma once

#include "platform/window/Window.h"

#include <SDL.h>

#include <atomic>

struct PlatformWindow {
    SDL_Window* sdl = nullptr;
    Uint32 sdlId = 0;
    WNDPROC procedure = nullptr;
    UINT classStyle = 0;
    bool fullScreen = false;
    // Client size in the program's coordinates (the logical 800 x 600 when full screen).
    int width = 800;
    int height = 600;
    // False from DestroyWindow on; read by PostMessageW on other threads.
    std::atomic<bool> alive{true};
    bool destroying = false;
    // A render device draws into the SDL window: destroying the SDL window would destroy the device's
    // renderer under it, so a destroyed window keeps its (hidden) SDL window until the device goes.
    bool hasDevice = false;
};
