// The table between SDL's keys and the program's virtual-key codes with their PC scan codes.
#pragma once

#include "platform/Win32Types.h"

#include <SDL.h>

namespace platform {

struct KeyInfo {
    UINT virtualKey;   // side-specific for Shift, Ctrl and Alt (VK_LSHIFT, ...)
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    BYTE pcScanCode;   // set-1 scan code, as key messages carry it
    bool extended;     // the key sends the E0 prefix
};

// The key an SDL key event is about; null for keys the program has no code for.
const KeyInfo* KeyFromSdl(const SDL_Keysym& key);
// The key for a virtual-key code; VK_SHIFT, VK_CONTROL and VK_MENU give the left-hand key.
const KeyInfo* KeyFromVirtualKey(UINT virtualKey);
// The code key messages carry: Shift, Ctrl and Alt of either side as VK_SHIFT, VK_CONTROL, VK_MENU.
UINT MessageVirtualKey(UINT virtualKey);

}
