// The engine object: start-up and shut-down, the device recovery that spans device and texture table, and
// the textures made from pictures, glyphs and blank images.
#include "graphics/IMResourceManager.h"
#include "platform/Diagnostics.h"

#include "graphics/GlyphRasteriser.h"
#include "graphics/ImageDecoder.h"
#include "graphics/JpegDecoder.h"
#include "graphics/PngDecoder.h"
#include "graphics/ResourceNumber.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/ModuleResources.h"
#include "platform/window/Window.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>

// Set by Startup and null again after Shutdown or a failed device start; InitDevice uses it to
// tell whether the engine is running.
IMResourceManager* g_engine = nullptr;

namespace {

// The position in this list is the slot number the texture is expected to get: DefaultBackGround
// 0, ExitButton 1, SelectionMask 56. Inserting or moving a name shifts the slots of those after
// it.
const wchar_t* const kBuiltInTextures[] = {
    L"DefaultBackGround",
    L"ExitButton",
    L"PrintButton",
    L"SaveAsButton",
    L"RetryButton",
    L"CloseButton",
    L"StartPopStartButton",
    L"EscButton",
    L"F1Button",
    L"F12Button",
    L"SubmitButton",
    L"OptionsButton",
    L"CancelButton",
    L"PrintButtonKlick",
    L"SaveAsButtonKlick",
    L"RetryButtonKlick",
    L"CloseButtonKlick",
    L"StartPopStartButtonKlick",
    L"SubmitButtonKlick",
    L"OptionsButtonKlick",
    L"CancelButtonKlick",
    L"PrintButtonNuv",
    L"SaveAsButtonNuv",
    L"RetryButtonNuv",
    L"CloseButtonNuv",
    L"StartPopStartButtonNuv",
    L"SubmitButtonNuv",
    L"OptionsButtonNuv",
    L"CancelButtonNuv",
    L"SliderSliderVertical",
    L"SliderSliderVerticalHover",
    L"SliderSliderHorizontal",
    L"SliderSliderHorizontalHover",
    L"ScrollSlider",
    L"ScrollSliderHorizontal",
    L"ScrollBackground",
    L"ScrollButtonUp",
    L"ScrollButtonDown",
    L"CheckBoxUnchecked",
    L"CheckBoxChecked",
    L"RadioButtonUnchecked",
    L"RadioButtonChecked",
    L"CheckBoxDisUnchecked",
    L"CheckBoxDisChecked",
    L"RadioButtonDisUnchecked",
    L"RadioButtonDisChecked",
    L"EditBarBackGround",
    L"EditBarCornerLT",
    L"EditBarCornerRT",
    L"EditBarCornerLB",
    L"EditBarCornerRB",
    L"EditBarBorderL",
    L"EditBarBorderR",
    L"EditBarBorderT",
    L"EditBarBorderB",
    L"EditBarKaretka",
    L"SelectionMask",
};
// Catches an added or dropped name at compile time, but not a changed order.
static_assert(std::size(kBuiltInTextures) == 57);

// The optional library of further numbered pictures, loaded as data only while one lookup needs it.
constexpr const wchar_t* kAnimationLibrary = L"Animations.dll";

// Lets a unique_ptr hold the module handle and unload the library on every way out of the lookup;
// a null handle is not passed here.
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
    // The global is set before the device is made because InitDevice refuses to run without it.
    g_engine = new IMResourceManager();
    g_engine->ResetFrameStatistics();
    g_engine->sound.StartSound(window);
    int failed = 0;
    try {
        failed = g_engine->InitDevice(window, windowed, 800, 600, 75);
    } catch (...) {
        // The engine is removed before the exception goes on, so the global does not point at a
        // half-started engine and a later Startup passes its assertion.
        delete g_engine;
        g_engine = nullptr;
        throw;
    }
    // A non-zero result is the other way the device can fail. It gets the same clean-up and
    // becomes an exception, so callers of Startup handle only one kind of failure.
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
        // A wrong slot is only reported, and start-up goes on.
        if (slot != i)
            platform::Warn(std::wstring(L"Built-in texture ") + names[i] + L" did not get slot " + std::to_wstring(i) +
                           L"\n");
    }
}

std::span<const wchar_t* const> IMResourceManager::BuiltInTextureNames()
{
    return kBuiltInTextures;
}

