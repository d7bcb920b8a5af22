// One entry of the engine's texture table: a device texture plus the system-memory copy it comes back from.
#pragma once

#include "platform/render/RenderDevice.h"

#include <cstdint>
#include <string>
#include <vector>

struct TextureEntry {
    IDirect3DTexture9* texture = nullptr;   // null while dropped (device loss, eviction)
    RECT imageRect;                         // (0, 0, image width, image height)
    int texWidth = 0;                       // power of two ≥ image width
    int texHeight = 0;                      // power of two ≥ image height
    std::wstring name;
    int refCount = 0;
    std::vector<std::uint8_t> sysCopy;    // texHeight × pitch bytes of level 0; empty when none was taken
    int sysPitch = 0;                     // row pitch of sysCopy in bytes
    D3DFORMAT format = D3DFMT_A8R8G8B8;   // kept so that a restored texture looks as before
    bool copyBehind = false;              // sysCopy is not yet taken, or the device texture was written since

    bool HasCopy() const { return !sysCopy.empty(); }
};
