// Picture fixtures for the decoder and texture-table tests: files under tests/data/images, reference
// decodes by libpng's and libjpeg's own readers, a small PNG writer for headers no tool would make, and
// the pixels of a texture entry's system-memory copy.
#pragma once

#include "graphics/IMResourceManager.h"
#include "graphics/TextureEntry.h"

#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pictures {

using Bytes = std::vector<std::uint8_t>;

inline std::filesystem::path Fixture(const std::string& name)
{
    return std::filesystem::path(DORVELIN_TEST_DATA) / "images" / name;
}

inline Bytes ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::filesystem::path OutputDir(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::path(DORVELIN_TEST_OUTPUT) / name;
    std::filesystem::create_directories(dir);
    return dir;
}

// A decoded picture: width × height pixels of 4 bytes blue, green, red, alpha, rows packed.
struct Image {
    int width = 0;
    int height = 0;
    Bytes bgra;
    friend bool operator==(const Image&, const Image&) = default;
};

// libpng's own reading of an 8-bit PNG without gamma chunk, as blue, green, red, alpha.
inline std::optional<Image> ReferencePng(std::span<const std::uint8_t> data)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        return std::nullopt;
    image.format = PNG_FORMAT_BGRA;
    Image out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    out.bgra.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.bgra.data(), 0, nullptr))
        return std::nullopt;
    return out;
}

// libjpeg's own reading with its standard memory source, as blue, green, red, opaque alpha.
inline Image ReferenceJpeg(std::span<const std::uint8_t> data)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Image out{static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), {}};
    Bytes line(cinfo.output_width * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = line.data();
        jpeg_read_scanlines(&cinfo, &row, 1);
        for (std::size_t x = 0; x < cinfo.output_width; ++x)
            out.bgra.insert(out.bgra.end(), {line[3 * x + 2], line[3 * x + 1], line[3 * x], 0xFF});
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// The image part of an entry's system-memory copy.
inline Image EntryPixels(const TextureEntry& entry)
{
    // The copy is taken when it is first needed.
    if (g_engine)
        g_engine->SyncCopy(g_engine->FindTexture(entry.name));
    Image out{entry.imageRect.right, entry.imageRect.bottom, {}};
    for (int y = 0; y < out.height; ++y) {
        const std::uint8_t* row = entry.sysCopy.data() + static_cast<std::size_t>(y) * entry.sysPitch;
        out.bgra.insert(out.bgra.end(), row, row + out.width * 4);
    }
    return out;
}

inline std::uint32_t PixelAt(const Image& image, int x, int y)
{
    std::uint32_t p;
    std::memcpy(&p, image.bgra.data() + (static_cast<std::size_t>(y) * image.width + x) * 4, 4);
    return p;
}

// A PNG chunk with its length and CRC.
inline void AppendChunk(Bytes& out, const char* type, const Bytes& data)
{
    const auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    be32(static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// An 8-bit RGB PNG of the declared size whose image data holds `rows` rows of mid grey (the declared
// height when rows is negative), so that a header can claim more than the data holds.
inline Bytes MakeRgbPng(std::uint32_t width, std::uint32_t height, long rows = -1)
{
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    for (const std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<std::uint8_t>(v >> shift));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    AppendChunk(out, "IHDR", ihdr);
    const std::size_t rowCount = rows < 0 ? height : static_cast<std::size_t>(rows);
    Bytes raw;
    for (std::size_t y = 0; y < rowCount; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), static_cast<std::size_t>(width) * 3, 0x80);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    AppendChunk(out, "IDAT", packed);
    AppendChunk(out, "IEND", {});
    return out;
}

}
