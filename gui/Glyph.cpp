// The texture key of a glyph: face, character, size, colours and flags, so equal glyphs share a texture.
#include "gui/Glyph.h"

#include <cstdint>

void Glyph::MakeKey()
{
    // Face, character, size, text colour, bold, underline, italic, back colour and a trailing 0, with
    // colours as signed decimals. Built as a string of any length: a cut key could make two different
    // glyphs share one texture.
    key = fontName;
    key += ch;
    key += std::to_wstring(fontSize);
    key += std::to_wstring(static_cast<std::int32_t>(textColour));
    key += bold ? L'1' : L'0';
    key += underline ? L'1' : L'0';
    key += italic ? L'1' : L'0';
    key += std::to_wstring(static_cast<std::int32_t>(backColour));
    key += L'0';
}
