// Software rendering into ARGB8888 memory; presenting copies the frame out for the tests.
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstring>

namespace platform {

HeadlessBackend::~HeadlessBackend()
{
    for (auto& [renderer, surface] : m_surfaces) {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
}

SDL_Renderer* HeadlessBackend::CreateRenderer(SDL_Window*, int width, int height, std::string& error)
{
    if (m_failures > 0) {
        --m_failures;
        error = "device creation refused (test fault)";
        return nullptr;
    }
    // An output of another size than the back buffer stands for a larger display the frame is scaled to.
    const int outputWidth = m_outputWidth > 0 ? m_outputWidth : width;
    const int outputHeight = m_outputHeight > 0 ? m_outputHeight : height;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, outputWidth, outputHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        error = SDL_GetError();
        SDL_FreeSurface(surface);
        return nullptr;
    }
    m_surfaces.emplace(renderer, surface);
    return renderer;
}

void HeadlessBackend::DestroyRenderer(SDL_Renderer* renderer)
{
    const auto it = m_surfaces.find(renderer);
    SDL_DestroyRenderer(renderer);
    if (it != m_surfaces.end()) {
        SDL_FreeSurface(it->second);
        m_surfaces.erase(it);
    }
}

void HeadlessBackend::Present(SDL_Renderer* renderer)
{
    // Presenting runs the renderer's queued drawing into the surface.
    SDL_RenderPresent(renderer);
    const auto it = m_surfaces.find(renderer);
    if (it == m_surfaces.end())
        return;
    SDL_Surface* surface = it->second;
    m_frame.width = surface->w;
    m_frame.height = surface->h;
    m_frame.pixels.resize(static_cast<std::size_t>(surface->w) * surface->h);
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(&m_frame.pixels[static_cast<std::size_t>(y) * surface->w],
                    static_cast<const std::uint8_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                    static_cast<std::size_t>(surface->w) * 4);
    ++m_presents;
    // A frame of one colour throughout is a screen that shows nothing: black between two screens.
    const auto& pixels = m_frame.pixels;
    if (!pixels.empty() && std::all_of(pixels.begin(), pixels.end(), [&](std::uint32_t p) { return p == pixels[0]; }))
        ++m_blankPresents;
}

}
