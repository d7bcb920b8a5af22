// One character of a text view: its style, its place in the view and the texture it is drawn with.
#pragma once

#include "platform/Win32Types.h"

#include <string>

struct Glyph {
    int texture = -1;   // slot holding one reference, or -1 when no texture could be made
    wchar_t ch = 0;
    RECT rect{};   // in the view's local coordinates, set by layout
    DWORD textColour = 0xFFFFFFFF;
    bool underline = false;
    bool bold = false;
    bool italic = false;
    int fontSize = 16;
    std::wstring fontName;
    std::wstring key;   // texture cache key, see MakeKey
    DWORD backColour = 0x00AFAFAF;

    // The key under which glyphs of equal character and style share one texture.
    void MakeKey();
};
