// A font record owns its graphics-interface font; the outline buffers go with their maps.
#include "graphics/FontRecord.h"

FontRecord::~FontRecord()
{
    if (font)
        DeleteObject(font);
}
