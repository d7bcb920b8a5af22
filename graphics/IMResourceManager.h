// The engine object: an aggregate of the render device, the texture table, the fonts and the sound
// system, with the calls that make textures from pictures, glyphs and blank images.
#pragma once

#include "graphics/EngineDevice.h"
#include "graphics/EngineError.h"
#include "graphics/FontTable.h"
#include "graphics/TextureEntry.h"
#include "graphics/TextureTable.h"
#include "platform/render/RenderDevice.h"
#include "sound/CSoundSystem.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

class ImageDecoder;

class IMResourceManager {
public:
    // Life of the single engine object, reachable through g_engine between the two calls.
    static void Startup(HWND window, bool windowed);
    static void Shutdown();

    IMResourceManager(const IMResourceManager&) = delete;
    IMResourceManager& operator=(const IMResourceManager&) = delete;
    ~IMResourceManager() = default;

    // Device.
    int InitDevice(HWND window, bool windowed, int width, int height, UINT refresh);
    bool IsDeviceLost() { return renderer.IsLost(); }
    bool RestoreDevice();
    // Null before the device is made and after it could not be re-made.
    IDirect3DDevice9* Device() const { return renderer.Device(); }
    int BackBufferWidth() const { return renderer.BackBufferWidth(); }
    int BackBufferHeight() const { return renderer.BackBufferHeight(); }
    // Whether the device keeps the presented frame, so that a change can be drawn over it in part.
    bool KeepsFrame() const { return renderer.KeepsFrame(); }
    // Counts the devices made; a new one holds no frame to draw over.
    unsigned DeviceGeneration() const { return renderer.Generation(); }
    // Where (0, 0) of DrawTexture lands on the back buffer; containers move it to their corner while their
    // children draw.
    POINT Origin() const { return renderer.Origin(); }
    void SetOrigin(POINT at) { renderer.SetOrigin(at); }

    // Draws `src` of the slot's image (null: the whole image) into `dst`, moved by the drawing origin,
    // tinted by `colour` and turned by `angle` radians about the centre of `dst`.
    void DrawTexture(unsigned slot, const RECT& dst, const RECT* src, D3DCOLOR colour, float angle);
    // Whether a DrawTexture since the last call drew nothing because its texture could not be put on the
    // device (video memory full with nothing left to give up); the frame then wants drawing again later.
    bool TakeMissedDraw()
    {
        const bool missed = missedDraw;
        missedDraw = false;
        return missed;
    }

    // Texture table. Slots are stable while their entry lives; unknown names give SlotCount().
    // Registers a PNG or JPEG image of `size` bytes at `data` under `name` (or adds a reference if the name
    // is known); nothing beyond the `size` bytes is read. Data that decodes as neither is registered as the
    // placeholder. The slot count only when no texture could be made at all (video memory exhausted).
    unsigned LoadTextureFromMemory(const std::wstring& name, const void* data, std::size_t size);
    // Registers the image a name stands for: a name that is entirely a decimal integer is a resource number,
    // looked up in the program and then in "Animations.dll"; any other name is a file path. Pictures are
    // decoded as PNG, else as JPEG; when neither yields one, the placeholder is registered under the name,
    // so the caller always has a slot to draw and query. The slot count as for LoadTextureFromMemory.
    unsigned LoadTexture(const std::wstring& name);
    // The placeholder: a 16 × 16 checkerboard of 4-pixel squares, kPlaceholderColour at the top left and
    // opaque black beside it.
    static constexpr int kPlaceholderSize = 16;
    static constexpr D3DCOLOR kPlaceholderColour = 0xFFFF00FF;
    // The built-in skins, in the order Startup registers them into slots 0, 1, ... and Shutdown releases them.
    static std::span<const wchar_t* const> BuiltInTextureNames();
    unsigned CreateBlankTexture(const std::wstring& name, int width, int height, D3DFORMAT format);
    unsigned FindTexture(const std::wstring& name) const { return textures.FindTexture(name); }
    unsigned AddRef(unsigned slot) { return textures.AddRef(slot); }
    void Release(unsigned slot) { textures.Release(slot); }
    void ReleaseByName(const std::wstring& name) { textures.ReleaseByName(name); }
    void DropTexture(unsigned slot) { textures.DropTexture(slot); }
    bool RestoreTexture(unsigned slot) { return textures.RestoreTexture(slot); }
    int GetPitch(unsigned slot) { return textures.GetPitch(slot); }
    using PixelWriter = graphics::TextureTable::PixelWriter;
    using PixelWrite = graphics::TextureTable::PixelWrite;
    void WritePixels(unsigned slot, const PixelWriter& writer, const RECT* region = nullptr,
                     PixelWrite how = PixelWrite::Some)
    {
        textures.WritePixels(slot, writer, region, how);
    }
    void SyncCopy(unsigned slot) { textures.SyncCopy(slot); }
    bool AlphaAt(unsigned slot, int u, int v, int& alpha) { return textures.AlphaAt(slot, u, v, alpha); }
    // The entry in a slot, or null for a free or out-of-range slot.
    TextureEntry* Entry(unsigned slot) const { return textures.Entry(slot); }
    unsigned SlotCount() const { return textures.SlotCount(); }

