// The engine's fonts: one record per distinct face, size and style, found by linear search (its index
// is the font number), the screen device context they are queried through, and the outline walker
// that turns a cached native outline into a glyph path.
#pragma once

#include "graphics/FontRecord.h"
#include "graphics/GlyphPath.h"

#include <memory>
#include <string>
#include <vector>

class FontTable {
public:
    FontTable() = default;
    ~FontTable();
    FontTable(const FontTable&) = delete;
    FontTable& operator=(const FontTable&) = delete;

    // The number of the font with this face (exact), size, weight and slant, made on first request.
    // Underline is not part of the key: it is drawn by the path builder from the request's own flag.
    int FindOrCreateFont(const std::wstring& face, int size, bool bold, bool italic, bool underline);

    // Per-character answers, each asked of the graphics interface once and then cached.
    ABC GetGlyphABC(int font, wchar_t ch);
    GLYPHMETRICS GetGlyphMetrics(int font, wchar_t ch);
    // The outline buffer (FontRecord::kOutlineBufferSize bytes, owned by the record).
    const std::uint8_t* GetGlyphOutlineData(int font, wchar_t ch);
    // Bytes of outline in that buffer; negative when the glyph has no usable outline.
    int GetGlyphOutlineSize(int font, wchar_t ch);

    // Fills `path` with the outline of `ch` in the path's font, baseline at the descent above the
    // cell's bottom and y upwards, plus the underline bar when the path asks for one. False when the
    // glyph has no outline (the path is empty; advance and cell height are still set).
    bool BuildGlyphPath(GlyphPath& path, wchar_t ch);

    // Appends the polygons of a native outline of `count` bytes to `path`, y moved up by `descent`;
    // records that would reach past the outline's end are dropped.
    static void AppendOutline(GlyphPath& path, const std::uint8_t* outline, std::size_t count, int descent);

    std::size_t Count() const { return records.size(); }
    const FontRecord& Record(int font) const;
    HDC DeviceContext() const { return dc; }

private:
    FontRecord& At(int font);
    void LoadOutline(FontRecord& record, wchar_t ch);

    std::vector<std::unique_ptr<FontRecord>> records;
    HDC dc = nullptr;
};
