// The key table: every key the program can tell apart, by SDL scan code and key code.
#include "platform/window/KeyMap.h"

namespace platform {

namespace {
// The numeric-keypad Enter is an extended Enter: same code, extended bit set.
constexpr KeyInfo kKeypadEnter{VK_RETURN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0x1C, true};

// Columns follow KeyInfo: virtual key, SDL scan code, SDL key code, PC scan code, extended flag.
// Lookups scan from the top and return the first match, so a virtual key or SDL scan code must
// stay unique here. PC scan codes do repeat, and the extended flag tells those rows apart: 0x53 is
// Delete when extended and the keypad period when not. Letters and digits use their upper-case
// ASCII code as virtual key.
constexpr KeyInfo kKeys[] = {
    {'A', SDL_SCANCODE_A, SDLK_a, 0x1E, false},
    {'B', SDL_SCANCODE_B, SDLK_b, 0x30, false},
    {'C', SDL_SCANCODE_C, SDLK_c, 0x2E, false},
    {'D', SDL_SCANCODE_D, SDLK_d, 0x20, false},
    {'E', SDL_SCANCODE_E, SDLK_e, 0x12, false},
    {'F', SDL_SCANCODE_F, SDLK_f, 0x21, false},
    {'G', SDL_SCANCODE_G, SDLK_g, 0x22, false},
    {'H', SDL_SCANCODE_H, SDLK_h, 0x23, false},
    {'I', SDL_SCANCODE_I, SDLK_i, 0x17, false},
    {'J', SDL_SCANCODE_J, SDLK_j, 0x24, false},
    {'K', SDL_SCANCODE_K, SDLK_k, 0x25, false},
    {'L', SDL_SCANCODE_L, SDLK_l, 0x26, false},
    {'M', SDL_SCANCODE_M, SDLK_m, 0x32, false},
    {'N', SDL_SCANCODE_N, SDLK_n, 0x31, false},
    {'O', SDL_SCANCODE_O, SDLK_o, 0x18, false},
    {'P', SDL_SCANCODE_P, SDLK_p, 0x19, false},
    {'Q', SDL_SCANCODE_Q, SDLK_q, 0x10, false},
    {'R', SDL_SCANCODE_R, SDLK_r, 0x13, false},
    {'S', SDL_SCANCODE_S, SDLK_s, 0x1F, false},
    {'T', SDL_SCANCODE_T, SDLK_t, 0x14, false},
    {'U', SDL_SCANCODE_U, SDLK_u, 0x16, false},
    {'V', SDL_SCANCODE_V, SDLK_v, 0x2F, false},
    {'W', SDL_SCANCODE_W, SDLK_w, 0x11, false},
    {'X', SDL_SCANCODE_X, SDLK_x, 0x2D, false},
    {'Y', SDL_SCANCODE_Y, SDLK_y, 0x15, false},
    {'Z', SDL_SCANCODE_Z, SDLK_z, 0x2C, false},
    {'1', SDL_SCANCODE_1, SDLK_1, 0x02, false},
    {'2', SDL_SCANCODE_2, SDLK_2, 0x03, false},
    {'3', SDL_SCANCODE_3, SDLK_3, 0x04, false},
    {'4', SDL_SCANCODE_4, SDLK_4, 0x05, false},
    {'5', SDL_SCANCODE_5, SDLK_5, 0x06, false},
    {'6', SDL_SCANCODE_6, SDLK_6, 0x07, false},
    {'7', SDL_SCANCODE_7, SDLK_7, 0x08, false},
    {'8', SDL_SCANCODE_8, SDLK_8, 0x09, false},
    {'9', SDL_SCANCODE_9, SDLK_9, 0x0A, false},
    {'0', SDL_SCANCODE_0, SDLK_0, 0x0B, false},
    {0x70, SDL_SCANCODE_F1, SDLK_F1, 0x3B, false},
    {0x71, SDL_SCANCODE_F2, SDLK_F2, 0x3C, false},
    {0x72, SDL_SCANCODE_F3, SDLK_F3, 0x3D, false},
    {0x73, SDL_SCANCODE_F4, SDLK_F4, 0x3E, false},
    {0x74, SDL_SCANCODE_F5, SDLK_F5, 0x3F, false},
    {0x75, SDL_SCANCODE_F6, SDLK_F6, 0x40, false},
    {0x76, SDL_SCANCODE_F7, SDLK_F7, 0x41, false},
    {0x77, SDL_SCANCODE_F8, SDLK_F8, 0x42, false},
    {0x78, SDL_SCANCODE_F9, SDLK_F9, 0x43, false},
    {0x79, SDL_SCANCODE_F10, SDLK_F10, 0x44, false},
    {0x7A, SDL_SCANCODE_F11, SDLK_F11, 0x57, false},
    {0x7B, SDL_SCANCODE_F12, SDLK_F12, 0x58, false},
    {VK_RETURN, SDL_SCANCODE_RETURN, SDLK_RETURN, 0x1C, false},
    {VK_ESCAPE, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0x01, false},
    {VK_BACK, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0x0E, false},
    {VK_TAB, SDL_SCANCODE_TAB, SDLK_TAB, 0x0F, false},
    {VK_SPACE, SDL_SCANCODE_SPACE, SDLK_SPACE, 0x39, false},
    {VK_LEFT, SDL_SCANCODE_LEFT, SDLK_LEFT, 0x4B, true},
    {VK_UP, SDL_SCANCODE_UP, SDLK_UP, 0x48, true},
    {VK_RIGHT, SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0x4D, true},
    {VK_DOWN, SDL_SCANCODE_DOWN, SDLK_DOWN, 0x50, true},
    {VK_HOME, SDL_SCANCODE_HOME, SDLK_HOME, 0x47, true},
    {VK_END, SDL_SCANCODE_END, SDLK_END, 0x4F, true},
    {VK_PRIOR, SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0x49, true},
    {VK_NEXT, SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0x51, true},
    {VK_INSERT, SDL_SCANCODE_INSERT, SDLK_INSERT, 0x52, true},
    {VK_DELETE, SDL_SCANCODE_DELETE, SDLK_DELETE, 0x53, true},
    {VK_LSHIFT, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0x2A, false},
    {VK_RSHIFT, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0x36, false},
    {VK_LCONTROL, SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0x1D, false},
    {VK_RCONTROL, SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0x1D, true},
    {VK_LMENU, SDL_SCANCODE_LALT, SDLK_LALT, 0x38, false},
    {VK_RMENU, SDL_SCANCODE_RALT, SDLK_RALT, 0x38, true},
    {VK_CAPITAL, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0x3A, false},
    {VK_PAUSE, SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0x45, false},
    {VK_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0x37, false},
    {VK_ADD, SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0x4E, false},
    {VK_SUBTRACT, SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0x4A, false},
    {VK_DECIMAL, SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0x53, false},
    {VK_DIVIDE, SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0x35, true},
    {0xBA, SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0x27, false},
    {0xBB, SDL_SCANCODE_EQUALS, SDLK_EQUALS, 0x0D, false},
    {0xBC, SDL_SCANCODE_COMMA, SDLK_COMMA, 0x33, false},
    {0xBD, SDL_SCANCODE_MINUS, SDLK_MINUS, 0x0C, false},
    {0xBE, SDL_SCANCODE_PERIOD, SDLK_PERIOD, 0x34, false},
    {0xBF, SDL_SCANCODE_SLASH, SDLK_SLASH, 0x35, false},
    {0xC0, SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, 0x29, false},
    {0xDB, SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 0x1A, false},
    {0xDC, SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, 0x2B, false},
    {0xDD, SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, 0x1B, false},
    {0xDE, SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0x28, false},
    {VK_NUMPAD0 + 0, SDL_SCANCODE_KP_0, SDLK_KP_0, 0x52, false},
    {VK_NUMPAD0 + 1, SDL_SCANCODE_KP_1, SDLK_KP_1, 0x4F, false},
    {VK_NUMPAD0 + 2, SDL_SCANCODE_KP_2, SDLK_KP_2, 0x50, false},
    {VK_NUMPAD0 + 3, SDL_SCANCODE_KP_3, SDLK_KP_3, 0x51, false},
    {VK_NUMPAD0 + 4, SDL_SCANCODE_KP_4, SDLK_KP_4, 0x4B, false},
    {VK_NUMPAD0 + 5, SDL_SCANCODE_KP_5, SDLK_KP_5, 0x4C, false},
    {VK_NUMPAD0 + 6, SDL_SCANCODE_KP_6, SDLK_KP_6, 0x4D, false},
    {VK_NUMPAD0 + 7, SDL_SCANCODE_KP_7, SDLK_KP_7, 0x47, false},
    {VK_NUMPAD0 + 8, SDL_SCANCODE_KP_8, SDLK_KP_8, 0x48, false},
    {VK_NUMPAD0 + 9, SDL_SCANCODE_KP_9, SDLK_KP_9, 0x49, false},
};

// SDL key codes for these keys are the lower-case ASCII values, so two range tests suffice. Keypad
// digits have SDLK_KP_ codes outside both ranges and are therefore looked up by position.
bool IsLetterOrDigit(SDL_Keycode k)
{
    return (k >= SDLK_a && k <= SDLK_z) || (k >= SDLK_0 && k <= SDLK_9);
}
}

// The result points into static constant data, so callers may keep it and must not free it.
// Modifiers in the keysym are not consulted: keypad 7 gives VK_NUMPAD0 + 7 whatever the Num Lock
// state.
const KeyInfo* KeyFromSdl(const SDL_Keysym& key)
{
    // kKeys has no row for this key, so without the test it would come back null. Keeping it out
    // of the table leaves a single VK_RETURN row for KeyFromVirtualKey to find.
    if (key.scancode == SDL_SCANCODE_KP_ENTER)
        return &kKeypadEnter;
    // Letters and digits follow the layout, as virtual keys do; everything else goes by position.
    if (IsLetterOrDigit(key.sym)) {
        // On a French layout the key in the US Q position reports SDLK_a, so it matches the 'A'
        // row here, although its scan code is SDL_SCANCODE_Q. The PC scan code comes from that row
        // as well: 0x1E, not 0x10. Every letter and digit has a row, so this loop always returns
        // for them.
        for (const auto& k : kKeys)
            if (k.keycode == key.sym)
                return &k;
    }
    // A top-row key whose layout gives '&' where a US keyboard has 1 fails the letter-or-digit
    // test, and its SDL_SCANCODE_1 finds the '1' row here.
    for (const auto& k : kKeys)
        if (k.scancode == key.scancode)
            return &k;
    // EventTranslator::Key drops the event on null, before any key state changes.
    return nullptr;
}

const KeyInfo* KeyFromVirtualKey(UINT virtualKey)
{
    // The table holds only side-specific rows for these three, so the generic codes would find
    // nothing unless replaced first. A right-hand code passed in directly is kept and finds its
    // own row.
    if (virtualKey == VK_SHIFT)
        virtualKey = VK_LSHIFT;
    else if (virtualKey == VK_CONTROL)
        virtualKey = VK_LCONTROL;
    else if (virtualKey == VK_MENU)
        virtualKey = VK_LMENU;
    // VK_RETURN gives the main Enter, never kKeypadEnter, which lies outside the table.
    for (const auto& k : kKeys)
        if (k.virtualKey == virtualKey)
            return &k;
    // Reached for codes without a row.
    return nullptr;
}

// EventTranslator::Key stores the side-specific code in InputState and applies this only to the
// message it posts. The side is not lost there: lParam still carries the row's scan code and
// extended bit, so right Shift shows 0x36 against 0x2A, and right Ctrl has the extended bit set.
UINT MessageVirtualKey(UINT virtualKey)
{
    switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        // Other codes pass through unchanged, including ones absent from the table.
        return virtualKey;
    }
}

}
