// The single top-level window: its creation, the window procedure that turns messages into control
// events, and the message loop.
#pragma once

#include "platform/window/Window.h"

#include <string>

class IMWindow;

inline constexpr const wchar_t* kMainWindowClass = L"IMguiWindowClass";

// The window handle and its root control; null before creation and from the start of destruction.
extern HWND g_mainWindowHandle;
extern IMWindow* g_mainWindow;

IMWindow* CreateMainWindow(const std::wstring& title, bool windowed, HINSTANCE instance, HMENU menu,
                           const RECT& rectangle);
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Runs until the quit message; returns 0.
int RunMessageLoop(IMWindow* window);
// One pass of the loop: empties the queue, updates and draws, fires due timers, then waits for input
// for at most `maxWaitMs` (negative: as long as nothing is due). False once the quit message was taken.
bool RunMessageLoopPass(IMWindow* window, int maxWaitMs);

// A hang-up (the session ending) ends the program as a termination request does: the window closes the
// way its own close does, so the run is saved as far as it went. Call once the window exists.
void EndOnHangUpAsOnTerminate();
