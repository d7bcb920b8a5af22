// Texture memory, locking and upload; the budget is shared by all textures of all devices.
#include "platform/render/SdlTexture.h"

#include "platform/render/SdlRenderDevice.h"
#include "platform/window/Backend.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace platform {

namespace {
std::atomic<long long> g_memoryInUse{0};

constexpr std::uintptr_t kPageBytes = 4096;
constexpr std::uintptr_t kPageOffsetBytes = kPageBytes / 2;
// Room to move the pixels' start anywhere inside one page, taken by large textures only: those are the ones
// the allocator gives whole pages of their own, small ones land anywhere in its heap.
constexpr std::size_t kPageOffsetTexels = kPageBytes / 4;
constexpr std::size_t kLargeTextureBytes = 128 * 1024;

std::size_t StorageTexels(UINT width, UINT height)
{
    const std::size_t texels = static_cast<std::size_t>(width) * height;
    return texels * 4 >= kLargeTextureBytes ? texels + kPageOffsetTexels : texels;
}

// SDL promises nothing about what a streaming texture's lock hands out; these renderers hand out the one
// buffer they keep for the texture (the software renderer its surface, the OpenGL ones the pixels they
// upload from), so what was written is still there to read at the next lock. Elsewhere textures keep
// their own copy.
bool KeepsLockedPixels(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !info.name)
        return false;
    const std::string_view name = info.name;
    return name == "software" || name == "opengl" || name == "opengles2" || name == "opengles";
}

// Copies `rows` rows of `rowBytes` bytes between buffers of different pitches.
void CopyRows(void* to, int toPitch, const void* from, int fromPitch, int rows, std::size_t rowBytes)
{
    for (int y = 0; y < rows; ++y)
        std::memcpy(static_cast<std::uint8_t*>(to) + static_cast<std::ptrdiff_t>(y) * toPitch,
                    static_cast<const std::uint8_t*>(from) + static_cast<std::ptrdiff_t>(y) * fromPitch, rowBytes);
}
}

HRESULT SdlTexture::Create(SdlRenderDevice& device, SDL_Renderer* renderer, TextureAtlas* atlas, UINT width,
                           UINT height, D3DFORMAT format, SdlTexture** texture)
{
    *texture = nullptr;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 ||
        (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8))
        return D3DERR_INVALIDCALL;
    const long long bytes = static_cast<long long>(width) * height * 4;
    const long long budget = CurrentBackend().VideoMemoryBudget();
    if ((budget >= 0 && g_memoryInUse + bytes > budget) || CurrentBackend().RefuseTextureCreation())
        return D3DERR_OUTOFVIDEOMEMORY;
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    // Pages keep alpha, so a texture whose alpha is ignored keeps a texture of its own.
    TextureAtlas::Cell cell;
    if (atlas && format == D3DFMT_A8R8G8B8 && TextureAtlas::Fits(w, h))
        cell = atlas->Take(w, h);
    SDL_Texture* native = nullptr;
    if (!cell.page) {
        // ARGB8888 is the memory order blue, green, red, alpha; RGB888 is the same with alpha ignored.
        const Uint32 sdlFormat = format == D3DFMT_A8R8G8B8 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
        // Filled only by SDL_UpdateTexture: a static texture, for which the renderer keeps no locking buffer.
        native = SDL_CreateTexture(renderer, sdlFormat, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!native)
            return D3DERR_OUTOFVIDEOMEMORY;
        SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
    }
    try {
        *texture = new SdlTexture(device, renderer, native, cell, width, height, format);
    } catch (const std::bad_alloc&) {
        if (native)
            SDL_DestroyTexture(native);
        else
            atlas->Give(cell, w, h);
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    return D3D_OK;
}

long long SdlTexture::MemoryInUse()
{
    return g_memoryInUse;
}

SdlTexture::SdlTexture(SdlRenderDevice& device, SDL_Renderer* renderer, SDL_Texture* native,
                       const TextureAtlas::Cell& cell, UINT width, UINT height, D3DFORMAT format)
    : m_device(&device), m_renderer(renderer), m_native(native), m_cell(cell), m_width(width), m_height(height),
      m_format(format), m_storageTexels(StorageTexels(width, height))
{
    if (!AllocatePixels())
        throw std::bad_alloc();
    g_memoryInUse += Bytes();
    // Start from defined (transparent black) contents.
    Upload(SDL_Rect{0, 0, static_cast<int>(m_width), static_cast<int>(m_height)});
}

bool SdlTexture::AllocatePixels()
{
    m_storage.reset(static_cast<std::uint32_t*>(std::calloc(m_storageTexels, sizeof(std::uint32_t))));
    m_pixels = m_storage.get();
    if (!m_pixels)
        return false;
    const auto address = reinterpret_cast<std::uintptr_t>(m_storage.get());
    if (m_storageTexels > static_cast<std::size_t>(m_width) * m_height)
        m_pixels += (kPageOffsetBytes - address % kPageBytes + kPageBytes) % kPageBytes / 4;
    return true;
}

bool SdlTexture::StartStreaming()
{
    if (!m_native || !m_pixels || !KeepsLockedPixels(m_renderer))
        return false;
    Uint32 format = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_ScaleMode scale = SDL_ScaleModeLinear;
    SDL_QueryTexture(m_native, &format, nullptr, nullptr, nullptr);
    SDL_GetTextureBlendMode(m_native, &blend);
    SDL_GetTextureScaleMode(m_native, &scale);
    const int w = static_cast<int>(m_width);
    const int h = static_cast<int>(m_height);
    SDL_Texture* streaming = SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!streaming)
        return false;
    SDL_SetTextureBlendMode(streaming, blend);
    SDL_SetTextureScaleMode(streaming, scale);
    void* bits = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(streaming, nullptr, &bits, &pitch) != 0) {
        SDL_DestroyTexture(streaming);
        return false;
    }
    // A lock may cover only part of the texture; the rest keeps what it held.
    CopyRows(bits, pitch, m_pixels, w * 4, h, static_cast<std::size_t>(w) * 4);
    SDL_UnlockTexture(streaming);
    SDL_DestroyTexture(m_native);
    m_native = streaming;
    m_storage.reset();
    m_pixels = nullptr;
    m_streaming = true;
    return true;
}

