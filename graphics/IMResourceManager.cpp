// The engine object: start-up and shut-down, the render device and its recovery, the texture table,
// and the one drawing primitive every picture, glyph run and video frame goes through.
#include "graphics/IMResourceManager.h"

#include "graphics/GlyphRasteriser.h"
#include "graphics/ImageDecoder.h"
#include "graphics/JpegDecoder.h"
#include "graphics/PngDecoder.h"
#include "graphics/ResourceNumber.h"
#include "platform/Clock.h"
#include "platform/EmbeddedResources.h"
#include "platform/ModuleResources.h"
#include "platform/Window.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>

IMResourceManager* g_engine = nullptr;

namespace {

struct QuadVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 28);
constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr UINT kQuadBytes = 4 * sizeof(QuadVertex);

float DistanceFromLine(float px, float py, float ax, float ay, float bx, float by)
{
    const float ex = bx - ax, ey = by - ay;
    const float length = std::sqrt(ex * ex + ey * ey);
    if (length == 0.0f)
        return 0.0f;
    return std::fabs(ex * (py - ay) - ey * (px - ax)) / length;
}

const wchar_t* const kBuiltInTextures[] = {
    L"DefaultBackGround", L"ExitButton", L"PrintButton", L"SaveAsButton", L"RetryButton", L"CloseButton",
    L"StartPopStartButton", L"EscButton", L"F1Button", L"F12Button", L"SubmitButton", L"OptionsButton",
    L"CancelButton", L"PrintButtonKlick", L"SaveAsButtonKlick", L"RetryButtonKlick", L"CloseButtonKlick",
    L"StartPopStartButtonKlick", L"SubmitButtonKlick", L"OptionsButtonKlick", L"CancelButtonKlick",
    L"PrintButtonNuv", L"SaveAsButtonNuv", L"RetryButtonNuv", L"CloseButtonNuv", L"StartPopStartButtonNuv",
    L"SubmitButtonNuv", L"OptionsButtonNuv", L"CancelButtonNuv", L"SliderSliderVertical",
    L"SliderSliderVerticalHover", L"SliderSliderHorizontal", L"SliderSliderHorizontalHover", L"ScrollSlider",
    L"ScrollSliderHorizontal", L"ScrollBackground", L"ScrollButtonUp", L"ScrollButtonDown",
    L"CheckBoxUnchecked", L"CheckBoxChecked", L"RadioButtonUnchecked", L"RadioButtonChecked",
    L"CheckBoxDisUnchecked", L"CheckBoxDisChecked", L"RadioButtonDisUnchecked", L"RadioButtonDisChecked",
    L"EditBarBackGround", L"EditBarCornerLT", L"EditBarCornerRT", L"EditBarCornerLB", L"EditBarCornerRB",
    L"EditBarBorderL", L"EditBarBorderR", L"EditBarBorderT", L"EditBarBorderB", L"EditBarKaretka",
    L"SelectionMask",
};
static_assert(std::size(kBuiltInTextures) == 57);

// The optional library of further numbered pictures, loaded as data only while one lookup needs it.
constexpr const wchar_t* kAnimationLibrary = L"Animations.dll";

struct LibraryRelease {
    void operator()(PlatformModule* module) const { FreeLibrary(module); }
};
using LoadedLibrary = std::unique_ptr<PlatformModule, LibraryRelease>;

}

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down

void IMResourceManager::Startup(HWND window, bool windowed)
{
    assert(!g_engine);
    g_engine = new IMResourceManager();
    g_engine->frameCount = 0;
    g_engine->startTime = timeGetTime();
    g_engine->window = window;
    g_engine->StartSound(window);
    int failed = 0;
    try {
        failed = g_engine->InitDevice(window, windowed, 800, 600, 75);
    } catch (...) {
        delete g_engine;
        g_engine = nullptr;
        throw;
    }
    if (failed) {
        delete g_engine;
        g_engine = nullptr;
        throw EngineError("Не могу создать устройство Direct3D");
    }
    // The built-in skins take the first slots of the fresh table, in their fixed order.
    const std::span<const wchar_t* const> names = BuiltInTextureNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::span<const std::uint8_t> data = platform::FindEmbeddedResource(names[i]);
        const unsigned slot = g_engine->LoadTextureFromMemory(names[i], data.data(), data.size());
        if (slot != i)
            OutputDebugStringW(std::wstring(L"Built-in texture ") + names[i] + L" did not get slot " +
                               std::to_wstring(i) + L"\n");
    }
}

