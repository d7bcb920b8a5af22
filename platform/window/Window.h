// Windows-style windowing over SDL: one window, its class, the message queue and input state.
#pragma once

#include "platform/Win32Types.h"

#include <string>

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSW {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    int hIcon = 0;   // resource number of the window icon
    int hCursor = 0;
    int hbrBackground = 0;
    const wchar_t* lpszMenuName = nullptr;
    const wchar_t* lpszClassName = nullptr;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr int IDC_ARROW = 32512;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr DWORD WS_EX_LEFT = 0;
inline constexpr DWORD WS_POPUP = 0x80000000u;
inline constexpr DWORD WS_CAPTION = 0x00C00000u;
inline constexpr DWORD WS_SYSMENU = 0x00080000u;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
inline constexpr int SW_SHOWDEFAULT = 10;
inline constexpr UINT PM_REMOVE = 1;
inline constexpr DWORD QS_ALLEVENTS = 0x04BF;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr int SW_HIDE = 0;
inline constexpr UINT PM_NOREMOVE = 0;
inline constexpr DWORD ERROR_NO_DISPLAY = 1;   // no video device: the exit code the program ends with

// Window class and window.
WORD RegisterClassW(const WNDCLASSW* wc);
BOOL UnregisterClassW(const wchar_t* className, HINSTANCE instance);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL hasMenu);
HWND CreateWindowExW(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL DestroyMenu(HMENU menu);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
DWORD GetLastError();
void SetLastError(DWORD code);

// Message queue. PostMessageW and RegisterWindowMessageW may be called from any thread.
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
UINT RegisterWindowMessageW(const wchar_t* name);
// Waits until input arrives or `ms` milliseconds pass; a negative time waits for input only.
DWORD MsgWaitForMultipleObjects(DWORD count, const void* handles, BOOL waitAll, int ms, DWORD wakeMask);

// Input state, in the 800 x 600 client space.
BOOL GetCursorPos(POINT* point);
short GetAsyncKeyState(int virtualKey);
int ShowCursor(BOOL show);
UINT GetDoubleClickTime();

// Debug trace (standard error).
void OutputDebugStringW(const wchar_t* text);
void OutputDebugStringW(const std::wstring& text);
