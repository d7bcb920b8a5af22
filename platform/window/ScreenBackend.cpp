// Renderer creation for the window: the graphics card's renderer, or SDL's fallback when it has none.
#include "platform/window/ScreenBackend.h"

#include "platform/Diagnostics.h"

#include <cstdio>
#include <cstring>

namespace platform {

namespace {
// Long enough for a slow driver to load on an old computer; a probe that takes longer changes nothing.
constexpr int kProbeTimeoutMs = 5000;

int SoftwareRendererIndex()
{
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0)
            return i;
    }
    return -1;
}
}

void ScreenBackend::BeforeVideoStarts()
{
    if (m_probe || m_noGraphicsDevice || SDL_GetHint(SDL_HINT_RENDER_DRIVER))
        return;
    m_noGraphicsDevice = !OpenGlProbe::GraphicsDevicePresent();
    if (!m_noGraphicsDevice)
        m_probe = std::make_unique<OpenGlProbe>();
}

bool ScreenBackend::SoftwareIsBetter()
{
    if (m_noGraphicsDevice) {
        if (DebugTracesWanted())
            std::fprintf(stderr, "dorvelin: нет графического устройства; окно рисует программный рендерер SDL\n");
        return true;
    }
    if (!m_probe)
        return false;
    const std::optional<std::string> renderer = m_probe->Answer(kProbeTimeoutMs);
    if (!renderer) {
        std::fprintf(stderr, "dorvelin: не удалось узнать, чем рисует OpenGL; окно рисует ускоритель SDL\n");
        return false;
    }
    const bool software = OpenGlProbe::DrawsOnTheProcessor(*renderer);
    if (DebugTracesWanted())
        std::fprintf(stderr, "dorvelin: OpenGL: «%s»; окно рисует %s\n", renderer->c_str(),
                     software ? "программный рендерер SDL" : "ускоритель SDL");
    return software;
}

SDL_Renderer* ScreenBackend::CreateRenderer(SDL_Window* window, int, int, std::string& error)
{
    // Letter-boxing scales every drawing; linear filtering keeps it smooth.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* renderer = nullptr;
    if (SoftwareIsBetter()) {
        // Else SDL would load OpenGL here after all, only to find out whether to present through it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (const int software = SoftwareRendererIndex(); software >= 0)
            renderer = SDL_CreateRenderer(window, software, 0);
    }
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer)
        error = SDL_GetError();
    return renderer;
}

void ScreenBackend::DestroyRenderer(SDL_Renderer* renderer)
{
    SDL_DestroyRenderer(renderer);
}

void ScreenBackend::Present(SDL_Renderer* renderer)
{
    SDL_RenderPresent(renderer);
}

}