std::span<const wchar_t* const> IMResourceManager::BuiltInTextureNames() { return kBuiltInTextures; }

void IMResourceManager::Shutdown()
{
    if (!g_engine)
        return;
    for (const wchar_t* name : BuiltInTextureNames())
        g_engine->ReleaseByName(name);
    OutputDebugStringW(g_engine->FrameRateTrace());
    delete g_engine;
    g_engine = nullptr;
}

IMResourceManager::~IMResourceManager()
{
    for (auto& entry : slots) {
        if (entry && entry->texture)
            entry->texture->Release();
    }
    slots.clear();
    if (quadBuffer)
        quadBuffer->Release();
    if (device)
        device->Release();
    if (direct3D)
        direct3D->Release();
}

std::wstring IMResourceManager::FrameRateTrace() const
{
    const DWORD elapsed = timeGetTime() - startTime;
    const DWORD fps = elapsed ? static_cast<DWORD>(static_cast<DWORD>(frameCount) * 1000u / elapsed) : 0u;
    return L"FPS: " + std::to_wstring(fps) + L"\n";
}

// ---------------------------------------------------------------------------------------------
// Device

int IMResourceManager::InitDevice(HWND targetWindow, bool makeWindowed, int width, int height, UINT refresh)
{
    if (!g_engine)
        std::exit(0);
    if (!direct3D) {
        direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        if (!direct3D)
            throw EngineError("Can't init Direct3D");
    }
    D3DDISPLAYMODE mode;
    if (direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode) != D3D_OK)
        throw EngineError("Can't init DisplayMode");

    D3DPRESENT_PARAMETERS params;
    windowed = makeWindowed;
    if (!makeWindowed) {
        params.BackBufferWidth = static_cast<UINT>(width);
        params.BackBufferHeight = static_cast<UINT>(height);
        refreshRate = refresh;
        params.FullScreen_RefreshRateInHz = refresh;
    } else {
        RECT client;
        GetClientRect(targetWindow, &client);
        params.BackBufferWidth = static_cast<UINT>(client.right - client.left);
        params.BackBufferHeight = static_cast<UINT>(client.bottom - client.top);
    }
    backBufferWidth = static_cast<int>(params.BackBufferWidth);
    backBufferHeight = static_cast<int>(params.BackBufferHeight);
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.BackBufferCount = 3;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = makeWindowed ? TRUE : FALSE;
    params.EnableAutoDepthStencil = FALSE;

    if (quadBuffer) {
        quadBuffer->Release();
        quadBuffer = nullptr;
    }
    if (device) {
        device->Release();
        device = nullptr;
    }
    if (direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, targetWindow, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                               &params, &device) != D3D_OK) {
        device = nullptr;
        return 1;
    }
    device->CreateVertexBuffer(kQuadBytes, 0, kQuadFvf, D3DPOOL_SYSTEMMEM, &quadBuffer, nullptr);
    deviceLost = false;
    return 0;
}

bool IMResourceManager::IsDeviceLost()
{
    if (deviceLost)
        return true;
    deviceLost = !device || device->TestCooperativeLevel() != D3D_OK;
    return deviceLost;
}

