// Texture table behaviour: slot reuse, reference counts, the eviction that makes room when video memory
// is full, and the system-memory copies that restore dropped device textures.
#include "graphics/TextureTable.h"
#include "platform/Diagnostics.h"

#include "graphics/EngineDevice.h"
#include "graphics/MemoryTexture.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>

namespace graphics {

TextureTable::~TextureTable()
{
    for (auto& entry : slots) {
        if (entry && entry->texture)
            entry->texture->Release();
    }
}

void TextureTable::DropAll()
{
    for (unsigned slot = 0; slot < slotCount; ++slot) {
        if (slots[slot] && slots[slot]->texture)
            DropTexture(slot);
    }
}

void TextureTable::RepeatEdges(IDirect3DTexture9* texture, int width, int height, int texWidth, int texHeight)
{
    // A filtered draw (a picture scaled, or the whole frame scaled to a larger display) blends each edge
    // texel with its neighbour outside the picture. That padding is undefined (transparent, or left over),
    // and would show as a thin seam along every glyph and picture; a copy of the edge there blends with
    // itself instead, as clamping to the picture's edge would.
    if (width <= 0 || height <= 0 || (width >= texWidth && height >= texHeight))
        return;
    D3DLOCKED_RECT locked;
    if (texture->LockRect(0, &locked, nullptr, 0) != D3D_OK)
        return;
    auto* bits = static_cast<std::uint8_t*>(locked.pBits);
    const auto row = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(y) * locked.Pitch);
    };
    if (width < texWidth) {
        for (int y = 0; y < height; ++y)
            row(y)[width] = row(y)[width - 1];
    }
    if (height < texHeight)
        std::memcpy(row(height), row(height - 1), static_cast<std::size_t>(std::min(width + 1, texWidth)) * 4);
    texture->UnlockRect(0);
}

int TextureTable::PowerOfTwoAtLeast(int size)
{
    int p = 1;
    while (p < size)
        p <<= 1;
    return p;
}

TextureEntry* TextureTable::Entry(unsigned slot) const
{
    return slot < slotCount ? slots[slot].get() : nullptr;
}

unsigned TextureTable::FindTexture(const std::wstring& name) const
{
    const auto it = nameIndex.find(name);
    return it == nameIndex.end() ? slotCount : it->second;
}

unsigned TextureTable::AddRef(unsigned slot)
{
    TextureEntry* entry = Entry(slot);
    if (!entry)
        return slotCount;
    ++entry->refCount;
    return slot;
}

void TextureTable::Release(unsigned slot)
{
    TextureEntry* entry = Entry(slot);
    if (!entry)
        return;
    if (--entry->refCount <= 0)
        DestroyEntry(slot);
}

void TextureTable::ReleaseByName(const std::wstring& name)
{
    Release(FindTexture(name));
}

void TextureTable::DestroyEntry(unsigned slot)
{
    TextureEntry* entry = slots[slot].get();
    nameIndex.erase(entry->name);
    if (entry->texture)
        entry->texture->Release();
    slots[slot].reset();
    freeSlots.push_back(slot);
}

void TextureTable::DropTexture(unsigned slot)
{
    TextureEntry* entry = Entry(slot);
    if (!entry || !entry->texture)
        return;
    // Our devices keep a texture's pixels readable after a loss, so the last writes survive the drop.
    SyncCopy(slot);
    entry->texture->Release();
    entry->texture = nullptr;
}

void TextureTable::SyncCopy(unsigned slot)
{
    TextureEntry* entry = Entry(slot);
    if (entry && entry->texture && entry->copyBehind)
        BackupTexture(slot);
}

bool TextureTable::AlphaAt(unsigned slot, int u, int v, int& alpha)
{
    const TextureEntry* entry = Entry(slot);
    if (!entry || u < 0 || v < 0 || u >= entry->texWidth || v >= entry->texHeight)
        return false;
    if (entry->texture) {
        // A lock to read hands out the pixels the device texture keeps, with nothing copied; just the one
        // texel, since a texture that streams sends what was locked to the renderer again on unlock.
        D3DLOCKED_RECT locked;
        const RECT texel{u, v, u + 1, v + 1};
        if (entry->texture->LockRect(0, &locked, &texel, D3DLOCK_READONLY) != D3D_OK)
            return false;
        alpha = static_cast<const std::uint8_t*>(locked.pBits)[3];
        entry->texture->UnlockRect(0);
        return true;
    }
    const std::size_t offset =
        static_cast<std::size_t>(entry->sysPitch) * static_cast<std::size_t>(v) + static_cast<std::size_t>(u) * 4 + 3;
    if (offset >= entry->sysCopy.size())
        return false;
    alpha = entry->sysCopy[offset];
    return true;
}