SdlTexture::~SdlTexture()
{
    g_memoryInUse -= Bytes();
    if (m_device)
        m_device->Forget(*this);
    if (m_native)
        SDL_DestroyTexture(m_native);
}

HRESULT SdlTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (level != 0 || !locked || m_locked)
        return D3DERR_INVALIDCALL;
    const RECT whole{0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
    const RECT r = rect ? *rect : whole;
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > whole.right ||
        r.bottom > whole.bottom)
        return D3DERR_INVALIDCALL;
    const SDL_Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
    // Pixels overwritten whole every time are best written once, where the renderer reads them.
    if (!m_streaming && (flags & D3DLOCK_DISCARD) && !(flags & D3DLOCK_READONLY))
        StartStreaming();
    if (m_streaming) {
        void* bits = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(m_native, &area, &bits, &pitch) != 0)
            return D3DERR_INVALIDCALL;
        m_locked = true;
        locked->Pitch = pitch;
        locked->pBits = bits;
        return D3D_OK;
    }
    if (!m_pixels)
        return D3DERR_INVALIDCALL;
    m_locked = true;
    m_lockedToRead = (flags & D3DLOCK_READONLY) != 0;
    m_lockedRect = area;
    locked->Pitch = static_cast<int>(m_width * 4);
    locked->pBits = &m_pixels[static_cast<std::size_t>(r.top) * m_width + static_cast<std::size_t>(r.left)];
    return D3D_OK;
}

HRESULT SdlTexture::UnlockRect(UINT level)
{
    if (level != 0 || !m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    if (m_streaming)
        SDL_UnlockTexture(m_native);
    else if (!m_lockedToRead)
        Upload(m_lockedRect);
    return D3D_OK;
}

void SdlTexture::Upload(const SDL_Rect& rect)
{
    const int pitch = static_cast<int>(m_width * 4);
    const auto at = [this](int x, int y) {
        return &m_pixels[static_cast<std::size_t>(y) * m_width + static_cast<std::size_t>(x)];
    };
    if (m_native) {
        SDL_UpdateTexture(m_native, &rect, at(rect.x, rect.y), pitch);
        return;
    }
    SDL_Texture* page = m_cell.page;
    if (!page)
        return;
    const int width = static_cast<int>(m_width);
    const int height = static_cast<int>(m_height);
    const SDL_Rect inner{m_cell.x + rect.x, m_cell.y + rect.y, rect.w, rect.h};
    SDL_UpdateTexture(page, &inner, at(rect.x, rect.y), pitch);
    if (rect.x == 0) {
        const SDL_Rect column{m_cell.x - 1, inner.y, 1, rect.h};
        SDL_UpdateTexture(page, &column, at(0, rect.y), pitch);
    }
    if (rect.x + rect.w == width) {
        const SDL_Rect column{m_cell.x + width, inner.y, 1, rect.h};
        SDL_UpdateTexture(page, &column, at(width - 1, rect.y), pitch);
    }
    // The border rows above and below, corners included.
    const int left = rect.x == 0 ? -1 : rect.x;
    const int right = rect.x + rect.w == width ? width + 1 : rect.x + rect.w;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(right - left));
    const auto edgeRow = [&](int sourceY, int pageY) {
        for (int i = 0; i < right - left; ++i)
            row[static_cast<std::size_t>(i)] = *at(std::clamp(left + i, 0, width - 1), sourceY);
        const SDL_Rect line{m_cell.x + left, pageY, right - left, 1};
        SDL_UpdateTexture(page, &line, row.data(), (right - left) * 4);
    };
    if (rect.y == 0)
        edgeRow(0, m_cell.y - 1);
    if (rect.y + rect.h == height)
        edgeRow(height - 1, m_cell.y + height);
}

SDL_FPoint SdlTexture::MapCoordinate(float u, float v) const
{
    if (!m_cell.page)
        return SDL_FPoint{u, v};
    // Exact for texel edges: the page's side is a power of two.
    constexpr auto page = static_cast<float>(TextureAtlas::kPageSize);
    return SDL_FPoint{(static_cast<float>(m_cell.x) + u * static_cast<float>(m_width)) / page,
                      (static_cast<float>(m_cell.y) + v * static_cast<float>(m_height)) / page};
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
    if (m_streaming) {
        // The renderer's buffer goes with it: the pixels come back into a copy of our own.
        m_streaming = false;
        void* bits = nullptr;
        int pitch = 0;
        if (AllocatePixels() && SDL_LockTexture(m_native, nullptr, &bits, &pitch) == 0) {
            const int w = static_cast<int>(m_width);
            CopyRows(m_pixels, w * 4, bits, pitch, static_cast<int>(m_height), static_cast<std::size_t>(w) * 4);
            SDL_UnlockTexture(m_native);
        }
    }
    m_renderer = nullptr;
    if (m_native) {
        SDL_DestroyTexture(m_native);
        m_native = nullptr;
    }
    // The page goes with the device's atlas.
    m_cell = TextureAtlas::Cell{};
    m_device = nullptr;
}

}
