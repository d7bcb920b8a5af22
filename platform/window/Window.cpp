// The Windows-style windowing and message functions, over the window system's state.
#include "platform/window/Window.h"

#include "platform/Diagnostics.h"

#include "platform/Clock.h"
#include "platform/TextEncoding.h"
#include "platform/window/RegisteredMessages.h"
#include "platform/window/WindowScreen.h"
#include "platform/window/WindowSystem.h"

#include <SDL.h>

#include <cstdio>

using platform::WindowSystem;

namespace {
// Each thread has its own code, so a PostMessageW that fails on one thread does not overwrite what
// another is about to read. Calls that succeed leave the old code standing.
thread_local DWORD t_lastError = 0;

bool IsKeyMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// Input can wait in two places: as messages already made, or as SDL events not yet turned into
// messages. Both are looked at, and nothing is taken from either.
bool InputPending()
{
    if (!WindowSystem::Instance().Queue().Empty())
        return true;
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    // Pumping moves the system's input into SDL's queue. Peeking without a buffer only counts the
    // events, so they stay there for PumpEvents.
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}
}

DWORD GetLastError()
{
    return t_lastError;
}
void SetLastError(DWORD code)
{
    t_lastError = code;
}

WORD RegisterClassW(const WNDCLASSW* wc)
{
    if (!wc) {
        // The same number as kErrorInvalidParameter in WindowSystem.cpp.
        SetLastError(87);
        return 0;
    }
    return WindowSystem::Instance().RegisterClass(*wc);
}

BOOL UnregisterClassW(const wchar_t* className, HINSTANCE)
{
    return className && WindowSystem::Instance().UnregisterClass(className) ? TRUE : FALSE;
}

// Windows have no frame of their own here: SDL's window size is the client size.
BOOL AdjustWindowRect(RECT* rect, DWORD, BOOL)
{
    return rect ? TRUE : FALSE;
}

HWND CreateWindowExW(DWORD, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE, void*)
{
    if (!className) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // A null title becomes an empty one, because a std::wstring cannot be built from a null
    // pointer.
    return WindowSystem::Instance().Create(className, title ? title : L"", style, x, y, width, height);
}

BOOL DestroyWindow(HWND window)
{
    return WindowSystem::Instance().Destroy(window) ? TRUE : FALSE;
}

// The program has no menus, so there is never a menu to destroy.
BOOL DestroyMenu(HMENU)
{
    return FALSE;
}

BOOL ShowWindow(HWND window, int command)
{
    HWND live = WindowSystem::Instance().Live(window);
    if (!live)
        return FALSE;
    // Read before the change, since the result tells the former state and not success: the first
    // show of a window created hidden returns FALSE.
    const bool wasVisible = (SDL_GetWindowFlags(live->sdl) & SDL_WINDOW_SHOWN) != 0;
    if (command == SW_HIDE) {
        SDL_HideWindow(live->sdl);
    } else {
        SDL_ShowWindow(live->sdl);
        SDL_RaiseWindow(live->sdl);
        // Every show of a full-screen window holds the pointer again and, on X11, asks for the
        // root window's size changes.
        if (live->fullScreen)
            platform::WindowScreen::Follow(live->sdl);
    }
    return wasVisible ? TRUE : FALSE;
}

// Paints at once instead of waiting for the queued paint request, as UpdateWindow does.
BOOL UpdateWindow(HWND window)
{
    HWND live = WindowSystem::Instance().Live(window);
    if (!live)
        return FALSE;
    MSG pending;
    // Takes the waiting paint request out first, so that the same paint does not come again
    // through PeekMessageW. The result does not matter: the window is painted even when no request
    // was queued.
    WindowSystem::Instance().Queue().Take(&pending, live, WM_PAINT, WM_PAINT, true);
    live->procedure(live, WM_PAINT, 0, 0);
    return TRUE;
}

// A full-screen window answers 0, 0, 800, 600 whatever the monitor's size.
BOOL GetClientRect(HWND window, RECT* rect)
{
    HWND live = WindowSystem::Instance().Live(window);
    if (!live || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, live->width, live->height};
    return TRUE;
}