IDirect3DTexture9* TextureTable::CreateDeviceTexture(int texWidth, int texHeight, D3DFORMAT format)
{
    IDirect3DDevice9* target = device.Device();
    if (!target)
        return nullptr;
    IDirect3DTexture9* texture = nullptr;
    const HRESULT hr = target->CreateTexture(static_cast<UINT>(texWidth), static_cast<UINT>(texHeight), 0,
                                             D3DUSAGE_DYNAMIC, format, D3DPOOL_DEFAULT, &texture, nullptr);
    if (hr == D3DERR_OUTOFVIDEOMEMORY)
        throw std::bad_alloc();
    return hr == D3D_OK ? texture : nullptr;
}

bool TextureTable::EvictOneExcept(const std::wstring& name)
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

unsigned TextureTable::RegisterTexture(const std::wstring& name, int width, int height, D3DFORMAT format,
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
            if (!EvictOneExcept(name))
                break;
        }
    }
    // No device texture now (video memory full with nothing left to give up, or the device lost): the
    // picture is made in system memory and reaches the device at its first draw, as an evicted one does,
    // rather than being left out for good.
    const bool resident = texture != nullptr;
    if (!resident)
        texture = new graphics::MemoryTexture(static_cast<UINT>(texWidth), static_cast<UINT>(texHeight), format);
    if (fill && !fill(texture, texWidth, texHeight)) {
        texture->Release();
        return slotCount;
    }
    RepeatEdges(texture, width, height, texWidth, texHeight);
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
    // A resident texture keeps its pixels readable, so its copy is taken only when some reader or a drop
    // needs it: most pictures are never hit-tested nor dropped, and their copies would double them.
    entry->copyBehind = true;
    slots[slot] = std::move(entry);
    if (!resident)
        DropTexture(slot);
    return slot;
}

void TextureTable::BackupTexture(unsigned slot)
{
    TextureEntry* entry = slots[slot].get();
    D3DLOCKED_RECT locked;
    if (entry->texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
        return;
    const std::size_t bytes = static_cast<std::size_t>(entry->texHeight) * static_cast<std::size_t>(locked.Pitch);
    const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
    entry->sysCopy.assign(bits, bits + bytes);
    entry->sysPitch = locked.Pitch;
    entry->copyBehind = false;
    entry->texture->UnlockRect(0);
}

bool TextureTable::RestoreTexture(unsigned slot)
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

int TextureTable::GetPitch(unsigned slot)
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

void TextureTable::WritePixels(unsigned slot, const PixelWriter& writer, const RECT* region, PixelWrite how)
{
    assert(writer);
    TextureEntry* entry = Entry(slot);
    if (!entry)
        return;
    if (entry->texture && device.IsLost())
        DropTexture(slot);
    if (entry->texture) {
        D3DLOCKED_RECT locked;
        const DWORD flags = how == PixelWrite::Whole ? D3DLOCK_DISCARD : 0;
        if (entry->texture->LockRect(0, &locked, region, flags) != D3D_OK) {
            platform::Warn(L"WritePixels: cannot lock texture " + entry->name + L"\n");
            return;
        }
        writer(static_cast<std::uint8_t*>(locked.pBits), locked.Pitch, entry->imageRect.bottom);
        entry->copyBehind = true;
        entry->texture->UnlockRect(0);
        return;
    }
    const RECT whole{0, 0, entry->texWidth, entry->texHeight};
    const RECT r = region ? *region : whole;
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > whole.right ||
        r.bottom > whole.bottom || entry->sysPitch < entry->texWidth * 4 ||
        entry->sysCopy.size() <
            static_cast<std::size_t>(entry->sysPitch) * static_cast<std::size_t>(entry->texHeight)) {
        platform::Warn(L"WritePixels: no copy to write texture " + entry->name + L" into\n");
        return;
    }
    writer(entry->sysCopy.data() + static_cast<std::size_t>(r.top) * static_cast<std::size_t>(entry->sysPitch) +
               static_cast<std::size_t>(r.left) * 4,
           entry->sysPitch, entry->imageRect.bottom);
}

}
