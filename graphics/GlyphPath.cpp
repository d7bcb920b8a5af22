// Vertex storage of a glyph outline: parallel arrays of commands and coordinates with a read cursor.
#include "graphics/GlyphPath.h"

#include <cassert>

GlyphPath::GlyphPath()
{
    Reserve(kInitialCapacity);
}

void GlyphPath::Reset()
{
    // Clearing keeps the capacity, so a reused path allocates again only for a larger glyph.
    commands.clear();
    coords.clear();
    cursor = 0;
}

void GlyphPath::Reserve(std::size_t vertices)
{
    commands.reserve(vertices);
    coords.reserve(2 * vertices);
}

void GlyphPath::Add(unsigned command, double x, double y)
{
    // Commands are stored as single bytes; the largest one, kEndPolygon, is 0x5F.
    assert(command <= 0xFF);
    commands.push_back(static_cast<unsigned char>(command));
    coords.push_back(x);
    coords.push_back(y);
}

void GlyphPath::rewind(unsigned)
{
    cursor = 0;
}

unsigned GlyphPath::vertex(double* x, double* y)
{
    // The cursor stays at the end, so further calls keep giving a stop until rewind or Reset.
    if (cursor >= commands.size()) {
        *x = 0.0;
        *y = 0.0;
        return kStop;
    }
    *x = coords[2 * cursor];
    *y = coords[2 * cursor + 1];
    return commands[cursor++];
}
