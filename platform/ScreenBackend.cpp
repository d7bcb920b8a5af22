// Renderer creation for the window: the graphics card's renderer, or SDL's fallback when it has none.
#include "platform/ScreenBackend.h"

namespace platform {

SDL_Renderer* ScreenBackend::CreateRenderer(SDL_Window* window, int, int, std::string& error)
{
    // Letter-boxing scales every drawing; linear filtering keeps it smooth.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer)
        error = SDL_GetError();
    return renderer;
}

void ScreenBackend::DestroyRenderer(SDL_Renderer* renderer) { SDL_DestroyRenderer(renderer); }

void ScreenBackend::Present(SDL_Renderer* renderer) { SDL_RenderPresent(renderer); }

}
