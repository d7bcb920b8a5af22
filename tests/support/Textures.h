// Small named textures made in the engine's table for tests, with known pixels (kept in the
// system-memory copy too, as decoded pictures are).
#pragma once

#include "graphics/IMResourceManager.h"
#include "platform/headless/Headless.h"

#include <cstring>
#include <functional>
#include <string>

inline unsigned MakeTexture(const std::wstring& name, int w, int h, const std::function<std::uint32_t(int, int)>& pixel)
{
    return g_engine->RegisterTexture(name, w, h, D3DFMT_A8R8G8B8, [&](IDirect3DTexture9* texture, int, int) {
        D3DLOCKED_RECT locked;
        if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
            return false;
        auto* bits = static_cast<std::uint8_t*>(locked.pBits);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = pixel(x, y);
                std::memcpy(bits + y * locked.Pitch + x * 4, &p, 4);
            }
        texture->UnlockRect(0);
        return true;
    });
}

inline unsigned MakeSolidTexture(const std::wstring& name, int w, int h, std::uint32_t argb)
{
    return MakeTexture(name, w, h, [argb](int, int) { return argb; });
}

// Draws one frame with `draw` between the device's scene brackets and returns it.
template <typename F>
platform::headless::Frame DrawFrame(F draw)
{
    IDirect3DDevice9* d = g_engine->Device();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d->BeginScene();
    draw();
    d->EndScene();
    d->Present(nullptr, nullptr, nullptr, nullptr);
    return platform::headless::ReadFrame();
}
