// The conversion works on whole rows with integer arithmetic. Where chroma is halved across a row (4:2:0 and
// 4:2:2, the streams the exercise ships), 16 pixels at a time go through SSE2 in 16-bit saturating
// arithmetic, each chroma product computed once for the two pixels, and for the two rows, that share it;
// results equal the scalar path's, because the only sum that can pass 32767 (a bright blue) is clamped to
// 255 either way. Where the processor has AVX2 (checked at run time, SSE2 being the baseline of every x86-64),
// the same arithmetic takes 32 pixels at a time first. Other layouts, the ends of rows and machines without
// SSE2 take the scalar path.
#include "media/YCbCrToBgrx.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

inline std::uint8_t Clamp(int value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// Pixels [from, to) of one row, any chroma layout.
void ConvertScalar(const unsigned char* y, const unsigned char* u, const unsigned char* v, int xShift,
                   int chromaColumns, std::uint8_t* out, int from, int to)
{
    out += static_cast<std::ptrdiff_t>(from) * 4;
    for (int x = from; x < to; ++x) {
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

#if defined(__SSE2__)
// The chroma terms of 8 chroma samples, each repeated for the two pixels that share it.
struct ChromaTerms {
    __m128i blue[2], green[2], red[2];
};

ChromaTerms ChromaOf(const unsigned char* u, const unsigned char* v)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    const __m128i cb =
        _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u)), zero), bias);
    const __m128i cr =
        _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)), zero), bias);
    const __m128i blue = _mm_mullo_epi16(cb, _mm_set1_epi16(129));
    const __m128i green =
        _mm_add_epi16(_mm_mullo_epi16(cb, _mm_set1_epi16(-25)), _mm_mullo_epi16(cr, _mm_set1_epi16(-52)));
    const __m128i red = _mm_mullo_epi16(cr, _mm_set1_epi16(102));
    return ChromaTerms{{_mm_unpacklo_epi16(blue, blue), _mm_unpackhi_epi16(blue, blue)},
                       {_mm_unpacklo_epi16(green, green), _mm_unpackhi_epi16(green, green)},
                       {_mm_unpacklo_epi16(red, red), _mm_unpackhi_epi16(red, red)}};
}

// 16 pixels of one row from their luma and the chroma terms, stored as B, G, R, 0.
void Store16(const unsigned char* y, const ChromaTerms& chroma, std::uint8_t* out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i luma8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    const __m128i offset = _mm_set1_epi16(16);
    const __m128i scale = _mm_set1_epi16(74);
    const __m128i luma[2] = {_mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(luma8, zero), offset), scale),
                             _mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(luma8, zero), offset), scale)};
    __m128i channel[3][2];
    for (int half = 0; half < 2; ++half) {
        channel[0][half] = _mm_srai_epi16(_mm_adds_epi16(luma[half], chroma.blue[half]), 6);
        channel[1][half] = _mm_srai_epi16(_mm_adds_epi16(luma[half], chroma.green[half]), 6);
        channel[2][half] = _mm_srai_epi16(_mm_adds_epi16(luma[half], chroma.red[half]), 6);
    }
    // Packing with unsigned saturation is the clamp to 0…255.
    const __m128i b = _mm_packus_epi16(channel[0][0], channel[0][1]);
    const __m128i g = _mm_packus_epi16(channel[1][0], channel[1][1]);
    const __m128i r = _mm_packus_epi16(channel[2][0], channel[2][1]);
    const __m128i bg[2] = {_mm_unpacklo_epi8(b, g), _mm_unpackhi_epi8(b, g)};
    const __m128i r0[2] = {_mm_unpacklo_epi8(r, zero), _mm_unpackhi_epi8(r, zero)};
    auto* dst = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(dst + 0, _mm_unpacklo_epi16(bg[0], r0[0]));
    _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(bg[0], r0[0]));
    _mm_storeu_si128(dst + 2, _mm_unpacklo_epi16(bg[1], r0[1]));
    _mm_storeu_si128(dst + 3, _mm_unpackhi_epi16(bg[1], r0[1]));
}
#endif