void IMResourceManager::Shutdown()
{
    // Without an engine there is nothing to do, so a second call, or one after a failed Startup,
    // is harmless.
    if (!g_engine)
        return;
    // Gives back the one reference Startup took on each built-in texture.
    for (const wchar_t* name : BuiltInTextureNames())
        g_engine->ReleaseByName(name);
    // The trace belongs to the engine, so it is written out before the engine is deleted.
    OutputDebugStringW(g_engine->FrameRateTrace());
    delete g_engine;
    g_engine = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Device

int IMResourceManager::InitDevice(HWND targetWindow, bool makeWindowed, int width, int height, UINT refresh)
{
    if (!g_engine)
        throw EngineError("Не могу создать устройство Direct3D: движок не запущен");
    return renderer.Init(targetWindow, makeWindowed, width, height, refresh);
}

bool IMResourceManager::RestoreDevice()
{
    // The textures go before the device is recovered, since Direct3D 9 does not reset a device
    // while default-pool resources are still held. DrawTexture remakes a missing texture when its
    // slot is next drawn.
    textures.DropAll();
    return renderer.Recover();
}

// Draws the part of the slot's picture given by src, or the whole image rectangle when src is
// null. An unknown slot or a missing device skips the draw without setting missedDraw.
void IMResourceManager::DrawTexture(unsigned slot, const RECT& dst, const RECT* src, D3DCOLOR colour, float angle)
{
    TextureEntry* entry = Entry(slot);
    if (!entry || !Device())
        return;
    // An entry can outlive its texture. If the texture cannot be remade now, the draw is skipped
    // and missedDraw records that the frame lacks something.
    if (!entry->texture && !RestoreTexture(slot)) {
        missedDraw = true;
        return;
    }
    renderer.DrawQuad(*entry, dst, src ? *src : entry->imageRect, colour, angle);
}

// ---------------------------------------------------------------------------------------------
// Blank textures

unsigned IMResourceManager::CreateBlankTexture(const std::wstring& name, int width, int height, D3DFORMAT format)
{
    return RegisterTexture(name, width, height, format, [height](IDirect3DTexture9* texture, int, int) {
        D3DLOCKED_RECT locked;
        // Returning true keeps the texture even though it could not be cleared.
        if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
            return true;
        // The pitch may exceed the width in bytes, so whole rows are cleared, padding included.
        // Zero bytes in an A8R8G8B8 texture are transparent black.
        std::memset(locked.pBits, 0, static_cast<std::size_t>(locked.Pitch) * static_cast<std::size_t>(height));
        texture->UnlockRect(0);
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Pictures

unsigned IMResourceManager::RegisterDecoded(const std::wstring& name, ImageDecoder* decoder, bool& noTexture)
{
    noTexture = false;
    if (!decoder || !decoder->ReadHeader())
        return SlotCount();
    bool filled = false;
    const unsigned slot = RegisterTexture(
        name, decoder->Width(), decoder->Height(), D3DFMT_A8R8G8B8, [&](IDirect3DTexture9* texture, int, int) {
            // Set on entry, before anything can fail, so it shows that a texture was made even
            // when the lock or the pixels fail afterwards.
            filled = true;
            D3DLOCKED_RECT locked;
            if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
                return false;
            const bool ok = decoder->ReadPixels(static_cast<std::uint8_t*>(locked.pBits), locked.Pitch);
            texture->UnlockRect(0);
            // Header and pixels are read separately, so a picture with a good header can still
            // fail here; the texture is unlocked first in either case.
            return ok;
        });
    // The picture was readable but no texture could be made for it: a placeholder would not fit either.
    noTexture = slot == SlotCount() && !filled;
    return slot;
}

// Takes the makers in order and stops at the first that yields a slot. Each decoder is made only
// when its turn comes, so JPEG is not tried once PNG has worked. An empty list goes straight to
// the placeholder.
unsigned IMResourceManager::RegisterFirstDecoded(const std::wstring& name, std::initializer_list<DecoderMaker> makers)
{
    for (const DecoderMaker& make : makers) {
        const std::unique_ptr<ImageDecoder> decoder = make();
        bool noTexture = false;
        const unsigned slot = RegisterDecoded(name, decoder.get(), noTexture);
        // When no texture could be made, the no-slot value is returned at once, without a further
        // decoder or a placeholder.
        if (slot != SlotCount() || noTexture)
            return slot;
    }
    platform::Warn(L"No picture decodes for texture " + name + L"; a placeholder stands in for it\n");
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
                                       // Squares of 4 by 4 pixels alternate between the
                                       // placeholder colour and opaque black. Pixel (5, 2) gives 1
                                       // + 0, odd, so black; pixel (5, 6) gives 1 + 1, even, so
                                       // the placeholder colour.
                                       const D3DCOLOR c = ((x / 4 + y / 4) % 2 == 0) ? kPlaceholderColour : 0xFF000000u;
                                       std::memcpy(bits + y * locked.Pitch + x * 4, &c, 4);
                                   }
                               texture->UnlockRect(0);
                               return true;
                           });
}

unsigned IMResourceManager::LoadTextureFromMemory(const std::wstring& name, const void* data, std::size_t size)
{
    // The name alone identifies a texture: if it is already in the table, it gains a reference and
    // the data passed in is not looked at.
    const unsigned found = FindTexture(name);
    if (found != SlotCount())
        return AddRef(found);
    // Null data gives an empty span whatever size was passed, so the decoders are not handed a
    // length without bytes.
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data), data ? size : 0);
    return RegisterFirstDecoded(name, {[&] { return std::unique_ptr<ImageDecoder>(PngDecoder::FromMemory(bytes)); },
                                       [&] { return std::unique_ptr<ImageDecoder>(JpegDecoder::FromMemory(bytes)); }});
}