bool IMResourceManager::RestoreDevice()
{
    for (unsigned slot = 0; slot < slotCount; ++slot) {
        if (slots[slot] && slots[slot]->texture)
            DropTexture(slot);
    }
    if (deviceLost)
        deviceLost = InitDevice(window, windowed, backBufferWidth, backBufferHeight, refreshRate) != 0;
    return !deviceLost;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void IMResourceManager::DrawTexture(unsigned slot, const RECT& dst, const RECT* src, D3DCOLOR colour, float angle)
{
    TextureEntry* entry = Entry(slot);
    if (!entry || !device)
        return;
    if (!entry->texture && !RestoreTexture(slot))
        return;
    const RECT source = src ? *src : entry->imageRect;
    if (dst.left >= dst.right || dst.top >= dst.bottom)
        return;

    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);

    const float texW = static_cast<float>(entry->texWidth);
    const float texH = static_cast<float>(entry->texHeight);
    if (!quadBuffer)
        return;
    void* data = nullptr;
    if (quadBuffer->Lock(0, kQuadBytes, &data, 0) != D3D_OK || !data)
        return;
    QuadVertex* v = static_cast<QuadVertex*>(data);
    for (int i = 0; i < 4; ++i) {
        v[i].colour = colour;
        v[i].z = 0.0f;
        v[i].rhw = 1.0f;
    }
    const float ox = static_cast<float>(originX) - 0.5f;
    const float oy = static_cast<float>(originY) - 0.5f;
    if (angle == 0.0f) {
        const float l = static_cast<float>(dst.left), r = static_cast<float>(dst.right);
        const float t = static_cast<float>(dst.top), b = static_cast<float>(dst.bottom);
        v[0].x = v[3].x = ox + l;
        v[1].x = v[2].x = ox + r;
        v[0].y = v[1].y = oy + t;
        v[2].y = v[3].y = oy + b;
        v[0].u = v[3].u = static_cast<float>(source.left) / texW;
        v[1].u = v[2].u = static_cast<float>(source.right) / texW;
        v[0].v = v[1].v = static_cast<float>(source.top) / texH;
        v[2].v = v[3].v = static_cast<float>(source.bottom) / texH;
    } else {
        const float cx = static_cast<float>(dst.left + dst.right) * 0.5f;
        const float cy = static_cast<float>(dst.top + dst.bottom) * 0.5f;
        const float c = std::cos(angle), s = std::sin(angle);
        const float corners[4][2] = {
            {static_cast<float>(dst.left), static_cast<float>(dst.top)},
            {static_cast<float>(dst.right), static_cast<float>(dst.top)},
            {static_cast<float>(dst.right), static_cast<float>(dst.bottom)},
            {static_cast<float>(dst.left), static_cast<float>(dst.bottom)},
        };
        float p[4][2];
        for (int i = 0; i < 4; ++i) {
            const float dx = corners[i][0] - cx, dy = corners[i][1] - cy;
            p[i][0] = cx + c * dx - s * dy;
            p[i][1] = cy + s * dx + c * dy;
        }
        const float du = static_cast<float>(source.right - source.left) /
                         (texW * static_cast<float>(dst.right - dst.left));
        const float dv = static_cast<float>(source.bottom - source.top) /
                         (texH * static_cast<float>(dst.bottom - dst.top));
        for (int i = 0; i < 4; ++i) {
            v[i].x = ox + p[i][0];
            v[i].y = oy + p[i][1];
            v[i].u = DistanceFromLine(p[i][0], p[i][1], p[0][0], p[0][1], p[3][0], p[3][1]) * du;
            v[i].v = DistanceFromLine(p[i][0], p[i][1], p[0][0], p[0][1], p[1][0], p[1][1]) * dv;
        }
    }
    quadBuffer->Unlock();

    device->SetVertexShader(nullptr);
    device->SetFVF(kQuadFvf);
    device->SetStreamSource(0, quadBuffer, 0, sizeof(QuadVertex));
    device->SetTexture(0, entry->texture);
    device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
}

// ---------------------------------------------------------------------------------------------
// Texture table

int IMResourceManager::PowerOfTwoAtLeast(int size)
{
    int p = 1;
    while (p < size)
        p <<= 1;
    return p;
}

TextureEntry* IMResourceManager::Entry(unsigned slot) const
{
    return slot < slotCount ? slots[slot].get() : nullptr;
}

unsigned IMResourceManager::FindTexture(const std::wstring& name) const
{
    const auto it = nameIndex.find(name);
    return it == nameIndex.end() ? slotCount : it->second;
}

unsigned IMResourceManager::AddRef(unsigned slot)
{
    TextureEntry* entry = Entry(slot);
    if (!entry)
        return slotCount;
    ++entry->refCount;
    return slot;
}

void IMResourceManager::Release(unsigned slot)
{
    TextureEntry* entry = Entry(slot);
    if (!entry)
        return;
    if (--entry->refCount <= 0)
        DestroyEntry(slot);
}

