// The conversion works on whole rows with plain integer arithmetic; results equal those of 16-bit
// saturating arithmetic, because the only sum that can pass 32767 (a bright blue) is clamped to 255 anyway.
#include "media/YCbCrToBgrx.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace {

inline std::uint8_t Clamp(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

}

void ConvertYCbCrToBgrx(const yuv_buffer& frame, std::uint8_t* bits, int pitch, int maxWidth, int maxHeight)
{
    assert(bits && pitch >= 0);
    const int width = std::min({frame.y_width, maxWidth, pitch / 4});
    const int height = std::min(frame.y_height, maxHeight);
    if (width <= 0 || height <= 0 || !frame.y || !frame.u || !frame.v || frame.uv_width <= 0 ||
        frame.uv_height <= 0)
        return;
    // 4:2:0 pictures share one chroma sample per 2 × 2 block; the shifts follow the plane sizes, so a
    // stream in another chroma format is still read inside its planes.
    const int xShift = frame.uv_width < frame.y_width ? 1 : 0;
    const int yShift = frame.uv_height < frame.y_height ? 1 : 0;
    const int chromaColumns = frame.uv_width;
    const int chromaRows = frame.uv_height;
    for (int row = 0; row < height; ++row) {
        const int chromaRow = std::min(row >> yShift, chromaRows - 1);
        const unsigned char* y = frame.y + static_cast<std::ptrdiff_t>(row) * frame.y_stride;
        const unsigned char* u = frame.u + static_cast<std::ptrdiff_t>(chromaRow) * frame.uv_stride;
        const unsigned char* v = frame.v + static_cast<std::ptrdiff_t>(chromaRow) * frame.uv_stride;
        std::uint8_t* out = bits + static_cast<std::size_t>(row) * static_cast<std::size_t>(pitch);
        for (int x = 0; x < width; ++x) {
            const int c = std::min(x >> xShift, chromaColumns - 1);
            const int luma = 74 * (y[x] - 16);
            const int cb = u[c] - 128;
            const int cr = v[c] - 128;
            out[0] = Clamp((luma + 129 * cb) >> 6);
            out[1] = Clamp((luma - 25 * cb - 52 * cr) >> 6);
            out[2] = Clamp((luma + 102 * cr) >> 6);
            out[3] = 0;
            out += 4;
        }
    }
}
