// Texture memory, locking and upload; the budget is shared by all textures of all devices.
#include "platform/SdlTexture.h"

#include "platform/Backend.h"
#include "platform/SdlRenderDevice.h"

#include <atomic>
#include <cassert>
#include <new>

namespace platform {

namespace {
// Each texture's constructor adds its size and its destructor takes it off; Create tests the sum
// against the backend's budget. An orphaned texture still counts until it is deleted.
std::atomic<long long> g_memoryInUse{0};

constexpr std::uintptr_t kPageBytes = 4096;
constexpr std::uintptr_t kPageOffsetBytes = kPageBytes / 2;
// Room to move the pixels' start anywhere inside one page, taken by large textures only: those are the ones
// the allocator gives whole pages of their own, small ones land anywhere in its heap.
constexpr std::size_t kPageOffsetTexels = kPageBytes / 4;
// The size of a 256 by 128 texture at 4 bytes a texel.
constexpr std::size_t kLargeTextureBytes = 128 * 1024;

// Texels to allocate, spare page included: 256 by 128 gives 32768 + 1024 = 33792, while 64 by 64
// stays at 4096.
std::size_t StorageTexels(UINT width, UINT height)
{
    const std::size_t texels = static_cast<std::size_t>(width) * height;
    return texels * 4 >= kLargeTextureBytes ? texels + kPageOffsetTexels : texels;
}
}

HRESULT SdlTexture::Create(SdlRenderDevice& device, SDL_Renderer* renderer, UINT width, UINT height,
                           D3DFORMAT format, SdlTexture** texture)
{
    *texture = nullptr;
    // The size limit also keeps the byte count at 1 GiB or less.
    if (width == 0 || height == 0 || width > 16384 || height > 16384
        || (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8))
        return D3DERR_INVALIDCALL;
    const long long bytes = static_cast<long long>(width) * height * 4;
    const long long budget = CurrentBackend().VideoMemoryBudget();
    // A negative budget, such as ScreenBackend's -1, means no limit.
    if ((budget >= 0 && g_memoryInUse + bytes > budget) || CurrentBackend().RefuseTextureCreation())
        return D3DERR_OUTOFVIDEOMEMORY;
    // ARGB8888 is the memory order blue, green, red, alpha; RGB888 is the same with alpha ignored.
    const Uint32 sdlFormat = format == D3DFMT_A8R8G8B8 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
    // Filled only by SDL_UpdateTexture: a static texture, for which the renderer keeps no locking buffer.
    SDL_Texture* native = SDL_CreateTexture(renderer, sdlFormat, SDL_TEXTUREACCESS_STATIC,
                                            static_cast<int>(width), static_cast<int>(height));
    if (!native)
        return D3DERR_OUTOFVIDEOMEMORY;
    SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
    try {
        *texture = new SdlTexture(device, native, width, height, format);
    } catch (const std::bad_alloc&) {
        // When the constructor throws, no destructor runs, so the SDL texture has to be freed
        // here.
        SDL_DestroyTexture(native);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    return D3D_OK;
}

long long SdlTexture::MemoryInUse() { return g_memoryInUse; }

SdlTexture::SdlTexture(SdlRenderDevice& device, SDL_Texture* native, UINT width, UINT height, D3DFORMAT format)
    : m_device(&device)
    , m_native(native)
    , m_width(width)
    , m_height(height)
    , m_format(format)
    , m_storageTexels(StorageTexels(width, height))
{
    m_storage.reset(static_cast<std::uint32_t*>(std::calloc(m_storageTexels, sizeof(std::uint32_t))));
    if (!m_storage)
        throw std::bad_alloc();
    const auto address = reinterpret_cast<std::uintptr_t>(m_storage.get());
    m_pixels = m_storage.get();
    // Moves the start forward to byte 2048 of a page. An address 16 bytes into its page moves by
    // 2032 bytes, or 508 texels; one 3000 bytes in moves by 3144, into the next page. The move is
    // always less than a page, so the spare texels cover it.
    if (m_storageTexels > static_cast<std::size_t>(width) * height)
        m_pixels += (kPageOffsetBytes - address % kPageBytes + kPageBytes) % kPageBytes / 4;
    // Counted only after the allocation has succeeded, because a constructor that throws gets no
    // matching subtraction.
    g_memoryInUse += Bytes();
    // Start from defined (transparent black) contents.
    SDL_UpdateTexture(m_native, nullptr, m_pixels, static_cast<int>(m_width * 4));
}

SdlTexture::~SdlTexture()
{
    g_memoryInUse -= Bytes();
    // Orphan nulls both pointers, so an orphaned texture touches neither the device nor SDL here.
    if (m_device)
        m_device->Forget(*this);
    if (m_native)
        SDL_DestroyTexture(m_native);
}

// Hands out a pointer into the copy in system memory; SDL sees the changes only at UnlockRect. One
// lock at a time, and a null rect locks everything.
HRESULT SdlTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD)
{
    if (level != 0 || !locked || m_locked)
        return D3DERR_INVALIDCALL;
    const RECT whole{0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
    const RECT r = rect ? *rect : whole;
    // Empty, inverted and outlying rectangles are refused, which keeps the pointer below inside
    // the pixels.
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > whole.right
        || r.bottom > whole.bottom)
        return D3DERR_INVALIDCALL;
    m_locked = true;
    m_lockedRect = SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    // The pitch is a whole texture row even for a partial lock.
    locked->Pitch = static_cast<int>(m_width * 4);
    // In a texture 256 wide, a lock at left 10, top 2 starts at texel 522.
    locked->pBits = &m_pixels[static_cast<std::size_t>(r.top) * m_width + static_cast<std::size_t>(r.left)];
    return D3D_OK;
}

// Uploads just the locked rectangle. An orphaned texture keeps the change in memory and still
// reports success.
HRESULT SdlTexture::UnlockRect(UINT level)
{
    if (level != 0 || !m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    if (m_native) {
        const auto* first = &m_pixels[static_cast<std::size_t>(m_lockedRect.y) * m_width
                                      + static_cast<std::size_t>(m_lockedRect.x)];
        SDL_UpdateTexture(m_native, &m_lockedRect, first, static_cast<int>(m_width * 4));
    }
    return D3D_OK;
}

HRESULT SdlTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level != 0 || !desc)
        return D3DERR_INVALIDCALL;
    desc->Format = m_format;
    desc->Width = m_width;
    desc->Height = m_height;
    return D3D_OK;
}

void SdlTexture::Orphan()
{
    if (m_native) {
        SDL_DestroyTexture(m_native);
        m_native = nullptr;
    }
    m_device = nullptr;
}

}
