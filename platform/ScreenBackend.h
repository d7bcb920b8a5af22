// The real backend: an accelerated (or any) SDL renderer for the window, presented with the display.
#pragma once

#include "platform/Backend.h"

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
};

}
