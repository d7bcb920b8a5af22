// The window icon: built-in picture 500, decoded from PNG into an SDL surface.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>

namespace platform {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decodes PNG bytes into a 32-bit surface; null (with a message on standard error) when they are not a PNG.
SurfacePtr DecodePngSurface(std::span<const std::uint8_t> png);
// The program icon, or null when the program carries none.
SurfacePtr LoadWindowIcon();

}
