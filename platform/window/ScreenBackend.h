// The real backend: an accelerated (or any) SDL renderer for the window, presented with the display.
#pragma once

#include "platform/window/Backend.h"
#include "platform/window/OpenGlProbe.h"

#include <memory>

namespace platform {

class ScreenBackend final : public Backend {
public:
    SDL_Renderer* CreateRenderer(SDL_Window* window, int width, int height, std::string& error) override;
    void DestroyRenderer(SDL_Renderer* renderer) override;
    void Present(SDL_Renderer* renderer) override;
    long long VideoMemoryBudget() const override { return -1; }
    bool RefuseTextureCreation() override { return false; }
    // SDL falls back to drivers that show nothing when no display exists; on screen that is no display.
    bool AcceptsVideoDriver(const std::string& driver) const override
    {
        return driver != "offscreen" && driver != "dummy";
    }
    // Asks, aside, which OpenGL renderer the display gives, unless SDL_RENDER_DRIVER already says which
    // renderer to take or the machine has no graphics device for OpenGL to draw on.
    void BeforeVideoStarts() override;

private:
    // Whether SDL's software renderer should draw: OpenGL would draw on the processor too, at the cost of
    // its compiler's memory and of every core; asked only once.
    bool SoftwareIsBetter();

    std::unique_ptr<OpenGlProbe> m_probe;
    bool m_noGraphicsDevice = false;
};

}
