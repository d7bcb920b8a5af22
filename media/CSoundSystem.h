// Base of the engine object that carries the sound state; the streaming sound engine fills it in.
#pragma once

#include "platform/Win32Types.h"

class CSoundSystem {
public:
    CSoundSystem() = default;
    CSoundSystem(const CSoundSystem&) = delete;
    CSoundSystem& operator=(const CSoundSystem&) = delete;
    virtual ~CSoundSystem() = default;

    // Starts the sound output for the window; false when no sound device exists. The program runs
    // silently then.
    bool StartSound(HWND window);

    // Handles the sound engine's registered notification messages; false for any other message.
    bool HandleSoundMessage(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    HWND soundWindow = nullptr;
};