void IMResourceManager::ReleaseByName(const std::wstring& name) { Release(FindTexture(name)); }

void IMResourceManager::DestroyEntry(unsigned slot)
{
    TextureEntry* entry = slots[slot].get();
    nameIndex.erase(entry->name);
    if (entry->texture)
        entry->texture->Release();
    slots[slot].reset();
    freeSlots.push_back(slot);
}

void IMResourceManager::DropTexture(unsigned slot)
{
    TextureEntry* entry = Entry(slot);
    if (!entry || !entry->texture)
        return;
    entry->texture->Release();
    entry->texture = nullptr;
}

IDirect3DTexture9* IMResourceManager::CreateDeviceTexture(int texWidth, int texHeight, D3DFORMAT format)
{
    if (!device)
        return nullptr;
    IDirect3DTexture9* texture = nullptr;
    const HRESULT hr = device->CreateTexture(static_cast<UINT>(texWidth), static_cast<UINT>(texHeight), 0,
                                             D3DUSAGE_DYNAMIC, format, D3DPOOL_DEFAULT, &texture, nullptr);
    if (hr == D3DERR_OUTOFVIDEOMEMORY)
        throw std::bad_alloc();
    return hr == D3D_OK ? texture : nullptr;
}

bool IMResourceManager::EvictOneExcept(const std::wstring& name)
{
    for (unsigned slot = 0; slot < slotCount; ++slot) {
        TextureEntry* entry = slots[slot].get();
        if (entry && entry->texture && entry->name != name) {
            DropTexture(slot);
            return true;
        }
    }
    return false;
}

unsigned IMResourceManager::RegisterTexture(const std::wstring& name, int width, int height, D3DFORMAT format,
                                            const TextureFiller& fill)
{
    const unsigned found = FindTexture(name);
    if (found != slotCount) {
        ++slots[found]->refCount;
        return found;
    }
    const int texWidth = PowerOfTwoAtLeast(width);
    const int texHeight = PowerOfTwoAtLeast(height);
    IDirect3DTexture9* texture = nullptr;
    for (;;) {
        try {
            texture = CreateDeviceTexture(texWidth, texHeight, format);
            break;
        } catch (const std::bad_alloc&) {
            // Video memory is full: give up another texture's device copy and try again, while any is left.
            if (!EvictOneExcept(name)) {
                OutputDebugStringW(L"Video memory exhausted: cannot create texture " + name + L"\n");
                return slotCount;
            }
        }
    }
    if (!texture)
        return slotCount;
    if (fill && !fill(texture, texWidth, texHeight)) {
        texture->Release();
        return slotCount;
    }
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);

    unsigned slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        slots.emplace_back();
        slot = slotCount++;
    }
    nameIndex[name] = slot;
    auto entry = std::make_unique<TextureEntry>();
    entry->texture = texture;
    entry->imageRect = RECT{0, 0, width, height};
    entry->texWidth = static_cast<int>(desc.Width);
    entry->texHeight = static_cast<int>(desc.Height);
    entry->name = name;
    entry->refCount = 1;
    entry->format = format;
    slots[slot] = std::move(entry);
    BackupTexture(slot);
    return slot;
}

unsigned IMResourceManager::CreateBlankTexture(const std::wstring& name, int width, int height, D3DFORMAT format)
{
    return RegisterTexture(name, width, height, format, [height](IDirect3DTexture9* texture, int, int) {
        D3DLOCKED_RECT locked;
        if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
            return true;
        std::memset(locked.pBits, 0, static_cast<std::size_t>(locked.Pitch) * static_cast<std::size_t>(height));
        texture->UnlockRect(0);
        return true;
    });
}

