// Anti-aliased filling of a glyph path into a character cell of 32-bit BGRA pixels (ARGB words).
#pragma once

#include "graphics/GlyphPath.h"

#include <cstdint>

// Clears the width × height cell at `bits` (rows `pitch` bytes apart, top row first) to `background` and
// fills the path over it in `colour`, with non-zero winding and AGG's non-premultiplied blending. The
// path's y axis points upwards: y = 0 is the cell's bottom row.
void RasteriseGlyph(GlyphPath& path, std::uint8_t* bits, int pitch, int width, int height, DWORD colour,
                    DWORD background);