    // Makes a device texture of the given image size and fills its image part; the table's common path
    // for decoded pictures, glyphs and blank textures. Returns the slot count when nothing could be made.
    using TextureFiller = graphics::TextureTable::TextureFiller;
    unsigned RegisterTexture(const std::wstring& name, int width, int height, D3DFORMAT format,
                             const TextureFiller& fill)
    {
        return textures.RegisterTexture(name, width, height, format, fill);
    }

    // Frame statistics: every pass of the render step counts one frame; the trace line is written at
    // shut-down.
    void ResetFrameStatistics() { renderer.ResetFrameStatistics(); }
    void CountFrame() { renderer.CountFrame(); }
    int FrameCount() const { return renderer.FrameCount(); }
    std::wstring FrameRateTrace() const { return renderer.FrameRateTrace(); }

    static int PowerOfTwoAtLeast(int size) { return graphics::TextureTable::PowerOfTwoAtLeast(size); }

    // ---- Fonts and glyph textures --------------------------------------------------------------
    // One texture per character cell, registered under `name` (a cached name only gains a reference):
    // the cell is `rect`'s size when given, else the glyph's advance × the font's cell height (at least
    // 1 × 1), filled with `background` and the anti-aliased glyph in `colour`. The slot count on failure.
    unsigned CreateGlyphTexture(const std::wstring& name, wchar_t ch, const RECT* rect, D3DCOLOR colour, int size,
                                const std::wstring& face, bool italic, bool bold, bool underline, D3DCOLOR background);
    int FindOrCreateFont(const std::wstring& face, int size, bool bold, bool italic, bool underline)
    {
        return fonts.FindOrCreateFont(face, size, bold, italic, underline);
    }
    ABC GetGlyphABC(int font, wchar_t ch) { return fonts.GetGlyphABC(font, ch); }
    GLYPHMETRICS GetGlyphMetrics(int font, wchar_t ch) { return fonts.GetGlyphMetrics(font, ch); }
    const std::uint8_t* GetGlyphOutlineData(int font, wchar_t ch) { return fonts.GetGlyphOutlineData(font, ch); }
    int GetGlyphOutlineSize(int font, wchar_t ch) { return fonts.GetGlyphOutlineSize(font, ch); }
    bool BuildGlyphPath(GlyphPath& path, wchar_t ch) { return fonts.BuildGlyphPath(path, ch); }
    FontTable& Fonts() { return fonts; }
    // ---- end of fonts and glyph textures ------------------------------------------------------

    // The sound engine: recordings, their playback streams and the window messages that report on them.
    CSoundSystem& Sound() { return sound; }

private:
    IMResourceManager() = default;
    using DecoderMaker = std::function<std::unique_ptr<ImageDecoder>()>;
    unsigned RegisterDecoded(const std::wstring& name, ImageDecoder* decoder, bool& noTexture);
    unsigned RegisterFirstDecoded(const std::wstring& name, std::initializer_list<DecoderMaker> makers);
    unsigned RegisterPlaceholder(const std::wstring& name);

    // Declared so that they go in the reverse order: textures before the device that made them, the sound
    // system last.
    CSoundSystem sound;
    FontTable fonts;
    graphics::EngineDevice renderer;
    graphics::TextureTable textures{renderer};
    bool missedDraw = false;
};

// The engine; null before Startup and after Shutdown.
extern IMResourceManager* g_engine;
