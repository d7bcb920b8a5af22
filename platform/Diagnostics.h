// What the program says on standard error: warnings always, debugging traces only when asked for.
#pragma once

#include <string>

namespace platform {

// A real problem the user should know of (a missing picture, no sound device), always written.
void Warn(const std::wstring& text);
// DORVELIN_DEBUG=1 in the environment asks for the debugging traces (the frame rate at exit, the sound
// engine's steps), which OutputDebugStringW writes only then.
bool DebugTracesWanted();

}
