// Main window procedure and loop. The loop waits for input instead of polling when nothing is due, so a
// still screen costs no processor time; timers and animations set how long it may sleep.
#include "app/MainWindow.h"

#include "app/IMWindow.h"
#include "graphics/EngineError.h"
#include "graphics/IMResourceManager.h"
#include "platform/resources/ResourceNames.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>

HWND g_mainWindowHandle = nullptr;
IMWindow* g_mainWindow = nullptr;

namespace {
// While the device is lost and re-creating it fails, paint messages are repeated at this pace so that
// recovery is retried even when nothing exposes the window again.
constexpr int kLostDeviceRetryMs = 250;
}

IMWindow* CreateMainWindow(const std::wstring& title, bool windowed, HINSTANCE instance, HMENU menu,
                           const RECT& rectangle)
{
    WNDCLASSW wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hIcon = ResourceNumberOf(kWindowIcon);
    wc.hCursor = IDC_ARROW;
    wc.hbrBackground = BLACK_BRUSH;
    wc.lpszClassName = kMainWindowClass;
    if (!RegisterClassW(&wc))
        throw EngineError("Не могу зарегистрировать класс главного окна", static_cast<int>(GetLastError()));

    RECT client{0, 0, 800, 600};
    client = RECT{0, 0, rectangle.right - rectangle.left, rectangle.bottom - rectangle.top};
    const DWORD style = windowed ? (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX) : WS_POPUP;
    AdjustWindowRect(&client, style, menu != nullptr);
    HWND handle =
        CreateWindowExW(WS_EX_LEFT, kMainWindowClass, title.c_str(), style, rectangle.left, rectangle.top,
                        client.right - client.left, client.bottom - client.top, nullptr, menu, instance, nullptr);
    if (!handle) {
        const int status = static_cast<int>(GetLastError());
        // Nothing of a failed start stays registered, so that the window can be asked for again.
        UnregisterClassW(kMainWindowClass, instance);
        throw EngineError("Не могу открыть главное окно", status);
    }
    g_mainWindowHandle = handle;
    IMResourceManager::Startup(handle, windowed);
    g_mainWindow = new IMWindow();
    ShowWindow(handle, SW_SHOWDEFAULT);
    UpdateWindow(handle);
    return g_mainWindow;
}

LRESULT MainWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_engine)
        g_engine->Sound().HandleSoundMessage(message, wParam, lParam);
    IMWindow* window = g_mainWindow;
    const auto w = static_cast<std::uint32_t>(wParam);
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_SIZE:
        if (window)
            window->SetSuspended(wParam == SIZE_MINIMIZED);
        break;
    case WM_PAINT:
        if (window && g_engine) {
            if (!g_engine->IsDeviceLost())
                window->Invalidate(true);
            else if (g_engine->RestoreDevice())
                window->Invalidate(true);
        }
        break;
    case WM_CLOSE:
        // The window manager's close, Alt+F4 and a termination request close the window as its own close
        // button does, so that a run cut short is saved as far as it went; the root ends the loop itself
        // once it has closed (it may stay open for a notice to be read first).
        if (window) {
            window->Close();
            return 0;
        }
        break;
    case WM_SHOWWINDOW:
        if (window)
            window->SetSuspended(wParam == 0);
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        if (window)
            window->OnKeyboard(
                IMKeyboardEvent(window, static_cast<int>(message), w, static_cast<std::int32_t>(lParam)));
        break;
    case WM_MOUSEMOVE:
        if (window && g_engine && !g_engine->IsDeviceLost())
            window->OnMouseMove(IMMouseEvent(window, WM_MOUSEMOVE, w, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
        if (window)
            window->OnMouseButton(
                IMMouseEvent(window, static_cast<int>(message), w, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        break;
    case WM_ENTERSIZEMOVE:
        if (window)
            window->SetSuspended(true);
        break;
    case WM_EXITSIZEMOVE:
        if (window)
            window->SetSuspended(false);
        break;
    default:
        break;
    }
    return DefWindowProcW(handle, message, wParam, lParam);
}

namespace {

// Only what may run inside a signal handler: the termination request's own handler, which the window
// system installed, turns it into a close of the window at the loop's next pass.
void HangUp(int)
{
    kill(getpid(), SIGTERM);
}

}

void EndOnHangUpAsOnTerminate()
{
    struct sigaction terminate {};
    if (sigaction(SIGTERM, nullptr, &terminate) != 0 || terminate.sa_handler == SIG_DFL ||
        terminate.sa_handler == SIG_IGN)
        return;
    struct sigaction hangUp {};
    hangUp.sa_handler = HangUp;
    sigemptyset(&hangUp.sa_mask);
    sigaction(SIGHUP, &hangUp, nullptr);
}

bool RunMessageLoopPass(IMWindow* window, int maxWaitMs)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            return false;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    window = g_mainWindow ? window : nullptr;
    bool lost = false;
    if (window && g_engine) {
        lost = g_engine->IsDeviceLost();
        if (!lost) {
            window->OnUpdate(IMEvent(window, EV_CLOSE));
            window->RenderFrame();
        }
    }
    int wait = maxWaitMs;
    if (window && g_mainWindow) {
        window->FireDueTimers();
        int due = window->MillisecondsToNextTimer();
        const int wake = window->TakeWakeRequest();
        if (wake >= 0)
            due = due < 0 ? wake : std::min(due, wake);
        if (lost)
            due = due < 0 ? kLostDeviceRetryMs : std::min(due, kLostDeviceRetryMs);
        if (due >= 0)
            wait = wait < 0 ? due : std::min(wait, due);
        // A tree that changed during the timers is drawn at once.
        if (g_mainWindow && window->IsDirty())
            wait = 0;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLEVENTS);
    if (lost && g_mainWindowHandle)
        PostMessageW(g_mainWindowHandle, WM_PAINT, 0, 0);
    return true;
}

int RunMessageLoop(IMWindow* window)
{
    while (RunMessageLoopPass(window, -1)) {}
    return 0;
}
