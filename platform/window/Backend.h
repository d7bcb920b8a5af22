// Where the render device draws: the screen, or (for tests) a software renderer over a memory frame.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;
    // A renderer drawing `width` x `height` pixels for `window`; null, with the reason in `error`, on failure.
    virtual SDL_Renderer* CreateRenderer(SDL_Window* window, int width, int height, std::string& error) = 0;
    virtual void DestroyRenderer(SDL_Renderer* renderer) = 0;
    // Shows the finished frame.
    virtual void Present(SDL_Renderer* renderer) = 0;
    // Bytes all textures together may take; negative: unlimited.
    virtual long long VideoMemoryBudget() const = 0;
    // Whether the next texture creation runs out of video memory whatever the budget says (the video
    // memory other programs took); asked once per creation.
    virtual bool RefuseTextureCreation() = 0;
    // Whether windows may open on the named SDL video driver.
    virtual bool AcceptsVideoDriver(const std::string& driver) const = 0;
    // Called once, just before SDL's video starts for the first window.
    virtual void BeforeVideoStarts() = 0;
};

// The backend in use (the screen unless another was installed).
Backend& CurrentBackend();
// Installs a backend; null goes back to the screen.
void InstallBackend(std::unique_ptr<Backend> backend);

}
