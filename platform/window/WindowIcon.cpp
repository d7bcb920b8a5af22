// Icon decoding with libpng's simplified reader, straight into the surface's pixels.
#include "platform/window/WindowIcon.h"

#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ResourceNames.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace platform {

SurfacePtr DecodePngSurface(std::span<const std::uint8_t> png)
{
    png_image image;
    // libpng's simplified reader expects a zeroed image with only the version set before reading
    // begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        std::fprintf(stderr, "Значок окна не прочитан: %s\n", image.message);
        return nullptr;
    }
    // Makes libpng convert whatever the file holds to four bytes a pixel, in the same R, G, B, A
    // byte order as the surface's RGBA32 format.
    image.format = PNG_FORMAT_RGBA;
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width), static_cast<int>(image.height),
                                                      32, SDL_PIXELFORMAT_RGBA32));
    if (!surface) {
        // Reading has begun but not finished, so libpng's state must be released here by hand.
        png_image_free(&image);
        std::fprintf(stderr, "Значок окна не прочитан: %s\n", SDL_GetError());
        return nullptr;
    }
    // The surface's own pitch is passed as the row length, because SDL may pad its rows.
    if (!png_image_finish_read(&image, nullptr, surface->pixels, surface->pitch, nullptr)) {
        std::fprintf(stderr, "Значок окна не прочитан: %s\n", image.message);
        png_image_free(&image);
        return nullptr;
    }
    return surface;
}

SurfacePtr LoadWindowIcon()
{
    const auto bytes = FindEmbeddedResource(kWindowIcon);
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // An empty resource, or one in another format, counts as no icon and prints no message.
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
        return nullptr;
    return DecodePngSurface(bytes);
}

}