// The window's client area is the program's whole coordinate space, so client and screen coincide.
BOOL ClientToScreen(HWND window, POINT* point)
{
    return WindowSystem::Instance().Live(window) && point ? TRUE : FALSE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    HWND live = WindowSystem::Instance().Live(window);
    if (!live)
        return 0;
    // Alt+F4 goes back to the window's own procedure as WM_CLOSE, so the program can answer it
    // first. The window is destroyed only if the procedure hands WM_CLOSE on to this function.
    if (message == WM_SYSKEYDOWN && wParam == VK_F4)
        live->procedure(live, WM_CLOSE, 0, 0);
    else if (message == WM_CLOSE)
        DestroyWindow(live);
    return 0;
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    auto& system = WindowSystem::Instance();
    // Done before the queue is read, so that input which has just arrived can be returned by this
    // same call, even with PM_NOREMOVE.
    system.PumpEvents();
    return system.Queue().Take(msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Characters are made when the key event is translated, so here only the answer remains.
BOOL TranslateMessage(const MSG* msg)
{
    return msg && IsKeyMessage(msg->message) ? TRUE : FALSE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    // A message taken earlier may outlast its window. For such a message, or one with no window
    // like WM_QUIT, no procedure is called and the answer is 0.
    HWND live = WindowSystem::Instance().Live(msg->hwnd);
    return live ? live->procedure(live, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& system = WindowSystem::Instance();
    // A null window is allowed and posts a message that belongs to no window.
    if (window && !system.Live(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The message must be queued before the wake: a waiter woken first could look, find nothing
    // and report a timeout.
    system.Queue().Post(MSG{window, message, wParam, lParam});
    system.Wake();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    auto& system = WindowSystem::Instance();
    // The exit code travels in wParam.
    system.Queue().Post(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
    system.Wake();
}

UINT RegisterWindowMessageW(const wchar_t* name)
{
    if (!name || !*name) {
        SetLastError(87);
        return 0;
    }
    return platform::RegisteredMessages::Instance().Register(name);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const void*, BOOL, int ms, DWORD)
{
    // Only the message queue can be waited on: the program passes no handles.
    if (count != 0) {
        SetLastError(87);
        return WAIT_FAILED;
    }
    // A message may be queued whose wake event PumpEvents has already thrown away; without this
    // look the wait could run its full time beside it.
    if (InputPending())
        return WAIT_OBJECT_0;
    platform::CurrentClock().WaitForInput(ms);
    // Looks again to learn why the wait ended. Any SDL event counts, a wake event too, so
    // WAIT_OBJECT_0 does not promise that PeekMessageW will find a message.
    return InputPending() ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    *point = WindowSystem::Instance().Input().Cursor();
    return TRUE;
}

short GetAsyncKeyState(int virtualKey)
{
    // Negative codes are refused before the cast, which would turn -1 into 4294967295.
    const bool down = virtualKey >= 0 && WindowSystem::Instance().Input().IsKeyDown(static_cast<UINT>(virtualKey));
    // As a short, 0x8000 is -32768, so a caller may test the top bit or just the sign. The low bit
    // is never set.
    return down ? static_cast<short>(0x8000) : 0;
}

int ShowCursor(BOOL show)
{
    // Returns the new count, not whether the cursor shows: hiding it from 0 gives -1.
    return WindowSystem::Instance().ChangeCursorCount(show ? 1 : -1);
}

UINT GetDoubleClickTime()
{
    return platform::DoubleClickDetector::kIntervalMs;
}

void OutputDebugStringW(const wchar_t* text)
{
    if (text)
        OutputDebugStringW(std::wstring(text));
}

void OutputDebugStringW(const std::wstring& text)
{
    // A debugger's output has no place in a school's terminal; the traces come only when asked for.
    if (platform::DebugTracesWanted())
        std::fputs(platform::WideToUtf8(text).c_str(), stderr);
}
