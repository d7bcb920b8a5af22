// Window creation over SDL (desktop full screen with a logical 800 x 600 frame, or a plain window),
// destruction that outlives the render device, and the pump from SDL's event queue into messages.
#include "platform/window/WindowSystem.h"

#include "platform/window/Backend.h"

#include "platform/TextEncoding.h"
#include "platform/window/WindowIcon.h"
#include "platform/window/WindowScreen.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
// The size of every full-screen window, and the default for a plain window given no usable size.
constexpr int kLogicalWidth = 800;
constexpr int kLogicalHeight = 600;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorClassDoesNotExist = 1411;
// The desktop entry's id: desktops match a window to its menu entry and icon by it (the Wayland app id, the X
// window class), as the entry's StartupWMClass says.
constexpr const char* kDesktopId = "org.dorvelin.Exercise";

// The SDL event type PostMessageW pushes to end a wait; 0 until SDL's events are first set up.
std::atomic<Uint32> g_wakeEventType{0};
}

WindowSystem& WindowSystem::Instance()
{
    static WindowSystem instance;
    return instance;
}

WORD WindowSystem::RegisterClass(const WNDCLASSW& wc)
{
    if (!wc.lpszClassName || !wc.lpfnWndProc) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    const std::wstring name = wc.lpszClassName;
    // A name can be registered once; a second try leaves the first class as it was.
    if (m_classes.contains(name)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    const WORD atom = m_nextAtom++;
    m_classes.emplace(name, WindowClass{wc.lpfnWndProc, wc.style, atom});
    return atom;
}

bool WindowSystem::UnregisterClass(const std::wstring& name)
{
    // Windows already made from the class go on working, since Create copied the procedure and
    // style into their records.
    if (m_classes.erase(name) == 0) {
        SetLastError(kErrorClassDoesNotExist);
        return false;
    }
    return true;
}

HWND WindowSystem::Create(const std::wstring& className, const std::wstring& title, DWORD style, int x, int y,
                          int width, int height)
{
    const auto cls = m_classes.find(className);
    if (cls == m_classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // The program, not SDL, decides what closing the last window means.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // All of this must come before SDL's video starts: SDL reads the settings then, and the
    // backend's probe forks a child that must not share the display connection. It is skipped when
    // video already runs.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // SDL reads these from the environment when video starts; a value the user set stays.
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", kDesktopId, 0);
        setenv("SDL_VIDEO_X11_WMCLASS", kDesktopId, 0);
        SDL_SetHint(SDL_HINT_APP_NAME, "Dorvelin");
        WindowScreen::BeforeVideoStarts();
        CurrentBackend().BeforeVideoStarts();
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "Не удалось открыть окно: %s\n", SDL_GetError());
        SetLastError(ERROR_NO_DISPLAY);
        return nullptr;
    }
    // Starting video can succeed with a driver that shows nothing, so the backend has to accept
    // the driver as well.
    if (const char* driver = SDL_GetCurrentVideoDriver(); !CurrentBackend().AcceptsVideoDriver(driver ? driver : "")) {
        std::fprintf(stderr, "Не удалось открыть окно: нет дисплея (SDL выбрал видеодрайвер «%s»)\n",
                     driver ? driver : "");
        // Gives back the start made above, as SDL counts the starts of each subsystem.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SetLastError(ERROR_NO_DISPLAY);
        return nullptr;
    }
    // Registered once and reused by later windows. If SDL has no number left, the type stays 0 and
    // Wake does nothing.
    if (g_wakeEventType == 0) {
        const Uint32 type = SDL_RegisterEvents(1);
        if (type != static_cast<Uint32>(-1))
            g_wakeEventType = type;
    }

    auto window = std::make_unique<PlatformWindow>();
    window->procedure = cls->second.procedure;
    window->classStyle = cls->second.style;
    window->fullScreen = (style & WS_POPUP) != 0;
    // The window stays hidden until ShowWindow.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    int sdlX = SDL_WINDOWPOS_CENTERED;
    int sdlY = SDL_WINDOWPOS_CENTERED;
    int sdlWidth = 0;
    int sdlHeight = 0;
    if (window->fullScreen) {
        // The whole desktop, scaled and letter-boxed by the renderer: the program always sees 800 x 600.
        // The borderless desktop-sized window covers the screen even where no window manager obeys the
        // full-screen request.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        window->width = kLogicalWidth;
        window->height = kLogicalHeight;
        // On the session's display (SDL's first), wherever it lies on the desktop.
        SDL_Rect bounds{0, 0, 0, 0};
        // If the bounds cannot be read, the size stays 0 and is replaced further down by 800 x
        // 600, placed at 0, 0.
        if (SDL_GetDisplayBounds(0, &bounds) == 0) {
            sdlWidth = bounds.w;
            sdlHeight = bounds.h;
        }
        sdlX = bounds.x;
        sdlY = bounds.y;
    } else {
        // Each side falls back by itself: 640 x 0 becomes 640 x 600.
        window->width = width > 0 && width != CW_USEDEFAULT ? width : kLogicalWidth;
        window->height = height > 0 && height != CW_USEDEFAULT ? height : kLogicalHeight;
        // x alone decides: with CW_USEDEFAULT there the window is centred both ways, whatever y
        // says.
        if (x != CW_USEDEFAULT) {
            sdlX = x;
            sdlY = y;
        }
    }
    const std::string utf8Title = WideToUtf8(title);
    // Also the usual way for a plain window, whose SDL size has not been set until here.
    if (sdlWidth <= 0 || sdlHeight <= 0) {
        sdlWidth = window->width;
        sdlHeight = window->height;
    }
    window->sdl = SDL_CreateWindow(utf8Title.c_str(), sdlX, sdlY, sdlWidth, sdlHeight, flags);
    if (!window->sdl) {
        std::fprintf(stderr, "Не удалось открыть окно: %s\n", SDL_GetError());
        SetLastError(ERROR_NO_DISPLAY);
        return nullptr;
    }
    window->sdlId = SDL_GetWindowID(window->sdl);
    // SDL keeps its own copy of the picture, so the surface can be freed right after this.
    if (const SurfacePtr icon = LoadWindowIcon())
        SDL_SetWindowIcon(window->sdl, icon.get());
    // Makes SDL send typed text as SDL_TEXTINPUT events beside the key events.
    SDL_StartTextInput();

    // The handle is the record's own address. It holds when the vector grows, because only the
    // owning pointers move, and the record stays in the list until Reset, even after Destroy.
    HWND handle = window.get();
    std::lock_guard lock(m_windowsMutex);
    m_windows.push_back(std::move(window));
    return handle;
}

