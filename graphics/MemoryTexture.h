// A texture that lives only in system memory: what a picture is made in when the device cannot take it
// now, so that its pixels exist and go to the device at its first draw.
#pragma once

#include "platform/RefCounted.h"
#include "platform/render/RenderDevice.h"

#include <cstdint>
#include <vector>

namespace graphics {

class MemoryTexture final : public platform::RefCounted<IDirect3DTexture9> {
public:
    // One reference, held by the caller; rows of width × 4 bytes, zeroed.
    MemoryTexture(UINT width, UINT height, D3DFORMAT format);

    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;

private:
    ~MemoryTexture() override = default;

    const UINT width;
    const UINT height;
    const D3DFORMAT format;
    std::vector<std::uint8_t> pixels;
};

}
