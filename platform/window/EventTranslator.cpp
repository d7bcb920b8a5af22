// The input rules of the window: virtual keys with their lParam words, characters, system keys while
// Alt is held, mouse key-state words, double clicks, the wheel, and the window manager's requests.
#include "platform/window/EventTranslator.h"

#include "platform/Clock.h"
#include "platform/TextEncoding.h"
#include "platform/audio/SoundOutput.h"
#include "platform/window/KeyMap.h"

namespace platform {

namespace {
LPARAM KeyLParam(const KeyInfo& key, bool down, bool wasDown, bool altContext)
{
    std::uint32_t value = 1;   // repeat count
    value |= static_cast<std::uint32_t>(key.pcScanCode) << 16;
    if (key.extended)
        value |= 1u << 24;
    if (altContext)
        value |= 1u << 29;
    if (wasDown)
        value |= 1u << 30;
    if (!down)
        value |= 1u << 31;
    return static_cast<LPARAM>(value);
}

// The characters Windows makes from a key press itself rather than from the layout's text.
bool IsControlCharacterKey(UINT vk)
{
    return vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE;
}

LPARAM PositionLParam(POINT p)
{
    return MAKELPARAM(p.x, p.y);
}

std::int64_t NowMs()
{
    const auto& clock = CurrentClock();
    return clock.Counter() * 1000 / clock.Frequency();
}
}

void EventTranslator::Translate(const SDL_Event& event, HWND target)
{
    if (event.type == SDL_RENDER_DEVICE_RESET || event.type == SDL_RENDER_TARGETS_RESET) {
        if (s_renderReset)
            s_renderReset();
        if (target)
            m_queue.PostPaint(target);
        return;
    }
    // Capture devices are none of the program's business.
    if (event.type == SDL_AUDIODEVICEREMOVED && !event.adevice.iscapture) {
        SoundOutput::DeviceRemoved(event.adevice.which);
        return;
    }
    if (event.type == SDL_AUDIODEVICEADDED && !event.adevice.iscapture) {
        SoundOutput::DeviceAdded();
        return;
    }
    if (!target)
        return;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        Key(event.key, target);
        break;
    case SDL_TEXTINPUT:
        Text(event.text.text, target);
        break;
    case SDL_MOUSEMOTION:
        m_input.SetCursor(POINT{event.motion.x, event.motion.y});
        Post(target, WM_MOUSEMOVE, m_input.MouseKeyState(), PositionLParam(m_input.Cursor()));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        MouseButton(event.button, target);
        break;
    case SDL_MOUSEWHEEL:
        Wheel(event.wheel, target);
        break;
    case SDL_WINDOWEVENT:
        WindowChange(event.window, target);
        break;
    case SDL_QUIT:
        Post(target, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void EventTranslator::Key(const SDL_KeyboardEvent& key, HWND target)
{
    const KeyInfo* info = KeyFromSdl(key.keysym);
    if (!info)
        return;
    const bool down = key.state == SDL_PRESSED;
    const bool wasDown = m_input.IsKeyDown(info->virtualKey) || key.repeat != 0;
    const bool altBefore = m_input.AltDown();
    m_input.SetKey(info->virtualKey, down);
    // With Alt held (and not Ctrl, which makes Alt part of a character chord) keys are system keys.
    const bool system = (down ? m_input.AltDown() : altBefore) && !m_input.ControlDown();
    const bool altContext = system && m_input.AltDown();
    const UINT vk = MessageVirtualKey(info->virtualKey);
    const LPARAM lParam = KeyLParam(*info, down, down ? wasDown : true, altContext);
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Post(target, message, vk, lParam);
    if (message == WM_KEYDOWN && IsControlCharacterKey(vk) && !m_input.ControlDown())
        Post(target, WM_CHAR, vk, lParam);
}

void EventTranslator::Text(const char* utf8, HWND target)
{
    // Characters typed with Alt are system characters, which the program does not take.
    if (m_input.AltDown() && !m_input.ControlDown())
        return;
    for (const char32_t c : DecodeUtf8(utf8)) {
        for (const std::uint16_t unit : EncodeUtf16(c))
            Post(target, WM_CHAR, unit, 1);
    }
}

void EventTranslator::MouseButton(const SDL_MouseButtonEvent& button, HWND target)
{
    struct ButtonMessages {
        WPARAM mk;
        UINT down, up, doubleClick;
    };
    ButtonMessages messages{};
    switch (button.button) {
    case SDL_BUTTON_LEFT:
        messages = {MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
        break;
    case SDL_BUTTON_RIGHT:
        messages = {MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
        break;
    case SDL_BUTTON_MIDDLE:
        messages = {MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
        break;
    default:
        return;
    }
    const POINT p{button.x, button.y};
    // A pointer that jumps (a touch screen, a warped cursor) may report no motion before its button, while
    // the controls find their target by the last move; a move to the button's point comes first.
    const POINT last = m_input.Cursor();
    if (last.x != p.x || last.y != p.y) {
        m_input.SetCursor(p);
        Post(target, WM_MOUSEMOVE, m_input.MouseKeyState(), PositionLParam(p));
    }
    m_input.SetCursor(p);
    const bool down = button.state == SDL_PRESSED;
    m_input.SetButton(messages.mk, down);
    UINT message = messages.up;
    if (down) {
        const bool isDouble = m_clicks.Press(button.button, p, NowMs());
        message = isDouble && (target->classStyle & CS_DBLCLKS) ? messages.doubleClick : messages.down;
    }
    Post(target, message, m_input.MouseKeyState(), PositionLParam(p));
}

void EventTranslator::Wheel(const SDL_MouseWheelEvent& wheel, HWND target)
{
    int notches = wheel.y;
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    if (notches == 0)
        return;
    const int delta = notches * WHEEL_DELTA;
    const WPARAM wParam = (m_input.MouseKeyState() & 0xFFFF) | (static_cast<WPARAM>(delta & 0xFFFF) << 16);
    Post(target, WM_MOUSEWHEEL, wParam, PositionLParam(m_input.Cursor()));
}

void EventTranslator::WindowChange(const SDL_WindowEvent& window, HWND target)
{
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        Post(target, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Post(target, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        Post(target, WM_SIZE, SIZE_RESTORED, MAKELPARAM(target->width, target->height));
        m_queue.PostPaint(target);
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        Post(target, WM_SHOWWINDOW, 0, 0);
        break;
    case SDL_WINDOWEVENT_SHOWN:
        Post(target, WM_SHOWWINDOW, 1, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        m_queue.PostPaint(target);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        // The pointer is no longer over the client area; the hover test reads this position.
        m_input.SetCursor(POINT{-1, -1});
        break;
    default:
        break;
    }
}

void EventTranslator::Post(HWND target, UINT message, WPARAM wParam, LPARAM lParam)
{
    m_queue.Post(MSG{target, message, wParam, lParam});
}

}