bool WindowSystem::Destroy(HWND window)
{
    HWND live = Live(window);
    if (!live || live->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // Set before the procedure runs, so that a DestroyWindow called from its WM_DESTROY handler is
    // refused instead of starting again. The window still counts as alive there, so the handler
    // can go on using it.
    live->destroying = true;
    SDL_HideWindow(live->sdl);
    live->procedure(live, WM_DESTROY, 0, 0);
    // From here Live refuses the handle. What is still queued for the window is then dropped,
    // including anything the WM_DESTROY handler posted to it.
    live->alive = false;
    m_queue.RemoveFor(live);
    // With a device attached, the SDL window is left for DetachDevice to release.
    if (!live->hasDevice)
        ReleaseSdlWindow(*live);
    return true;
}

HWND WindowSystem::Live(HWND window) const
{
    if (!window)
        return nullptr;
    std::lock_guard lock(m_windowsMutex);
    // The handle is compared with the list before it is read, so an unknown pointer is never
    // followed. Destroyed windows remain in the list, which is why `alive` is tested too.
    const bool known =
        std::any_of(m_windows.begin(), m_windows.end(), [&](const auto& w) { return w.get() == window; });
    return known && window->alive ? window : nullptr;
}

HWND WindowSystem::FirstLive() const
{
    std::lock_guard lock(m_windowsMutex);
    for (const auto& w : m_windows)
        if (w->alive)
            return w.get();
    return nullptr;
}

// Finds the window an SDL event belongs to. Events of kinds that are not listed here go to the
// first live window.
HWND WindowSystem::Target(const SDL_Event& event) const
{
    Uint32 id = 0;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        id = event.window.windowID;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        id = event.key.windowID;
        break;
    case SDL_TEXTINPUT:
        id = event.text.windowID;
        break;
    case SDL_MOUSEMOTION:
        id = event.motion.windowID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        id = event.button.windowID;
        break;
    case SDL_MOUSEWHEEL:
        id = event.wheel.windowID;
        break;
    default:
        return FirstLive();
    }
    // Input that names no window goes to the first live one, but a window event must name its
    // window. An id that matches no live window, such as that of one just destroyed, gives null.
    if (id == 0 && event.type != SDL_WINDOWEVENT)
        return FirstLive();
    std::lock_guard lock(m_windowsMutex);
    for (const auto& w : m_windows)
        if (w->alive && w->sdlId == id)
            return w.get();
    return nullptr;
}

