// A picture decoder in two steps, so the texture can be made at the size the header gives and the pixels
// decoded straight into it.
#pragma once

#include <cstdint>

class ImageDecoder {
public:
    // Pictures larger than this on either side are refused: no picture of the program comes near it, and a
    // damaged or hostile header must not make the table allocate gigabytes.
    static constexpr int kMaxSide = 8192;

    virtual ~ImageDecoder() = default;

    // Reads the header up to the first pixel. False when the data is not of this format, is damaged or is
    // larger than kMaxSide; the decoder is then spent.
    virtual bool ReadHeader() = 0;
    // The picture's size in pixels; valid after ReadHeader succeeded.
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Decodes the whole picture into `bits`: 4 bytes blue, green, red, alpha per pixel, row y at y × pitch.
    // Rows and columns beyond the picture are not touched. False on damaged or truncated data; rows already
    // written then hold partial pixels. May be called once, after ReadHeader.
    virtual bool ReadPixels(std::uint8_t* bits, int pitch) = 0;
};
