// The events handed through the control tree: built on the stack for one delivery, never kept.
#pragma once

#include "platform/Win32Types.h"

// Carries one notice through the control tree as a sender and a type code, to which derived
// classes add the Windows message parameters and the pointer position. Framework codes and Windows
// message numbers share the one `type` field, so receivers tell events apart by comparing it.
// Containers build a fresh mouse event for each level, because positions are relative.
class IMControl;

// Event type codes the framework adds to the Windows message numbers it passes on.
inline constexpr int EV_GENERIC = 0;
inline constexpr int EV_PAINT = 15;
inline constexpr int EV_CLOSE = 16;
inline constexpr int EV_FOCUS_GAINED = 17;
inline constexpr int EV_FOCUS_LOST = 18;
inline constexpr int EV_MOUSE_ENTER = 523;
inline constexpr int EV_CLICK_LEFT = 524;
inline constexpr int EV_CLICK_RIGHT = 525;
inline constexpr int EV_CLICK_MIDDLE = 526;
inline constexpr int EV_MOUSE_LEAVE = 675;

class IMEvent {
public:
    IMEvent(IMControl* sender_, int type_) : sender(sender_), type(type_) {}
    virtual ~IMEvent() = default;
    virtual bool Is(int code) const { return type == code; }

    // Not owned: the event neither keeps the control alive nor deletes it.
    IMControl* sender;
    int type;
};

class IMWindowsEvent : public IMEvent {
public:
    IMWindowsEvent(IMControl* sender_, int type_, std::uint32_t wParam_, std::int32_t lParam_)
        : IMEvent(sender_, type_), wParam(wParam_), lParam(lParam_)
    {}

    std::uint32_t wParam;
    std::int32_t lParam;
};

class IMMouseEvent : public IMWindowsEvent {
public:
    // `lParam` is fixed at 0, so the position must be read from `x` and `y`.
    IMMouseEvent(IMControl* sender_, int type_, std::uint32_t wParam_, int x_, int y_)
        : IMWindowsEvent(sender_, type_, wParam_, 0), x(x_), y(y_)
    {}
    virtual bool IsMessage(unsigned msg) const { return type == static_cast<int>(msg); }

    // In the same coordinates as the receiver's own rectangle, that is, relative to its parent
    // container.
    int x;
    int y;
};

class IMKeyboardEvent : public IMWindowsEvent {
public:
    IMKeyboardEvent(IMControl* sender_, int type_, std::uint32_t wParam_, std::int32_t lParam_)
        : IMWindowsEvent(sender_, type_, wParam_, lParam_)
    {}
    virtual bool IsMessage(unsigned msg) const { return type == static_cast<int>(msg); }
};