void WindowSystem::PumpEvents()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
        // A wake event has done its work by ending the wait; the message it announced is already
        // in the queue.
        if (event.type == g_wakeEventType)
            continue;
        // System events are used only to follow the screen's size for a full-screen window, and
        // never reach the translator.
        if (event.type == SDL_SYSWMEVENT) {
            if (HWND window = FirstLive(); window && window->fullScreen)
                WindowScreen::TakeScreenChange(event, window->sdl);
            continue;
        }
        HWND target = Target(event);
        // A new size (the screen's, or a window manager's) needs the whole frame drawn again at that size.
        if (target && event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            m_queue.PostPaint(target);
        m_translator.Translate(event, target);
    }
}

void WindowSystem::Wake()
{
    // Read once, so that the value tested is the value pushed, even if another thread sets it
    // meanwhile.
    const Uint32 type = g_wakeEventType;
    if (type == 0 || !SDL_WasInit(SDL_INIT_EVENTS))
        return;
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
}

SDL_Window* WindowSystem::AttachDevice(HWND window)
{
    HWND live = Live(window);
    // A window takes one device at a time, and none once its destruction has begun.
    if (!live || live->destroying || live->hasDevice)
        return nullptr;
    live->hasDevice = true;
    return live->sdl;
}

void WindowSystem::DetachDevice(HWND window)
{
    // Live is not asked here, because a window already destroyed is a proper case. The caller must
    // pass a window that still has its device.
    assert(window && window->hasDevice);
    window->hasDevice = false;
    // Finishes what Destroy put off: Destroy hid the window and marked it dead, and its SDL window
    // goes now that no renderer draws into it.
    if (!window->alive)
        ReleaseSdlWindow(*window);
}

int WindowSystem::ChangeCursorCount(int change)
{
    m_cursorCount += change;
    // The cursor shows while the count is 0 or more: after two hides from 0 the count is -2, and
    // two shows are needed. Before video starts only the count changes.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(m_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return m_cursorCount;
}

void WindowSystem::ReleaseSdlWindow(PlatformWindow& window)
{
    if (window.sdl) {
        SDL_DestroyWindow(window.sdl);
        // Cleared so that a second release does nothing; Reset calls this for records that Destroy
        // may have released already.
        window.sdl = nullptr;
    }
}

void WindowSystem::Reset()
{
    std::vector<std::unique_ptr<PlatformWindow>> windows;
    {
        // The list is emptied under the lock and the windows are destroyed outside it, so Live
        // refuses every old handle before its record goes.
        std::lock_guard lock(m_windowsMutex);
        windows.swap(m_windows);
    }
    for (auto& w : windows) {
        // Devices must be detached before a reset, as their renderers draw into these SDL windows.
        // No WM_DESTROY is sent here.
        assert(!w->hasDevice);
        w->alive = false;
        ReleaseSdlWindow(*w);
    }
    // Classes go as well, so they must be registered again before the next Create.
    m_classes.clear();
    m_queue.Clear();
    m_input.Reset();
    m_clicks.Reset();
    m_cursorCount = 0;
}

}
