// Fonts of the engine over the graphics interface: creation with the screen context, cached character
// queries, and the walk of native TrueType outline records into AGG path commands.
#include "graphics/FontTable.h"
#include "platform/Diagnostics.h"

#include "platform/window/Window.h"

#include <cassert>
#include <cstring>

namespace {

// 16.16 fixed point as one signed 32-bit number, so that midpoints can be taken on the raw values.
std::int32_t Raw(const FIXED& f)
{
    // Shifting the unsigned 16-bit pattern avoids shifting a negative number, and the fraction
    // then fills the low half. A value of -1 with fract 0x8000 gives 0xFFFF8000, which is -32768
    // raw, or -0.5.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(f.value)) << 16 | f.fract);
}

// Raw numbers carry 16 fraction bits, so 98304 becomes 1.5. The parameter is 64 bits wide because
// the outline walker adds two raw coordinates before halving them.
double ToDouble(std::int64_t raw)
{
    return static_cast<double>(raw) / 65536.0;
}

// Copies the point out of the byte buffer, so the outline's alignment does not matter.
POINTFX ReadPoint(const std::uint8_t* at)
{
    POINTFX p;
    std::memcpy(&p, at, sizeof p);
    return p;
}

// Restores the previously selected font of a context when a query is done.
class SelectedFont {
public:
    SelectedFont(HDC dc_, HFONT font) : dc(dc_), previous(SelectObject(dc_, font)) {}
    ~SelectedFont()
    {
        // A failed selection returned null and changed nothing, so there is nothing to put back.
        if (previous)
            SelectObject(dc, previous);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;
    bool Ok() const { return previous != nullptr; }

private:
    HDC dc;
    HGDIOBJ previous;
};

// FIXED lists its fraction before its whole part, so {0, 1} is 1.0 and outlines come back unscaled
// and unrotated.
constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

}

FontTable::~FontTable()
{
    // Each query has put the previous font back by now, so no record deletes a font that is still
    // selected in the context.
    records.clear();
    if (dc)
        ReleaseDC(nullptr, dc);
}

const FontRecord& FontTable::Record(int font) const
{
    assert(font >= 0 && static_cast<std::size_t>(font) < records.size());
    return *records[static_cast<std::size_t>(font)];
}

// Writable access for the queries, which fill the record's caches. The number must be one that
// FindOrCreateFont returned.
FontRecord& FontTable::At(int font)
{
    assert(font >= 0 && static_cast<std::size_t>(font) < records.size());
    return *records[static_cast<std::size_t>(font)];
}

int FontTable::FindOrCreateFont(const std::wstring& face, int size, bool bold, bool italic, bool underline)
{
    for (std::size_t i = 0; i < records.size(); ++i) {
        const FontRecord& r = *records[i];
        if (r.face == face && r.size == size && r.bold == bold && r.italic == italic)
            return static_cast<int>(i);
    }
    // Value initialisation zeroes the text metrics, so a font that cannot be created has height
    // and descent 0.
    auto record = std::make_unique<FontRecord>();
    record->face = face;
    record->size = size;
    record->bold = bold;
    record->italic = italic;
    record->underline = underline;
    // The screen context is fetched with the first font. Font numbers come only from this method,
    // so a query that has a valid number comes after this step.
    if (!dc)
        dc = GetDC(nullptr);
    record->font = CreateFontW(size, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, underline, FALSE, RUSSIAN_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face.c_str());
    // A failed creation still gets a record and a number. The same request then finds that record
    // instead of trying again, and the queries test the record's font handle before using it.
    if (record->font) {
        SelectedFont selected(dc, record->font);
        GetTextMetricsW(dc, &record->metrics);
    } else {
        platform::Warn(L"Cannot create the font " + face + L" " + std::to_wstring(size) + L"\n");
    }
    // The vector holds pointers, so its growth moves no record: references from At stay valid and
    // numbers, being indices, do not change.
    records.push_back(std::move(record));
    return static_cast<int>(records.size() - 1);
}

ABC FontTable::GetGlyphABC(int font, wchar_t ch)
{
    FontRecord& r = At(font);
    const auto found = r.abcCache.find(ch);
    if (found != r.abcCache.end())
        return found->second;
    ABC abc;
    if (r.font) {
        SelectedFont selected(dc, r.font);
        // When the width query fails, zeros are cached, which gives the character an advance of 0
        // without asking again.
        if (!selected.Ok() || !GetCharABCWidthsW(dc, ch, ch, &abc))
            abc = ABC();
    }
    r.abcCache.emplace(ch, abc);
    return abc;
}

// One native call fills all three outline caches, so whichever getter comes first for a character
// pays for it and the other two find their answer ready.
void FontTable::LoadOutline(FontRecord& r, wchar_t ch)
{
    GLYPHMETRICS metrics;
    std::vector<std::uint8_t> buffer(FontRecord::kOutlineBufferSize);
    int count = -1;
    if (r.font) {
        SelectedFont selected(dc, r.font);
        if (selected.Ok()) {
            const DWORD result = GetGlyphOutlineW(dc, ch, GGO_NATIVE, &metrics, FontRecord::kOutlineBufferSize,
                                                  buffer.data(), &kIdentity);
            // Zero is a valid count, as for a space: the glyph exists but draws nothing. Failure
            // becomes -1 and is cached too, so the call is not repeated.
            count = result == GDI_ERROR ? -1 : static_cast<int>(result);
        }
    }
    r.glyphMetricsCache[ch] = metrics;
    r.outlineCache[ch] = std::move(buffer);
    r.outlineSizeCache[ch] = count;
}

GLYPHMETRICS FontTable::GetGlyphMetrics(int font, wchar_t ch)
{
    FontRecord& r = At(font);
    if (!r.glyphMetricsCache.count(ch))
        LoadOutline(r, ch);
    return r.glyphMetricsCache[ch];
}

const std::uint8_t* FontTable::GetGlyphOutlineData(int font, wchar_t ch)
{
    FontRecord& r = At(font);
    if (!r.outlineCache.count(ch))
        LoadOutline(r, ch);
    // Map entries stay where they are when other characters are added, so the pointer remains good
    // for the record's lifetime.
    return r.outlineCache[ch].data();
}

int FontTable::GetGlyphOutlineSize(int font, wchar_t ch)
{
    FontRecord& r = At(font);
    if (!r.outlineSizeCache.count(ch))
        LoadOutline(r, ch);
    return r.outlineSizeCache[ch];
}

// Walks two levels: polygons, each led by a header giving its total size, and inside each one its
// line or curve records.
void FontTable::AppendOutline(GlyphPath& path, const std::uint8_t* outline, std::size_t count, int descent)
{
    const double dy = descent;
    auto emit = [&](unsigned command, std::int64_t x, std::int64_t y) {
        // Only y is shifted. With a descent of 4, a point at height 10 above the baseline lands at
        // 14 above the cell's bottom.
        path.Add(command, ToDouble(x), ToDouble(y) + dy);
    };

    const std::size_t end = count;
    std::size_t offset = 0;
    while (offset + sizeof(TTPOLYGONHEADER) <= end) {
        TTPOLYGONHEADER header;
        std::memcpy(&header, outline + offset, sizeof header);
        // A record longer than what is left of the outline would be read past its end; the rest is dropped.
        if (header.cb < sizeof header || header.cb > end - offset)
            break;
        // The header's size covers the header and all its curve records, so this is also where the
        // next polygon starts.
        const std::size_t polygonEnd = offset + header.cb;
        emit(GlyphPath::kMoveTo, Raw(header.pfxStart.x), Raw(header.pfxStart.y));
        std::size_t at = offset + sizeof header;
        while (at + 4 <= polygonEnd) {
            WORD type = 0, cpfx = 0;
            std::memcpy(&type, outline + at, sizeof type);
            std::memcpy(&cpfx, outline + at + 2, sizeof cpfx);
            // Type and point count take 4 bytes and each point 8, so 3 points make 28 bytes. A
            // record that does not fit ends this polygon, which is still closed below.
            const std::size_t recordBytes = 4 + 8 * static_cast<std::size_t>(cpfx);
            if (recordBytes > polygonEnd - at)
                break;
            const std::uint8_t* points = outline + at + 4;
            // Widened to 64 bits so that the sum of two coordinates cannot overflow when a
            // midpoint is taken.
            auto px = [&](std::size_t i) { return static_cast<std::int64_t>(Raw(ReadPoint(points + 8 * i).x)); };
            auto py = [&](std::size_t i) { return static_cast<std::int64_t>(Raw(ReadPoint(points + 8 * i).y)); };
            const std::size_t n = cpfx;
            if (type == TT_PRIM_LINE) {
                for (std::size_t i = 0; i < n; ++i)
                    emit(GlyphPath::kLineTo, px(i), py(i));
            } else if (type == TT_PRIM_QSPLINE && n >= 2) {
                // Every point but the last is a control point, and the curve end between two
                // neighbouring controls is their midpoint. Points A, B, C give control A, end
                // (A+B)/2, control B, end C: 4 vertices from 3 points.
                for (std::size_t i = 0; i + 1 < n; ++i) {
                    emit(GlyphPath::kCurve3, px(i), py(i));
                    if (i + 2 < n)
                        emit(GlyphPath::kCurve3, (px(i) + px(i + 1)) / 2, (py(i) + py(i + 1)) / 2);
                    else
                        emit(GlyphPath::kCurve3, px(n - 1), py(n - 1));
                }
            } else if (type == TT_PRIM_CSPLINE) {
                // Cubic Béziers three points each; a short tail (never written by a sound font) ends
                // as a quadratic curve or a line so that the contour still reaches its last point.
                std::size_t i = 0;
                for (; i + 3 <= n; i += 3) {
                    emit(GlyphPath::kCurve4, px(i), py(i));
                    emit(GlyphPath::kCurve4, px(i + 1), py(i + 1));
                    emit(GlyphPath::kCurve4, px(i + 2), py(i + 2));
                }
                if (n - i == 2) {
                    emit(GlyphPath::kCurve3, px(i), py(i));
                    emit(GlyphPath::kCurve3, px(i + 1), py(i + 1));
                } else if (n - i == 1) {
                    emit(GlyphPath::kLineTo, px(i), py(i));
                }
            }
            // A record of another type is stepped over by its size without adding vertices.
            at += recordBytes;
        }
        // The closing flag joins the contour back to its start, so no last line is added.
        path.Add(GlyphPath::kEndPolygon, 0.0, 0.0);
        offset = polygonEnd;
    }
}

bool FontTable::BuildGlyphPath(GlyphPath& path, wchar_t ch)
{
    path.Reset();
    const FontRecord& r = At(path.font);
    path.cellHeight = r.metrics.tmHeight;
    const int d = r.metrics.tmDescent;
    const ABC abc = GetGlyphABC(path.font, ch);
    // The side bearings may be negative: 1 + 8 - 2 gives an advance of 7. This is set before the
    // outline is examined, so callers can size a cell even when false is returned.
    path.advance = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;

    // This call loads the outline if needed; the metrics and size below then come from the same
    // cached answer.
    const std::uint8_t* outline = GetGlyphOutlineData(path.font, ch);
    const GLYPHMETRICS metrics = GetGlyphMetrics(path.font, ch);
    const int count = GetGlyphOutlineSize(path.font, ch);
    if (count < 0)
        return false;
    path.glyphOrigin = metrics.gmptGlyphOrigin;
    path.blackBoxWidth = static_cast<int>(metrics.gmBlackBoxX);
    path.blackBoxHeight = static_cast<int>(metrics.gmBlackBoxY);
    path.cellIncrement = POINT{metrics.gmCellIncX, metrics.gmCellIncY};

    // A quadratic record of n points (8n + 4 bytes) gives 2n - 2 vertices, so a curved outline needs up
    // to about a quarter of its byte count; this is only a first guess, the arrays grow as needed.
    const std::size_t guess = static_cast<std::size_t>(count) / 8;
    // An outline of 2400 bytes guesses 300 vertices, which exceeds the initial 256, so 556 are
    // reserved.
    if (guess >= path.Capacity())
        path.Reserve(guess + GlyphPath::kInitialCapacity);

    AppendOutline(path, outline, static_cast<std::size_t>(count), d);

    if (path.underline) {
        // Both divisions are whole-number ones: a descent of 15 puts the bar between 7 and 1,
        // below the baseline at 15. It spans the full advance, so the bars of adjacent cells meet.
        const double top = d / 2;
        const double bottom = d / 15;
        const double right = path.advance;
        path.Add(GlyphPath::kMoveTo, 0.0, top);
        path.Add(GlyphPath::kLineTo, right, top);
        path.Add(GlyphPath::kLineTo, right, bottom);
        path.Add(GlyphPath::kLineTo, 0.0, bottom);
        path.Add(GlyphPath::kEndPolygon, 0.0, 0.0);
    }
    path.Add(GlyphPath::kStop, 0.0, 0.0);
    return true;
}