void IMResourceManager::BackupTexture(unsigned slot)
{
    TextureEntry* entry = slots[slot].get();
    D3DLOCKED_RECT locked;
    if (entry->texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
        return;
    const std::size_t bytes = static_cast<std::size_t>(entry->texHeight) * static_cast<std::size_t>(locked.Pitch);
    const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
    entry->sysCopy.assign(bits, bits + bytes);
    entry->sysPitch = locked.Pitch;
    entry->texture->UnlockRect(0);
}

bool IMResourceManager::RestoreTexture(unsigned slot)
{
    TextureEntry* entry = Entry(slot);
    if (!entry)
        return false;
    if (entry->texture)
        return true;
    if (!entry->HasCopy())
        return false;
    IDirect3DTexture9* texture = nullptr;
    for (;;) {
        try {
            texture = CreateDeviceTexture(entry->texWidth, entry->texHeight, entry->format);
            break;
        } catch (const std::bad_alloc&) {
            if (!EvictOneExcept(entry->name))
                return false;
        }
    }
    if (!texture)
        return false;
    D3DLOCKED_RECT locked;
    if (texture->LockRect(0, &locked, nullptr, 0) == D3D_OK) {
        const int rowBytes = std::min(locked.Pitch, entry->sysPitch);
        auto* dst = static_cast<std::uint8_t*>(locked.pBits);
        for (int y = 0; y < entry->texHeight; ++y)
            std::memcpy(dst + static_cast<std::size_t>(y) * locked.Pitch,
                        entry->sysCopy.data() + static_cast<std::size_t>(y) * entry->sysPitch,
                        static_cast<std::size_t>(rowBytes));
        texture->UnlockRect(0);
    }
    entry->texture = texture;
    return true;
}

int IMResourceManager::GetPitch(unsigned slot)
{
    TextureEntry* entry = Entry(slot);
    if (!entry || !RestoreTexture(slot))
        return 0;
    D3DLOCKED_RECT locked;
    if (entry->texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
        return 0;
    entry->texture->UnlockRect(0);
    return locked.Pitch;
}

void IMResourceManager::WritePixels(unsigned slot, const PixelWriter& writer)
{
    assert(writer);
    TextureEntry* entry = Entry(slot);
    if (!entry || !RestoreTexture(slot))
        return;
    D3DLOCKED_RECT locked;
    if (entry->texture->LockRect(0, &locked, nullptr, 0) != D3D_OK) {
        OutputDebugStringW(L"WritePixels: cannot lock texture " + entry->name + L"\n");
        return;
    }
    writer(static_cast<std::uint8_t*>(locked.pBits), locked.Pitch, entry->imageRect.bottom);
    entry->texture->UnlockRect(0);
}

// ---------------------------------------------------------------------------------------------
// Pictures

unsigned IMResourceManager::RegisterDecoded(const std::wstring& name, ImageDecoder* decoder, bool& noTexture)
{
    noTexture = false;
    if (!decoder || !decoder->ReadHeader())
        return slotCount;
    bool filled = false;
    const unsigned slot = RegisterTexture(name, decoder->Width(), decoder->Height(), D3DFMT_A8R8G8B8,
                                          [&](IDirect3DTexture9* texture, int, int) {
                                              filled = true;
                                              D3DLOCKED_RECT locked;
                                              if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
                                                  return false;
                                              const bool ok = decoder->ReadPixels(
                                                  static_cast<std::uint8_t*>(locked.pBits), locked.Pitch);
                                              texture->UnlockRect(0);
                                              return ok;
                                          });
    // The picture was readable but no texture could be made for it: a placeholder would not fit either.
    noTexture = slot == slotCount && !filled;
    return slot;
}

unsigned IMResourceManager::RegisterFirstDecoded(const std::wstring& name, std::initializer_list<DecoderMaker> makers)
{
    for (const DecoderMaker& make : makers) {
        const std::unique_ptr<ImageDecoder> decoder = make();
        bool noTexture = false;
        const unsigned slot = RegisterDecoded(name, decoder.get(), noTexture);
        if (slot != slotCount || noTexture)
            return slot;
    }
    OutputDebugStringW(L"No picture decodes for texture " + name + L"; a placeholder stands in for it\n");
    return RegisterPlaceholder(name);
}

unsigned IMResourceManager::RegisterPlaceholder(const std::wstring& name)
{
    return RegisterTexture(name, kPlaceholderSize, kPlaceholderSize, D3DFMT_A8R8G8B8,
                           [](IDirect3DTexture9* texture, int, int) {
                               D3DLOCKED_RECT locked;
                               if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
                                   return false;
                               auto* bits = static_cast<std::uint8_t*>(locked.pBits);
                               for (int y = 0; y < kPlaceholderSize; ++y)
                                   for (int x = 0; x < kPlaceholderSize; ++x) {
                                       const D3DCOLOR c = ((x / 4 + y / 4) % 2 == 0) ? kPlaceholderColour : 0xFF000000u;
                                       std::memcpy(bits + y * locked.Pitch + x * 4, &c, 4);
                                   }
                               texture->UnlockRect(0);
                               return true;
                           });
}

unsigned IMResourceManager::LoadTextureFromMemory(const std::wstring& name, const void* data, std::size_t size)
{
    const unsigned found = FindTexture(name);
    if (found != slotCount) {
        ++slots[found]->refCount;
        return found;
    }
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data), data ? size : 0);
    return RegisterFirstDecoded(name, {[&] { return std::unique_ptr<ImageDecoder>(PngDecoder::FromMemory(bytes)); },
                                       [&] { return std::unique_ptr<ImageDecoder>(JpegDecoder::FromMemory(bytes)); }});
}

