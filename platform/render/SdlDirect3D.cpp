// Direct3DCreate9 and the display queries, over SDL's video subsystem.
#include "platform/render/SdlDirect3D.h"

#include "platform/render/SdlRenderDevice.h"
#include "platform/window/Backend.h"

#include <SDL.h>

#include <cassert>
#include <cstdio>

namespace platform {

// Direct3DCreate9 brings SDL's video up first, and the object it returns then answers display
// queries from SDL and passes device creation on to SdlRenderDevice.
HRESULT SdlDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (!mode)
        return D3DERR_INVALIDCALL;
    SDL_DisplayMode desktop;
    // On failure `mode` keeps what it held.
    if (SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &desktop) != 0)
        return D3DERR_NOTAVAILABLE;
    mode->Width = static_cast<UINT>(desktop.w);
    mode->Height = static_cast<UINT>(desktop.h);
    mode->RefreshRate = static_cast<UINT>(desktop.refresh_rate);
    mode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT SdlDirect3D::CreateDevice(UINT, D3DDEVTYPE, HWND focusWindow, DWORD, D3DPRESENT_PARAMETERS* parameters,
                                  IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (!parameters)
        return D3DERR_INVALIDCALL;
    // The presentation window wins over the focus window; Create receives null when both are null.
    HWND window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
    // Create may fill in a zero back-buffer size and turn COPY into DISCARD in the caller's
    // parameters.
    return SdlRenderDevice::Create(window, *parameters, device);
}

}

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    // Skipped when video already runs, as after an earlier call.
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        platform::CurrentBackend().BeforeVideoStarts();
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Не удалось открыть устройство отображения: %s\n", SDL_GetError());
        return nullptr;
    }
    // The caller gives it up with Release.
    return new platform::SdlDirect3D();
}
