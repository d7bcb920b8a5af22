// Level 0 of a texture as a plain byte array, locked whole.
#include "graphics/MemoryTexture.h"

namespace graphics {

// Every format gets 4 bytes per pixel; widening before multiplying keeps the product out of 32-bit
// UINT arithmetic.
MemoryTexture::MemoryTexture(UINT width, UINT height, D3DFORMAT format)
    : width(width), height(height), format(format), pixels(static_cast<std::size_t>(width) * height * 4, 0)
{}

HRESULT MemoryTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    // Callers must pass a null `rect`, since pBits below is always the top-left pixel.
    if (level != 0 || !locked || rect)
        return D3DERR_INVALIDCALL;
    // Rows are unpadded: width 256 gives pitch 1024.
    locked->Pitch = static_cast<int>(width * 4);
    locked->pBits = pixels.data();
    return D3D_OK;
}

HRESULT MemoryTexture::UnlockRect(UINT level)
{
    // Writes went straight into `pixels`, so nothing needs copying back.
    return level == 0 ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT MemoryTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level != 0 || !desc)
        return D3DERR_INVALIDCALL;
    // Only these three fields are set; the others keep the caller's values.
    desc->Format = format;
    desc->Width = width;
    desc->Height = height;
    return D3D_OK;
}

}
