// The engine's texture table: named, reference-counted slots of device textures, each with the
// system-memory copy that brings it back after a device loss or an eviction.
#pragma once

#include "graphics/TextureEntry.h"
#include "platform/render/RenderDevice.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace graphics {

class EngineDevice;

class TextureTable {
public:
    explicit TextureTable(EngineDevice& device) : device(device) {}
    TextureTable(const TextureTable&) = delete;
    TextureTable& operator=(const TextureTable&) = delete;
    ~TextureTable();

    // Slots are stable while their entry lives; unknown names give SlotCount().
    unsigned FindTexture(const std::wstring& name) const;
    // The entry in a slot, or null for a free or out-of-range slot.
    TextureEntry* Entry(unsigned slot) const;
    unsigned SlotCount() const { return slotCount; }
    unsigned AddRef(unsigned slot);
    void Release(unsigned slot);
    void ReleaseByName(const std::wstring& name);

    // Makes a device texture of the given image size and fills its image part; the common path for
    // decoded pictures, glyphs and blank textures. A known name only gains a reference. Returns the slot
    // count when nothing could be made.
    using TextureFiller = std::function<bool(IDirect3DTexture9* texture, int texWidth, int texHeight)>;
    unsigned RegisterTexture(const std::wstring& name, int width, int height, D3DFORMAT format,
                             const TextureFiller& fill);

    // Device copies: dropped ones come back from the system-memory copy on the next use.
    void DropTexture(unsigned slot);
    void DropAll();
    bool RestoreTexture(unsigned slot);
    int GetPitch(unsigned slot);
    using PixelWriter = std::function<void(std::uint8_t* bits, int pitch, int imageHeight)>;
    // Hands `writer` the texture, or only `region` of it (then `bits` is the region's top-left texel), to
    // write once: the device texture when there is one (only what was locked is uploaded again), else, while
    // the device is lost or the texture dropped, the system-memory copy that the next draw restores from.
    // Pixels written often (video frames) so cost one write and one upload; the copy is taken back from the
    // device texture only when that is dropped, or when SyncCopy asks for it. A writer that overwrites every
    // texel it is handed says so with Whole: the device may then hand out its renderer's memory without
    // reading what was there, and the write is the upload.
    enum class PixelWrite { Some, Whole };
    void WritePixels(unsigned slot, const PixelWriter& writer, const RECT* region = nullptr,
                     PixelWrite how = PixelWrite::Some);
    // Brings the system-memory copy up to date with the device texture (it is taken only on demand, and again
    // after WritePixels wrote); readers of sysCopy call it first.
    void SyncCopy(unsigned slot);
    // The alpha of texel (u, v), read where the texture's pixels are (the device texture, else the copy)
    // without taking a copy of the whole texture; false when there is no such texel.
    bool AlphaAt(unsigned slot, int u, int v, int& alpha);

    static int PowerOfTwoAtLeast(int size);

private:
    IDirect3DTexture9* CreateDeviceTexture(int texWidth, int texHeight, D3DFORMAT format);
    bool EvictOneExcept(const std::wstring& name);
    void BackupTexture(unsigned slot);
    // Copies the picture's last column and row into the texels just beyond it.
    static void RepeatEdges(IDirect3DTexture9* texture, int width, int height, int texWidth, int texHeight);
    void DestroyEntry(unsigned slot);

    EngineDevice& device;
    std::vector<std::unique_ptr<TextureEntry>> slots;
    std::map<std::wstring, unsigned> nameIndex;
    std::vector<unsigned> freeSlots;
    unsigned slotCount = 0;
};

}
