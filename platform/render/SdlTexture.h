// A device texture: a system-memory copy of its pixels that Lock hands out, uploaded on Unlock to an SDL
// texture of its own or to a cell of a shared atlas page, and counted against the video-memory budget. A
// texture of its own that is written whole again and again (a video frame) instead hands out the renderer's
// own buffer, so each write lands once where the renderer reads it.
#pragma once

#include "platform/RefCounted.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/TextureAtlas.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace platform {

class SdlRenderDevice;

class SdlTexture final : public RefCounted<IDirect3DTexture9> {
public:
    // Creates a texture on `device`'s renderer, in a cell of `atlas` when it is small and has alpha (null:
    // a texture of its own); D3DERR_OUTOFVIDEOMEMORY beyond the budget.
    static HRESULT Create(SdlRenderDevice& device, SDL_Renderer* renderer, TextureAtlas* atlas, UINT width, UINT height,
                          D3DFORMAT format, SdlTexture** texture);
    // Bytes of all textures alive.
    static long long MemoryInUse();

    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;

    SdlRenderDevice* Device() const { return m_device; }
    // What draws sample: the texture's own or its atlas page; null once the device is gone.
    SDL_Texture* Native() const { return m_native ? m_native : m_cell.page; }
    // The texture coordinate (u, v) of this texture on Native().
    SDL_FPoint MapCoordinate(float u, float v) const;
    // The atlas cell holding the pixels; a null page for a texture of its own.
    const TextureAtlas::Cell& Cell() const { return m_cell; }
    // Whether the pixels carry alpha; without it every texel is opaque.
    bool HasAlpha() const { return m_format == D3DFMT_A8R8G8B8; }
    UINT Width() const { return m_width; }
    UINT Height() const { return m_height; }
    // Whether Lock hands out the renderer's own buffer rather than a copy uploaded on Unlock.
    bool Streams() const { return m_streaming; }
    // The device is going away and its renderer with it: drop the SDL texture, keep the pixels.
    void Orphan();

private:
    SdlTexture(SdlRenderDevice& device, SDL_Renderer* renderer, SDL_Texture* native, const TextureAtlas::Cell& cell,
               UINT width, UINT height, D3DFORMAT format);
    ~SdlTexture() override;
    // Sends `rect` of the pixels to the renderer; in an atlas cell also the border texels beside it, copies
    // of the edge, so filtering at an edge reads what clamping to a texture of its own would.
    void Upload(const SDL_Rect& rect);
    // Moves the pixels into a streaming SDL texture whose locks hand out the renderer's buffer; false (and
    // nothing changes) where the renderer does not keep that buffer between locks or cannot make one.
    bool StartStreaming();
    // Allocates the system-memory pixels (zeroed); false when memory is short.
    bool AllocatePixels();
    long long Bytes() const { return static_cast<long long>(m_width) * m_height * 4; }

    SdlRenderDevice* m_device;
    SDL_Renderer* m_renderer;
    SDL_Texture* m_native;
    TextureAtlas::Cell m_cell;
    UINT m_width;
    UINT m_height;
    D3DFORMAT m_format;
    // The pixels start half a page into their storage: buffers that begin at the same offset inside a page
    // as the renderer's copy (a fresh large allocation's does) make every row's upload stall on 4 KiB
    // aliasing, which made a video frame's upload ten times slower than its copy.
    // Zeroed by the system on first touch, so the rows of a power-of-two texture below its picture, never
    // written, take no memory.
    std::unique_ptr<std::uint32_t[], void (*)(void*)> m_storage{nullptr, &std::free};
    std::size_t m_storageTexels = 0;
    std::uint32_t* m_pixels = nullptr;
    // The pixels live in the streaming SDL texture only, and m_storage is empty.
    bool m_streaming = false;
    bool m_locked = false;
    bool m_lockedToRead = false;
    SDL_Rect m_lockedRect{};
};

}
