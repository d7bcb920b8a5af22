// A vertex buffer in system memory: the device reads the vertices straight from it when drawing.
#pragma once

#include "platform/RefCounted.h"
#include "platform/render/RenderDevice.h"

#include <cstdint>
#include <vector>

namespace platform {

class SdlRenderDevice;

class MemoryVertexBuffer final : public RefCounted<IDirect3DVertexBuffer9> {
public:
    MemoryVertexBuffer(SdlRenderDevice& device, UINT length);

    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;

    SdlRenderDevice* Device() const { return m_device; }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    // The device is going away.
    void Orphan() { m_device = nullptr; }

private:
    ~MemoryVertexBuffer() override;

    SdlRenderDevice* m_device;
    std::vector<std::uint8_t> m_bytes;
    bool m_locked = false;
};

}
