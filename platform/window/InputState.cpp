// Key, button and cursor state kept from translated events (pushed events never reach SDL's own state).
#include "platform/window/InputState.h"

namespace platform {

void InputState::SetKey(UINT virtualKey, bool down)
{
    // Codes of 256 and above have no slot and are ignored.
    if (virtualKey < m_keys.size())
        m_keys[virtualKey] = down;
}

bool InputState::IsKeyDown(UINT virtualKey) const
{
    // The generic codes are worked out from the two sides, so Shift still reads as down when one
    // of two held Shift keys is released. Their own slots in m_keys are never read.
    switch (virtualKey) {
    case VK_SHIFT:
        return m_keys[VK_LSHIFT] || m_keys[VK_RSHIFT];
    case VK_CONTROL:
        return m_keys[VK_LCONTROL] || m_keys[VK_RCONTROL];
    case VK_MENU:
        return m_keys[VK_LMENU] || m_keys[VK_RMENU];
    default:
        return virtualKey < m_keys.size() && m_keys[virtualKey];
    }
}

void InputState::SetButton(WPARAM mkButton, bool down)
{
    if (down)
        m_buttons |= mkButton;
    else
        m_buttons &= ~mkButton;
}

WPARAM InputState::MouseKeyState() const
{
    // Left button held with Ctrl gives 0x0001 | 0x0008 = 0x0009.
    WPARAM state = m_buttons;
    if (IsKeyDown(VK_SHIFT))
        state |= MK_SHIFT;
    if (IsKeyDown(VK_CONTROL))
        state |= MK_CONTROL;
    return state;
}

}
