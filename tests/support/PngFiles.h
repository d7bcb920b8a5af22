// Frames to and from PNG files for image comparisons, as 8-bit RGB through libpng's simplified interface.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Holds a picture as tightly packed RGB rows and carries it between 32-bit frame pixels, memory
// and PNG files. The packing is shared by all the functions: At computes offsets from it, and
// libpng is given a row stride of 0, which means the same layout. At checks no bounds, so callers
// keep x and y inside the picture.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;   // width × height × 3
    const std::uint8_t* At(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
};

inline RgbImage RgbFromArgb(int width, int height, const std::vector<std::uint32_t>& argb)
{
    RgbImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    // Stops at the shorter of the two buffers: missing source pixels stay black, surplus ones are
    // ignored.
    for (std::size_t i = 0; i < argb.size() && i * 3 < image.rgb.size(); ++i) {
        // Alpha is dropped: 0xFF102030 becomes 16, 32, 48.
        image.rgb[3 * i] = static_cast<std::uint8_t>(argb[i] >> 16);
        image.rgb[3 * i + 1] = static_cast<std::uint8_t>(argb[i] >> 8);
        image.rgb[3 * i + 2] = static_cast<std::uint8_t>(argb[i]);
    }
    return image;
}

// An empty string on success, else libpng's message.
inline std::string WritePng(const std::string& path, const RgbImage& image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr))
        return std::string("cannot write ") + path + ": " + png.message;
    return {};
}

inline std::string ReadPng(const std::string& path, RgbImage& image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return std::string("cannot read ") + path + ": " + png.message;
    // Set before the buffer is sized, since PNG_IMAGE_SIZE depends on the format: three bytes a
    // pixel here.
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // The zeros matter: with no background passed, libpng blends transparent pixels onto what the
    // buffer holds, here black.
    image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr))
        return std::string("cannot decode ") + path + ": " + png.message;
    return {};
}
