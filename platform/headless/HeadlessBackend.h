// The test backend: SDL's software renderer over a memory surface, the frame kept for reading back,
// and device faults on request.
#pragma once

#include "platform/headless/Headless.h"
#include "platform/window/Backend.h"

#include <map>

namespace platform {

class HeadlessBackend final : public Backend {
public:
    ~HeadlessBackend() override;
    SDL_Renderer* CreateRenderer(SDL_Window* window, int width, int height, std::string& error) override;
    void DestroyRenderer(SDL_Renderer* renderer) override;
    void Present(SDL_Renderer* renderer) override;
    long long VideoMemoryBudget() const override { return m_budget; }
    bool AcceptsVideoDriver(const std::string&) const override { return true; }
    void BeforeVideoStarts() override {}
    bool RefuseTextureCreation() override
    {
        if (m_textureFailures <= 0)
            return false;
        --m_textureFailures;
        return true;
    }

    void FailCreation(int times) { m_failures = times; }
    void SetBudget(long long bytes) { m_budget = bytes; }
    void FailTextureCreations(int times) { m_textureFailures = times; }
    // Renderers made from now on draw into `width` x `height` output pixels (zero: the back buffer's size).
    void SetOutputSize(int width, int height)
    {
        m_outputWidth = width;
        m_outputHeight = height;
    }
    const headless::Frame& LastFrame() const { return m_frame; }
    int PresentCount() const { return m_presents; }
    int BlankPresentCount() const { return m_blankPresents; }

private:
    std::map<SDL_Renderer*, SDL_Surface*> m_surfaces;
    int m_failures = 0;
    int m_textureFailures = 0;
    long long m_budget = -1;
    int m_outputWidth = 0;
    int m_outputHeight = 0;
    headless::Frame m_frame;
    int m_presents = 0;
    int m_blankPresents = 0;
};

}
