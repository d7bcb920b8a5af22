// The Direct3D object: the display's mode and the creation of the render device.
#pragma once

#include "platform/RefCounted.h"
#include "platform/render/RenderDevice.h"

namespace platform {

class SdlDirect3D final : public RefCounted<IDirect3D9> {
public:
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

private:
    ~SdlDirect3D() override = default;
};

}
