// PNG decoding into a caller's pixel rows. libpng reports errors by calling our error callback, which must
// not return; it jumps back to the recovery point armed in ReadHeader or ReadPixels, so that a damaged
// picture fails its decode instead of ending the program. Only libpng's C frames and our callbacks, which
// hold no objects with destructors, lie between a recovery point and the jump.
#include "graphics/PngDecoder.h"

#include "platform/files/FilePath.h"

#include <png.h>

#include <algorithm>
#include <cassert>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

struct PngDecoder::Source {
    std::span<const std::uint8_t> data;
    std::size_t offset = 0;
    std::FILE* file = nullptr;

    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source()
    {
        if (file)
            std::fclose(file);
    }

    // Copies up to `count` bytes and returns how many there were.
    std::size_t Read(std::uint8_t* out, std::size_t count)
    {
        if (file)
            return std::fread(out, 1, count, file);
        const std::size_t n = std::min(count, data.size() - offset);
        if (n > 0)
            std::memcpy(out, data.data() + offset, n);
        offset += n;
        return n;
    }
};

struct PngDecoder::Library {
    png_structp png = nullptr;
    png_infop info = nullptr;
};

namespace {

// Screen gamma the pictures are corrected for when they carry a file gamma.
constexpr double kScreenGamma = 2.2;

void ReadData(png_structp png, png_bytep out, std::size_t count)
{
    auto* source = static_cast<PngDecoder::Source*>(png_get_io_ptr(png));
    if (source->Read(out, count) != count)
        png_error(png, "unexpected end of data");
}

void OnError(png_structp png, png_const_charp message)
{
    auto* lastError = static_cast<std::string*>(png_get_error_ptr(png));
    try {
        *lastError = message;
    } catch (const std::bad_alloc&) {
        lastError->clear();
    }
    std::fprintf(stderr, "libpng error: %s\n", message);
    png_longjmp(png, 1);
}

}

std::unique_ptr<PngDecoder> PngDecoder::FromMemory(std::span<const std::uint8_t> data)
{
    auto source = std::make_unique<Source>();
    source->data = data;
    return std::unique_ptr<PngDecoder>(new PngDecoder(std::move(source)));
}

std::unique_ptr<PngDecoder> PngDecoder::FromFile(const std::wstring& path)
{
    const std::optional<std::string> narrow = platform::NarrowPath(path);
    if (!narrow)
        return nullptr;
    auto source = std::make_unique<Source>();
    source->file = std::fopen(narrow->c_str(), "rb");
    if (!source->file)
        return nullptr;
    return std::unique_ptr<PngDecoder>(new PngDecoder(std::move(source)));
}

PngDecoder::PngDecoder(std::unique_ptr<Source> source_) : source(std::move(source_))
{}

PngDecoder::~PngDecoder()
{
    Finish();
}

void PngDecoder::Finish()
{
    if (library)
        png_destroy_read_struct(&library->png, &library->info, nullptr);
    library.reset();
}

bool PngDecoder::ReadHeader()
{
    if (stage != Stage::Fresh)
        return stage == Stage::HeaderRead;
    stage = Stage::Spent;

    // Not a PNG at all: fail quietly, before any libpng state exists, so that the JPEG decoder gets its turn.
    png_byte signature[8];
    if (source->Read(signature, sizeof signature) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0)
        return false;

    library = std::make_unique<Library>();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &lastError, OnError, nullptr);
    if (!png) {
        library.reset();
        return false;
    }
    library->png = png;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        Finish();
        return false;
    }
    library->info = info;

    if (setjmp(png_jmpbuf(png))) {
        Finish();
        return false;
    }
    png_set_read_fn(png, source.get(), ReadData);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &w, &h, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand(png);
    // A transparency chunk becomes alpha for every colour type, not only for the expanded ones, so that an
    // RGB or 8-bit grey picture with a transparent colour keeps its transparency.
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_color_16p background = nullptr;
    const bool composited = png_get_bKGD(png, info, &background) != 0;
    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    if (!alpha || composited)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    if (composited)
        png_set_background(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, kScreenGamma, fileGamma);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    png_get_IHDR(png, info, &w, &h, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (bitDepth != 8 || png_get_channels(png, info) != 4 || png_get_rowbytes(png, info) != w * 4)
        png_error(png, "picture does not convert to 4 bytes per pixel");
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    stage = Stage::HeaderRead;
    return true;
}

bool PngDecoder::ReadPixels(std::uint8_t* bits, int pitch)
{
    if (stage != Stage::HeaderRead)
        return false;
    stage = Stage::Spent;
    assert(bits && pitch >= width * 4);

    std::vector<png_bytep> rows;
    try {
        rows.resize(static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
        lastError = "out of memory for the row pointers";
        std::fprintf(stderr, "libpng error: %s\n", lastError.c_str());
        Finish();
        return false;
    }
    for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = bits + static_cast<std::ptrdiff_t>(y) * pitch;

    png_structp png = library->png;
    if (setjmp(png_jmpbuf(png))) {
        Finish();
        return false;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    Finish();
    return true;
}
