// Sound state of the engine object. No notification messages are registered yet, so none is handled.
#include "media/CSoundSystem.h"

bool CSoundSystem::StartSound(HWND window)
{
    soundWindow = window;
    return false;
}

bool CSoundSystem::HandleSoundMessage(UINT, WPARAM, LPARAM) { return false; }