unsigned IMResourceManager::LoadTexture(const std::wstring& name)
{
    const unsigned found = FindTexture(name);
    if (found != SlotCount())
        return AddRef(found);
    // A name that yields a resource number is looked up among resources; any other name is taken
    // as the path of a picture file.
    const std::optional<WORD> number = graphics::ResourceNumber(name);
    if (!number)
        return RegisterFirstDecoded(name, {[&] { return std::unique_ptr<ImageDecoder>(PngDecoder::FromFile(name)); },
                                           [&] { return std::unique_ptr<ImageDecoder>(JpegDecoder::FromFile(name)); }});

    // The program's own resources first; the library only for numbers the program lacks, and it stays loaded
    // until both decoders have had their turn on its data.
    HMODULE owner = nullptr;
    LoadedLibrary library;
    // A null module means the program's own executable. The same owner must go to LoadResource and
    // SizeofResource below, because a resource handle belongs to the module it was found in.
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(*number), RT_RCDATA);
    if (!resource) {
        library.reset(LoadLibraryExW(kAnimationLibrary, nullptr, LOAD_LIBRARY_AS_DATAFILE));
        if (library) {
            owner = library.get();
            resource = FindResourceW(owner, MAKEINTRESOURCEW(*number), RT_RCDATA);
        }
    }
    if (!resource) {
        platform::Warn(L"No resource " + std::to_wstring(*number) + L" for texture " + name + L"\n");
        // With no makers this registers the placeholder, so a missing number still gets a texture
        // to draw.
        return RegisterFirstDecoded(name, {});
    }
    std::span<const std::uint8_t> bytes;
    // The span points into the module's own memory without a copy, so it is valid only while that
    // module is loaded. If the resource cannot be loaded, it stays empty.
    if (const void* data = LockResource(LoadResource(owner, resource)))
        bytes = {static_cast<const std::uint8_t*>(data), SizeofResource(owner, resource)};
    return RegisterFirstDecoded(name, {[&] { return std::unique_ptr<ImageDecoder>(PngDecoder::FromMemory(bytes)); },
                                       [&] { return std::unique_ptr<ImageDecoder>(JpegDecoder::FromMemory(bytes)); }});
}

// ---------------------------------------------------------------------------------------------
// Glyph textures

unsigned IMResourceManager::CreateGlyphTexture(const std::wstring& name, wchar_t ch, const RECT* rect, D3DCOLOR colour,
                                               int size, const std::wstring& face, bool italic, bool bold,
                                               bool underline, D3DCOLOR background)
{
    // An existing texture of this name is returned as it is, even if the character, font or
    // colours differ, so the name has to tell such variants apart.
    const unsigned found = FindTexture(name);
    if (found != SlotCount())
        return AddRef(found);

    GlyphPath path;
    // The path builder finds its font by this number and reads the underline flag from the path,
    // so both are set before it runs.
    path.font = fonts.FindOrCreateFont(face, size, bold, italic, underline);
    path.face = face;
    path.size = size;
    path.bold = bold;
    path.italic = italic;
    path.underline = underline;
    // A character without an outline still gets its cell, filled with the background only.
    fonts.BuildGlyphPath(path, ch);

    // A given rectangle sets the cell's size but does not scale the glyph. Without one the cell is
    // the character's advance by the font's height.
    int width = rect ? rect->right - rect->left : path.advance;
    int height = rect ? rect->bottom - rect->top : path.cellHeight;
    // A zero advance or an empty rectangle would break the rasteriser's demand for positive
    // dimensions, so each side is at least 1.
    if (width <= 0)
        width = 1;
    if (height <= 0)
        height = 1;
    return RegisterTexture(name, width, height, D3DFMT_A8R8G8B8, [&](IDirect3DTexture9* texture, int, int) {
        D3DLOCKED_RECT locked;
        if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK) {
            platform::Warn(L"Cannot lock the glyph texture " + name + L"\n");
            // The texture is kept although nothing was drawn into it, so the character still has
            // its slot.
            return true;
        }
        RasteriseGlyph(path, static_cast<std::uint8_t*>(locked.pBits), locked.Pitch, width, height, colour, background);
        texture->UnlockRect(0);
        return true;
    });
}
