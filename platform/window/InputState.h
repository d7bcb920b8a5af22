// What the program knows of the keyboard and mouse right now, as tracked from the events it has seen.
#pragma once

#include "platform/Win32Types.h"

#include <array>

namespace platform {

class InputState {
public:
    // `virtualKey` is side-specific for Shift, Ctrl and Alt.
    void SetKey(UINT virtualKey, bool down);
    // VK_SHIFT, VK_CONTROL and VK_MENU answer for either side.
    bool IsKeyDown(UINT virtualKey) const;
    bool AltDown() const { return IsKeyDown(VK_MENU); }
    bool ControlDown() const { return IsKeyDown(VK_CONTROL); }

    // `mkButton` is MK_LBUTTON, MK_RBUTTON or MK_MBUTTON.
    void SetButton(WPARAM mkButton, bool down);
    // The key-state word of mouse messages: buttons held plus MK_SHIFT and MK_CONTROL.
    WPARAM MouseKeyState() const;

    void SetCursor(POINT p) { m_cursor = p; }
    POINT Cursor() const { return m_cursor; }

    void Reset() { *this = InputState(); }

private:
    std::array<bool, 256> m_keys{};
    WPARAM m_buttons = 0;
    // Until the pointer is first seen it counts as outside the client area.
    POINT m_cursor{-1, -1};
};

}
