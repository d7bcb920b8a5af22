// Locking of the system-memory vertex buffer.
#include "platform/render/MemoryVertexBuffer.h"

#include "platform/render/SdlRenderDevice.h"

#include <cassert>

namespace platform {

// Lock lends a pointer straight into the zero-filled byte vector, and m_locked makes Lock and
// Unlock alternate.
MemoryVertexBuffer::MemoryVertexBuffer(SdlRenderDevice& device, UINT length) : m_device(&device), m_bytes(length, 0)
{}

MemoryVertexBuffer::~MemoryVertexBuffer()
{
    // The device's teardown orphans its buffers, so one that outlives it skips this.
    if (m_device)
        m_device->Forget(*this);
}

HRESULT MemoryVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD)
{
    // This keeps the subtraction below from wrapping: of 112 bytes, offset 84 leaves 28.
    if (!data || m_locked || offset > m_bytes.size())
        return D3DERR_INVALIDCALL;
    // Size 0 locks everything from the offset on.
    if (size != 0 && size > m_bytes.size() - offset)
        return D3DERR_INVALIDCALL;
    m_locked = true;
    *data = m_bytes.data() + offset;
    return D3D_OK;
}

HRESULT MemoryVertexBuffer::Unlock()
{
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    return D3D_OK;
}

}
