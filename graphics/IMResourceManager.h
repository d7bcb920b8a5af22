// The engine object: render device, texture table and drawing origin, with the sound state as its base.
#pragma once

#include "graphics/FontTable.h"
#include "graphics/TextureEntry.h"
#include "media/CSoundSystem.h"
#include "platform/RenderDevice.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class ImageDecoder;

class IMResourceManager : public CSoundSystem {
public:
    // Life of the single engine object, reachable through g_engine between the two calls.
    static void Startup(HWND window, bool windowed);
    static void Shutdown();

    ~IMResourceManager() override;

    // Device.
    int InitDevice(HWND window, bool windowed, int width, int height, UINT refresh);
    bool IsDeviceLost();
    bool RestoreDevice();

    // Draws `src` of the slot's image (null: the whole image) into `dst`, moved by the drawing origin,
    // tinted by `colour` and turned by `angle` radians about the centre of `dst`.
    void DrawTexture(unsigned slot, const RECT& dst, const RECT* src, D3DCOLOR colour, float angle);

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
    unsigned FindTexture(const std::wstring& name) const;
    unsigned AddRef(unsigned slot);
    void Release(unsigned slot);
    void ReleaseByName(const std::wstring& name);
    void DropTexture(unsigned slot);
    bool RestoreTexture(unsigned slot);
    int GetPitch(unsigned slot);
    using PixelWriter = std::function<void(std::uint8_t* bits, int pitch, int imageHeight)>;
    void WritePixels(unsigned slot, const PixelWriter& writer);
    // The entry in a slot, or null for a free or out-of-range slot.
    TextureEntry* Entry(unsigned slot) const;
    unsigned SlotCount() const { return slotCount; }

    // Makes a device texture of the given image size and fills its image part; the table's common path
    // for decoded pictures, glyphs and blank textures. Returns the slot count when nothing could be made.
    using TextureFiller = std::function<bool(IDirect3DTexture9* texture, int texWidth, int texHeight)>;
    unsigned RegisterTexture(const std::wstring& name, int width, int height, D3DFORMAT format,
                             const TextureFiller& fill);

    // Frame-rate trace line written at shut-down.
    std::wstring FrameRateTrace() const;

    static int PowerOfTwoAtLeast(int size);

    // Texture table.
    std::vector<std::unique_ptr<TextureEntry>> slots;
    std::map<std::wstring, unsigned> nameIndex;
    std::vector<unsigned> freeSlots;
    unsigned slotCount = 0;

    // Device.
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DVertexBuffer9* quadBuffer = nullptr;
    int backBufferWidth = 800;
    int backBufferHeight = 600;
    bool windowed = false;
    bool deviceLost = false;
    UINT refreshRate = 75;
    HWND window = nullptr;

    // ---- Fonts and glyph textures --------------------------------------------------------------
    // One texture per character cell, registered under `name` (a cached name only gains a reference):
    // the cell is `rect`'s size when given, else the glyph's advance × the font's cell height (at least
    // 1 × 1), filled with `background` and the anti-aliased glyph in `colour`. The slot count on failure.
    unsigned CreateGlyphTexture(const std::wstring& name, wchar_t ch, const RECT* rect, D3DCOLOR colour, int size,
                                const std::wstring& face, bool italic, bool bold, bool underline,
                                D3DCOLOR background);
    int FindOrCreateFont(const std::wstring& face, int size, bool bold, bool italic, bool underline)
    {
        return fonts.FindOrCreateFont(face, size, bold, italic, underline);
    }
    ABC GetGlyphABC(int font, wchar_t ch) { return fonts.GetGlyphABC(font, ch); }
    GLYPHMETRICS GetGlyphMetrics(int font, wchar_t ch) { return fonts.GetGlyphMetrics(font, ch); }
    const std::uint8_t* GetGlyphOutlineData(int font, wchar_t ch) { return fonts.GetGlyphOutlineData(font, ch); }
    int GetGlyphOutlineSize(int font, wchar_t ch) { return fonts.GetGlyphOutlineSize(font, ch); }
    bool BuildGlyphPath(GlyphPath& path, wchar_t ch) { return fonts.BuildGlyphPath(path, ch); }
    FontTable fonts;
    // ---- end of fonts and glyph textures ------------------------------------------------------

    // Frame statistics and the drawing origin.
    DWORD startTime = 0;
    int frameCount = 0;
    int originX = 0;
    int originY = 0;

private:
    IMResourceManager() = default;
    IDirect3DTexture9* CreateDeviceTexture(int texWidth, int texHeight, D3DFORMAT format);
    bool EvictOneExcept(const std::wstring& name);
    using DecoderMaker = std::function<std::unique_ptr<ImageDecoder>()>;
    unsigned RegisterDecoded(const std::wstring& name, ImageDecoder* decoder, bool& noTexture);
    unsigned RegisterFirstDecoded(const std::wstring& name, std::initializer_list<DecoderMaker> makers);
    unsigned RegisterPlaceholder(const std::wstring& name);
    void BackupTexture(unsigned slot);
    void DestroyEntry(unsigned slot);
};

// The engine; null before Startup and after Shutdown.
extern IMResourceManager* g_engine;

// Raised when the program cannot start (no device, no display mode).
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const std::string& utf8Message) : std::runtime_error(utf8Message) {}
};