unsigned IMResourceManager::LoadTexture(const std::wstring& name)
{
    const unsigned found = FindTexture(name);
    if (found != slotCount) {
        ++slots[found]->refCount;
        return found;
    }
    const std::optional<WORD> number = graphics::ResourceNumber(name);
    if (!number)
        return RegisterFirstDecoded(name, {[&] { return std::unique_ptr<ImageDecoder>(PngDecoder::FromFile(name)); },
                                           [&] { return std::unique_ptr<ImageDecoder>(JpegDecoder::FromFile(name)); }});

    // The program's own resources first; the library only for numbers the program lacks, and it stays loaded
    // until both decoders have had their turn on its data.
    HMODULE owner = nullptr;
    LoadedLibrary library;
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(*number), RT_RCDATA);
    if (!resource) {
        library.reset(LoadLibraryExW(kAnimationLibrary, nullptr, LOAD_LIBRARY_AS_DATAFILE));
        if (library) {
            owner = library.get();
            resource = FindResourceW(owner, MAKEINTRESOURCEW(*number), RT_RCDATA);
        }
    }
    if (!resource) {
        OutputDebugStringW(L"No resource " + std::to_wstring(*number) + L" for texture " + name + L"\n");
        return RegisterFirstDecoded(name, {});
    }
    std::span<const std::uint8_t> bytes;
    if (const void* data = LockResource(LoadResource(owner, resource)))
        bytes = {static_cast<const std::uint8_t*>(data), SizeofResource(owner, resource)};
    return RegisterFirstDecoded(name, {[&] { return std::unique_ptr<ImageDecoder>(PngDecoder::FromMemory(bytes)); },
                                       [&] { return std::unique_ptr<ImageDecoder>(JpegDecoder::FromMemory(bytes)); }});
}

// ---------------------------------------------------------------------------------------------
// Glyph textures

unsigned IMResourceManager::CreateGlyphTexture(const std::wstring& name, wchar_t ch, const RECT* rect,
                                               D3DCOLOR colour, int size, const std::wstring& face, bool italic,
                                               bool bold, bool underline, D3DCOLOR background)
{
    const unsigned found = FindTexture(name);
    if (found != slotCount)
        return AddRef(found);

    GlyphPath path;
    path.font = fonts.FindOrCreateFont(face, size, bold, italic, underline);
    path.face = face;
    path.size = size;
    path.bold = bold;
    path.italic = italic;
    path.underline = underline;
    // A character without an outline still gets its cell, filled with the background only.
    fonts.BuildGlyphPath(path, ch);

    int width = rect ? rect->right - rect->left : path.advance;
    int height = rect ? rect->bottom - rect->top : path.cellHeight;
    if (width <= 0)
        width = 1;
    if (height <= 0)
        height = 1;
    return RegisterTexture(name, width, height, D3DFMT_A8R8G8B8,
                           [&](IDirect3DTexture9* texture, int, int) {
                               D3DLOCKED_RECT locked;
                               if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK) {
                                   OutputDebugStringW(L"Cannot lock the glyph texture " + name + L"\n");
                                   return true;
                               }
                               RasteriseGlyph(path, static_cast<std::uint8_t*>(locked.pBits), locked.Pitch, width,
                                              height, colour, background);
                               texture->UnlockRect(0);
                               return true;
                           });
}
