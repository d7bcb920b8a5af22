// Colour conversion of decoded video pictures into the 4-byte pixels of the frame textures.
#pragma once

#include <theora/theora.h>

#include <cstdint>

// Writes the whole coded picture of `frame` (y_width × y_height luma samples, chroma planes subsampled as
// their sizes say, strides possibly negative) from the top-left of `bits`, one row of `pitch` bytes per
// luma row, as bytes B, G, R, 0, clipped to `maxWidth` × `maxHeight` pixels. BT.601 in 6-bit fixed point:
// with Y' = 74 (Y - 16), Cb' = Cb - 128, Cr' = Cr - 128: R = (Y' + 102 Cr') >> 6,
// G = (Y' - 25 Cb' - 52 Cr') >> 6, B = (Y' + 129 Cb') >> 6, each clamped to 0…255.
void ConvertYCbCrToBgrx(const yuv_buffer& frame, std::uint8_t* bits, int pitch, int maxWidth, int maxHeight);