#if defined(__SSE2__) && defined(__GNUC__)
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// 32 pixels of each of `rows` rows from 16 shared chroma samples, as Store16 does for 16. The 256-bit
// unpacks work inside each 128-bit half, so luma is widened in the same halves as the chroma terms are
// doubled: the low words hold pixels 0-7 and 16-23, the high ones 8-15 and 24-31, and the final stores
// put the halves back in order.
__attribute__((target("avx2"))) void Convert32Avx2(const unsigned char* const* y, int rows, const unsigned char* u,
                                                   const unsigned char* v, std::uint8_t* const* out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i bias = _mm256_set1_epi16(128);
    const __m256i cb =
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(u))), bias);
    const __m256i cr =
        _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v))), bias);
    const __m256i blue = _mm256_mullo_epi16(cb, _mm256_set1_epi16(129));
    const __m256i green = _mm256_add_epi16(_mm256_mullo_epi16(cb, _mm256_set1_epi16(-25)),
                                           _mm256_mullo_epi16(cr, _mm256_set1_epi16(-52)));
    const __m256i red = _mm256_mullo_epi16(cr, _mm256_set1_epi16(102));
    const __m256i chroma[3][2] = {{_mm256_unpacklo_epi16(blue, blue), _mm256_unpackhi_epi16(blue, blue)},
                                  {_mm256_unpacklo_epi16(green, green), _mm256_unpackhi_epi16(green, green)},
                                  {_mm256_unpacklo_epi16(red, red), _mm256_unpackhi_epi16(red, red)}};
    const __m256i offset = _mm256_set1_epi16(16);
    const __m256i scale = _mm256_set1_epi16(74);
    for (int row = 0; row < rows; ++row) {
        const __m256i luma8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y[row]));
        const __m256i luma[2] = {
            _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(luma8, zero), offset), scale),
            _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(luma8, zero), offset), scale)};
        __m256i channel[3];
        for (int k = 0; k < 3; ++k)
            channel[k] = _mm256_packus_epi16(_mm256_srai_epi16(_mm256_adds_epi16(luma[0], chroma[k][0]), 6),
                                             _mm256_srai_epi16(_mm256_adds_epi16(luma[1], chroma[k][1]), 6));
        // Each half now holds 16 pixels in order: 0-15 and 16-31.
        const __m256i bg[2] = {_mm256_unpacklo_epi8(channel[0], channel[1]),
                               _mm256_unpackhi_epi8(channel[0], channel[1])};
        const __m256i r0[2] = {_mm256_unpacklo_epi8(channel[2], zero), _mm256_unpackhi_epi8(channel[2], zero)};
        const __m256i p0 = _mm256_unpacklo_epi16(bg[0], r0[0]);    // pixels 0-3 and 16-19
        const __m256i p4 = _mm256_unpackhi_epi16(bg[0], r0[0]);    // 4-7 and 20-23
        const __m256i p8 = _mm256_unpacklo_epi16(bg[1], r0[1]);    // 8-11 and 24-27
        const __m256i p12 = _mm256_unpackhi_epi16(bg[1], r0[1]);   // 12-15 and 28-31
        auto* dst = reinterpret_cast<__m256i*>(out[row]);
        _mm256_storeu_si256(dst + 0, _mm256_permute2x128_si256(p0, p4, 0x20));
        _mm256_storeu_si256(dst + 1, _mm256_permute2x128_si256(p8, p12, 0x20));
        _mm256_storeu_si256(dst + 2, _mm256_permute2x128_si256(p0, p4, 0x31));
        _mm256_storeu_si256(dst + 3, _mm256_permute2x128_si256(p8, p12, 0x31));
    }
}
#endif

// One or two rows that share their chroma row.
void ConvertRows(const unsigned char* const* y, int rows, const unsigned char* u, const unsigned char* v, int xShift,
                 int chromaColumns, std::uint8_t* const* out, int width)
{
    int done = 0;
#if defined(__SSE2__)
    if (xShift == 1) {
        // Blocks whose chroma lies wholly inside the chroma row; the clamped rest goes the scalar way.
        const int blockEnd = std::min(width, 2 * chromaColumns) / 16 * 16;
#if defined(__SSE2__) && defined(__GNUC__)
        if (HasAvx2()) {
            for (; done + 32 <= blockEnd; done += 32) {
                std::uint8_t* at[2] = {};
                const unsigned char* from[2] = {};
                for (int row = 0; row < rows; ++row) {
                    at[row] = out[row] + static_cast<std::ptrdiff_t>(done) * 4;
                    from[row] = y[row] + done;
                }
                Convert32Avx2(from, rows, u + done / 2, v + done / 2, at);
            }
        }
#endif
        for (; done < blockEnd; done += 16) {
            const ChromaTerms chroma = ChromaOf(u + done / 2, v + done / 2);
            for (int row = 0; row < rows; ++row)
                Store16(y[row] + done, chroma, out[row] + static_cast<std::ptrdiff_t>(done) * 4);
        }
    }
#endif
    for (int row = 0; row < rows; ++row)
        ConvertScalar(y[row], u, v, xShift, chromaColumns, out[row], done, width);
}

}

void ConvertYCbCrToBgrx(const yuv_buffer& frame, std::uint8_t* bits, int pitch, int maxWidth, int maxHeight)
{
    assert(bits && pitch >= 0);
    const int width = std::min({frame.y_width, maxWidth, pitch / 4});
    const int height = std::min(frame.y_height, maxHeight);
    if (width <= 0 || height <= 0 || !frame.y || !frame.u || !frame.v || frame.uv_width <= 0 || frame.uv_height <= 0)
        return;
    // 4:2:0 pictures share one chroma sample per 2 × 2 block; the shifts follow the plane sizes, so a
    // stream in another chroma format is still read inside its planes.
    const int xShift = frame.uv_width < frame.y_width ? 1 : 0;
    const int yShift = frame.uv_height < frame.y_height ? 1 : 0;
    const int chromaColumns = frame.uv_width;
    const int chromaRows = frame.uv_height;
    for (int row = 0; row < height;) {
        const int chromaRow = std::min(row >> yShift, chromaRows - 1);
        // The next row joins this one when it reads the same chroma row.
        const int rows = row + 1 < height && std::min((row + 1) >> yShift, chromaRows - 1) == chromaRow ? 2 : 1;
        const unsigned char* y[2];
        std::uint8_t* out[2];
        for (int i = 0; i < rows; ++i) {
            y[i] = frame.y + static_cast<std::ptrdiff_t>(row + i) * frame.y_stride;
            out[i] = bits + static_cast<std::size_t>(row + i) * static_cast<std::size_t>(pitch);
        }
        ConvertRows(y, rows, frame.u + static_cast<std::ptrdiff_t>(chromaRow) * frame.uv_stride,
                    frame.v + static_cast<std::ptrdiff_t>(chromaRow) * frame.uv_stride, xShift, chromaColumns, out,
                    width);
        row += rows;
    }
}
