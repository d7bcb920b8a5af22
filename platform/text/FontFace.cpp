// Realising a logical font on FreeType: sizing by the cell height, metrics as the text layout expects them,
// and conversion of unhinted FreeType outlines into TrueType native outline records.
#include "platform/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace platform {

namespace {

// Turns a font request into a sized FreeType face and answers questions about single characters.
// Create locates and opens a file, tries the fallback family if that fails, and hands out a face
// only after SetSize has filled its metrics. CharWidths and Glyph both go through Load, which
// leaves the finished outline in the face's one glyph slot; Glyph must write it out as native
// records before another load replaces it. Glyph coordinates stay in 26.6 fixed point until they
// are rounded to pixels or widened to 16.16 for the records.
constexpr int kDefaultCellHeight = 16;
// Larger sizes are clamped so every derived quantity stays well inside 32 bits.
constexpr long kMaxPixelHeight = 16384;
// Embedded bitmaps are excluded because Load accepts outlines only; a font with bitmap strikes
// would otherwise fail at some sizes.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

std::string ErrorText(FT_Error error)
{
    // FreeType returns null here when it was built without its error texts, so the number is shown
    // instead.
    const char* text = FT_Error_String(error);
    return text ? std::string(text) : "FreeType error " + std::to_string(error);
}

std::shared_ptr<FT_LibraryRec_> Library()
{
    // Initialised once, on first use. A failure is kept as well: later calls get the same null
    // pointer and do not try again.
    static const std::shared_ptr<FT_LibraryRec_> library = [] {
        FT_Library raw = nullptr;
        if (const FT_Error error = FT_Init_FreeType(&raw)) {
            TraceFont("FreeType cannot be initialised: " + ErrorText(error));
            return std::shared_ptr<FT_LibraryRec_>();
        }
        return std::shared_ptr<FT_LibraryRec_>(raw, [](FT_Library l) { FT_Done_FreeType(l); });
    }();
    return library;
}

// Whole pixels from 26.6 values, rounding down, up and to nearest (halves upwards).
long FloorPixels(FT_Pos v)
{
    // Plain division rounds towards zero, so negative values are handled apart: -65 gives -(128 /
    // 64) = -2, while -64 gives exactly -1.
    return static_cast<long>(v >= 0 ? v / 64 : -((-v + 63) / 64));
}
long CeilPixels(FT_Pos v)
{
    // Rounding the negated value down rounds the value up: 65 gives 2.
    return -FloorPixels(-v);
}
long RoundPixels(FT_Pos v)
{
    // Adding half a pixel first sends 96 (1.5 pixels) to 2 and -96 to -1.
    return FloorPixels(v + 32);
}

FT_Fixed FixedValue(const FIXED& f)
{
    // The whole part carries the sign and the fraction is always added: value -1 with fract 0x8000
    // is -0.5.
    return static_cast<FT_Fixed>(f.value) * 65536 + f.fract;
}

bool IsIdentity(const MAT2& m)
{
    return FixedValue(m.eM11) == 65536 && FixedValue(m.eM12) == 0 && FixedValue(m.eM21) == 0 &&
           FixedValue(m.eM22) == 65536;
}

// GDI's row-vector matrix (x' = x·eM11 + y·eM21) in FreeType's column form.
FT_Matrix ToFreeType(const MAT2& m)
{
    // FT_Matrix lists xx, xy, yx, yy, and xy is the share of y in the new x, so eM21 comes second.
    return FT_Matrix{FixedValue(m.eM11), FixedValue(m.eM21), FixedValue(m.eM12), FixedValue(m.eM22)};
}

POINTFX ToPointFx(const FT_Vector& v)
{
    // 26.6 to 16.16; the split into value and fraction is that of two's complement.
    const auto split = [](FT_Pos p) {
        // 16.16 has ten more fraction bits than 26.6, hence the factor 1024. Half a pixel to the
        // left, -32, becomes -32768, which splits into value -1 and fract 0x8000.
        const std::int64_t fixed = static_cast<std::int64_t>(p) * 1024;
        return FIXED{static_cast<WORD>(fixed & 0xFFFF), static_cast<short>(fixed >> 16)};
    };
    return POINTFX{split(v.x), split(v.y)};
}

// Appends polygon records to a byte vector. For each contour the calls must run BeginPolygon, any
// number of Curve, EndPolygon, because the header's size is only known at the end.
class NativeWriter {
public:
    explicit NativeWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

    void BeginPolygon(const FT_Vector& start)
    {
        // An offset is kept and not a pointer, since the vector may move its storage as it grows.
        m_polygonStart = m_out.size();
        TTPOLYGONHEADER header;
        header.dwType = TT_POLYGON_TYPE;
        header.pfxStart = ToPointFx(start);
        Append(&header, sizeof header);
    }
    void EndPolygon()
    {
        // The size covers the header and all the curve records after it, and is written over the
        // header's cb field.
        const DWORD cb = static_cast<DWORD>(m_out.size() - m_polygonStart);
        std::memcpy(m_out.data() + m_polygonStart + offsetof(TTPOLYGONHEADER, cb), &cb, sizeof cb);
    }
    void Curve(WORD type, const std::vector<FT_Vector>& points)
    {
        // The record stores its point count in a WORD, which sets the upper limit.
        assert(!points.empty() && points.size() <= 0xFFFF);
        const WORD head[2] = {type, static_cast<WORD>(points.size())};
        Append(head, sizeof head);
        for (const FT_Vector& p : points) {
            const POINTFX fx = ToPointFx(p);
            Append(&fx, sizeof fx);
        }
    }

private:
    void Append(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        m_out.insert(m_out.end(), bytes, bytes + size);
    }

    std::vector<std::uint8_t>& m_out;
    std::size_t m_polygonStart = 0;
};

enum class PointKind { On, Conic, Cubic };

PointKind KindOf(char tag)
{
    // The macro keeps only the bits that give the point's kind; a tag may carry other flags beside
    // them.
    switch (FT_CURVE_TAG(tag)) {
    case FT_CURVE_TAG_ON:
        return PointKind::On;
    case FT_CURVE_TAG_CUBIC:
        return PointKind::Cubic;
    default:
        return PointKind::Conic;
    }
}

FT_Vector Midpoint(const FT_Vector& a, const FT_Vector& b)
{
    return FT_Vector{(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// One contour as a polygon: started at an on-curve point, runs of on-curve points become line records,
// runs of quadratic control points (with the on-curve point that ends them) spline records, cubic control
// pairs Bézier records. The closing edge is implied after a line and explicit at the end of a curve.
bool WriteContour(const FT_Vector* points, const char* tags, int n, NativeWriter& writer)
{
    int first = 0;
    while (first < n && KindOf(tags[first]) != PointKind::On)
        ++first;
    std::vector<FT_Vector> run;
    if (first == n) {
        // Only quadratic control points: the contour starts at the implied point between the last and first.
        for (int i = 0; i < n; ++i) {
            if (KindOf(tags[i]) != PointKind::Conic)
                return false;
        }
        // This point ends the spline as well as starting the polygon, so the contour closes on
        // itself.
        const FT_Vector start = Midpoint(points[n - 1], points[0]);
        writer.BeginPolygon(start);
        run.assign(points, points + n);
        run.push_back(start);
        writer.Curve(TT_PRIM_QSPLINE, run);
        writer.EndPolygon();
        return true;
    }
    // Indices are turned so that 0 is the first on-curve point: with n = 4 and first = 2, index 3
    // is point 1 of the contour.
    const auto at = [&](int i) -> const FT_Vector& { return points[(first + i) % n]; };
    const auto kind = [&](int i) { return KindOf(tags[(first + i) % n]); };
    writer.BeginPolygon(at(0));
    // Point 0 is already in the polygon header.
    int i = 1;
    while (i < n) {
        run.clear();
        switch (kind(i)) {
        case PointKind::On:
            while (i < n && kind(i) == PointKind::On)
                run.push_back(at(i++));
            writer.Curve(TT_PRIM_LINE, run);
            break;
        case PointKind::Conic:
            // Neighbouring control points stay in one record; the on-curve points midway between
            // them are implied by the spline format and not written.
            while (i < n && kind(i) == PointKind::Conic)
                run.push_back(at(i++));
            if (i < n && kind(i) == PointKind::Cubic)
                return false;
            run.push_back(at(i < n ? i : 0));   // the ending on-curve point, the start when the contour ends
            // Steps over the on-curve point just used as the end, so that it does not also open a
            // line record.
            ++i;
            writer.Curve(TT_PRIM_QSPLINE, run);
            break;
        case PointKind::Cubic:
            while (i < n && kind(i) == PointKind::Cubic) {
                // A cubic piece needs two control points in a row, followed by an on-curve point
                // or the end of the contour; anything else is malformed.
                if (i + 1 >= n || kind(i + 1) != PointKind::Cubic)
                    return false;
                if (i + 2 < n && kind(i + 2) != PointKind::On)
                    return false;
                run.push_back(at(i));
                run.push_back(at(i + 1));
                // When the contour ends after the pair, its start closes the curve. For three
                // points, on, cubic, cubic, i is 1, so at(0) is the end point and i becomes 4,
                // which ends both loops.
                run.push_back(at(i + 2 < n ? i + 2 : 0));
                i += 3;
            }
            writer.Curve(TT_PRIM_CSPLINE, run);
            break;
        }
    }
    writer.EndPolygon();
    return true;
}

bool WriteNativeOutline(const FT_Outline& outline, std::vector<std::uint8_t>& out)
{
    NativeWriter writer(out);
    int start = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        // Contours are given by the index of their last point: ends 3 and 7 mean points 0 to 3 and
        // 4 to 7.
        const int end = outline.contours[c];
        // Ends that go backwards or past the point array are refused before any point is read.
        // Contours written earlier remain in out when false is returned.
        if (end < start || end >= outline.n_points)
            return false;
        // A lone point encloses nothing and is left out.
        if (end > start && !WriteContour(outline.points + start, outline.tags + start, end - start + 1, writer))
            return false;
        start = end + 1;
    }
    return true;
}

}

void TraceFont(std::string_view message)
{
    std::cerr << "fonts: " << message << '\n';
}

std::string CharName(UINT ch)
{
    // Room enough for any 32-bit value: "U+", eight digits and the terminator take 11 characters.
    // 0x41 gives "U+0041".
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", ch);
    return text;
}

std::unique_ptr<FontFace> FontFace::Create(const FontOptions& options)
{
    std::shared_ptr<FT_LibraryRec_> library = Library();
    if (!library)
        return nullptr;
    const auto open = [&](const FontRequest& request) -> std::unique_ptr<FontFace> {
        const std::optional<FontLocation> location = LocateFont(request);
        if (!location)
            return nullptr;
        FT_Face face = nullptr;
        if (const FT_Error error = FT_New_Face(library.get(), location->file.c_str(), location->index, &face)) {
            TraceFont("cannot open " + location->file + ": " + ErrorText(error));
            return nullptr;
        }
        // From here on the object owns the face, so the early returns below close it.
        std::unique_ptr<FontFace> font(new FontFace(library, face, *location));
        if (!FT_IS_SCALABLE(face)) {
            TraceFont(location->file + " has no outlines");
            return nullptr;
        }
        if (!font->SetSize(options))
            return nullptr;
        return font;
    };
    if (std::unique_ptr<FontFace> font = open(options.request))
        return font;
    FontRequest fallback = options.request;
    fallback.face = std::wstring(kFallbackFamily, kFallbackFamily + std::strlen(kFallbackFamily));
    // A request that already named the fallback family is not tried a second time.
    if (fallback.face != options.request.face) {
        TraceFont("trying " + std::string(kFallbackFamily) + " instead of \"" + Utf8FromWide(options.request.face) +
                  "\"");
        if (std::unique_ptr<FontFace> font = open(fallback))
            return font;
    }
    return nullptr;
}

FontFace::FontFace(std::shared_ptr<FT_LibraryRec_> library, FT_FaceRec_* face, const FontLocation& location)
    : m_library(std::move(library)), m_face(face), m_family(location.family), m_location(location),
      m_embolden(location.embolden)
{
    if (FT_Select_Charmap(m_face, FT_ENCODING_UNICODE) != 0)
        TraceFont(location.file + " has no Unicode character map; using its default one");
    if (location.hasMatrix) {
        // The factors are scaled to 16.16, so 0.2 becomes 13107. FreeType applies the matrix to
        // each glyph it loads from this face, before any transform given to Load.
        FT_Matrix shear{std::lround(location.matrix[0] * 65536), std::lround(location.matrix[1] * 65536),
                        std::lround(location.matrix[2] * 65536), std::lround(location.matrix[3] * 65536)};
        FT_Set_Transform(m_face, &shear, nullptr);
    }
}

FontFace::~FontFace()
{
    // The face must be closed while its library is alive; m_library is released only after this
    // body has run.
    FT_Done_Face(m_face);
}

bool FontFace::SetSize(const FontOptions& options)
{
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_HHEA));
    const double unitsPerEm = m_face->units_per_EM > 0 ? m_face->units_per_EM : 2048;
    // The cell spans the Windows ascent and descent of the font; older fonts only have the horizontal header's.
    double ascentUnits = m_face->ascender;
    // FreeType gives the descender as a negative number below the baseline, whereas the Windows
    // descent is positive.
    double descentUnits = -m_face->descender;
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        ascentUnits = os2->usWinAscent;
        descentUnits = os2->usWinDescent;
    }
    // With no usable vertical extent the em is split 80 to 20, which also keeps the divisor
    // cellUnits above zero.
    if (ascentUnits + descentUnits <= 0) {
        ascentUnits = unitsPerEm * 0.8;
        descentUnits = unitsPerEm * 0.2;
    }
    const double cellUnits = ascentUnits + descentUnits;

    // The sign selects the meaning: a positive height is that of the whole cell, a negative one
    // that of the em, and zero takes the default cell.
    long height = options.height == 0 ? kDefaultCellHeight : options.height;
    height = std::clamp(height, -kMaxPixelHeight, kMaxPixelHeight);
    double emPixels = 0;
    long ascent = 0;
    long descent = 0;
    if (height > 0) {
        // With 1000 units per em, ascent 900 and descent 300, a cell of 24 pixels gives an em of
        // 24 * 1000 / 1200 = 20 and an ascent of 18.
        emPixels = height * unitsPerEm / cellUnits;
        ascent = std::lround(height * ascentUnits / cellUnits);
        // Taking the remainder, here 6, makes ascent and descent add up to the requested height
        // exactly, which rounding both would not ensure.
        descent = height - ascent;
    } else {
        // For the same font, -24 gives an em of 24, ascent 21.6 rounded to 22 and descent 7.2
        // rounded to 7, so the cell is 29 pixels high.
        emPixels = -height;
        ascent = std::lround(emPixels * ascentUnits / unitsPerEm);
        descent = std::lround(emPixels * descentUnits / unitsPerEm);
    }
    const FT_F26Dot6 charSize = std::max<FT_F26Dot6>(1, std::lround(emPixels * 64));
    m_emPixels = charSize / 64.0;
    // At 72 dots per inch a point is a pixel, so the size in 26.6 points is also the size in
    // pixels. The zero width means the same as the height.
    if (const FT_Error error = FT_Set_Char_Size(m_face, 0, charSize, 72, 72)) {
        TraceFont("cannot size " + m_family + " to " + std::to_string(height) + " pixels: " + ErrorText(error));
        return false;
    }
    // The scales are 16.16 factors from font units to 26.6 pixels, valid only after the size has
    // been set.
    const FT_Fixed xScale = m_face->size->metrics.x_scale;
    const FT_Fixed yScale = m_face->size->metrics.y_scale;
    const auto xPixels = [&](long units) { return RoundPixels(FT_MulFix(units, xScale)); };
    const auto yPixels = [&](long units) { return RoundPixels(FT_MulFix(units, yScale)); };

    TEXTMETRICW& tm = m_metrics;
    tm.tmAscent = ascent;
    tm.tmDescent = descent;
    tm.tmHeight = ascent + descent;
    // The part of the cell that exceeds the em, never below zero.
    tm.tmInternalLeading = std::max(0L, tm.tmHeight - yPixels(m_face->units_per_EM));
    if (hhea) {
        // The line gap is reduced by what the cell already adds to the header's own extent. Gap
        // 250, cell 1200, ascender 800 and descender -200 leave 250 - (1200 - 1000) = 50 units.
        const long lineGap = hhea->Line_Gap - (static_cast<long>(cellUnits) - (hhea->Ascender - hhea->Descender));
        tm.tmExternalLeading = std::max(0L, yPixels(lineGap));
    }
    if (os2 && os2->xAvgCharWidth > 0) {
        tm.tmAveCharWidth = xPixels(os2->xAvgCharWidth);
    } else if (const FT_UInt x = FT_Get_Char_Index(m_face, 'x'); x && FT_Load_Glyph(m_face, x, kLoadFlags) == 0) {
        // Without an average width in the font, the advance of the letter x stands in for it.
        tm.tmAveCharWidth = RoundPixels(m_face->glyph->advance.x);
    }
    tm.tmMaxCharWidth = xPixels(m_face->max_advance_width);
    tm.tmWeight = os2 ? os2->usWeightClass : ((m_face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL);
    if (m_embolden)
        tm.tmWeight = std::max<LONG>(tm.tmWeight, FW_BOLD);
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = os2 ? os2->usFirstCharIndex : 0x20;
    tm.tmLastChar = os2 ? os2->usLastCharIndex : 0xFFFF;
    // The default and break characters exist in the OS/2 table from version 2 on; reading them
    // from an older table would give no real value.
    tm.tmDefaultChar = os2 && os2->version >= 2 ? os2->usDefaultChar : 0;
    tm.tmBreakChar = os2 && os2->version >= 2 && os2->usBreakChar ? os2->usBreakChar : 0x20;
    tm.tmItalic = options.request.italic ? 255 : 0;
    tm.tmUnderlined = options.underline ? 255 : 0;
    tm.tmStruckOut = options.strikeOut ? 255 : 0;
    const char* format = FT_Get_Font_Format(m_face);
    // Despite its name, TMPF_FIXED_PITCH is set for fonts of variable pitch, as GDI defines it.
    tm.tmPitchAndFamily = static_cast<BYTE>((FT_IS_FIXED_WIDTH(m_face) ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                                            (format && std::strcmp(format, "TrueType") == 0 ? TMPF_TRUETYPE : 0));
    tm.tmCharSet = static_cast<BYTE>(options.charSet == DEFAULT_CHARSET ? ANSI_CHARSET : options.charSet);
    return true;
}

bool FontFace::Load(UINT ch, const MAT2* transform, GLYPHMETRICS& metrics)
{
    // A character the font lacks gives index 0, the missing-glyph shape, which is loaded and
    // measured like any other.
    const FT_UInt index = FT_Get_Char_Index(m_face, ch);
    if (const FT_Error error = FT_Load_Glyph(m_face, index, kLoadFlags)) {
        TraceFont("cannot load the glyph of " + CharName(ch) + " in " + m_family + ": " + ErrorText(error));
        return false;
    }
    FT_GlyphSlot slot = m_face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        TraceFont("the glyph of " + CharName(ch) + " in " + m_family + " is not an outline");
        return false;
    }
    if (m_embolden)
        FT_GlyphSlot_Embolden(slot);
    // Copied after emboldening, which can widen the advance, and transformed as a copy so that the
    // slot keeps its own value.
    FT_Vector advance = slot->advance;
    if (transform && !IsIdentity(*transform)) {
        FT_Matrix matrix = ToFreeType(*transform);
        // Changes the outline in the slot itself, which is where Glyph reads it from.
        FT_Outline_Transform(&slot->outline, &matrix);
        FT_Vector_Transform(&advance, &matrix);
    }
    // An empty glyph still has a one-pixel black box at its origin, as GDI reports it.
    long left = 0, right = 1, top = 0, bottom = -1;
    if (slot->outline.n_points > 0) {
        FT_BBox box;
        FT_Outline_Get_BBox(&slot->outline, &box);
        // Edges are rounded outwards so the box covers the whole shape: xMin -10 and xMax 330 give
        // -1 and 6, a width of 7. The max and min below keep at least one pixel each way.
        left = FloorPixels(box.xMin);
        right = std::max(left + 1, CeilPixels(box.xMax));
        top = CeilPixels(box.yMax);
        bottom = std::min(top - 1, FloorPixels(box.yMin));
    }
    metrics.gmBlackBoxX = static_cast<UINT>(right - left);
    metrics.gmBlackBoxY = static_cast<UINT>(top - bottom);
    // The origin is the box's top left corner with y pointing up, so top is positive above the
    // baseline.
    metrics.gmptGlyphOrigin = POINT{static_cast<LONG>(left), static_cast<LONG>(top)};
    metrics.gmCellIncX = static_cast<short>(RoundPixels(advance.x));
    metrics.gmCellIncY = static_cast<short>(RoundPixels(advance.y));
    return true;
}

std::optional<ABC> FontFace::CharWidths(UINT ch)
{
    GLYPHMETRICS metrics;
    if (!Load(ch, nullptr, metrics))
        return std::nullopt;
    ABC abc;
    abc.abcA = metrics.gmptGlyphOrigin.x;
    abc.abcB = metrics.gmBlackBoxX;
    // A, B and C add up to the advance: with A 1, B 7 and advance 9, C is 1. It turns negative
    // when the shape reaches past the advance, hence the cast of the unsigned B.
    abc.abcC = metrics.gmCellIncX - abc.abcA - static_cast<int>(abc.abcB);
    return abc;
}

bool FontFace::Glyph(UINT ch, const MAT2& transform, GLYPHMETRICS& metrics, std::vector<std::uint8_t>* outline)
{
    if (!Load(ch, &transform, metrics))
        return false;
    // Records are appended to the vector, and a null outline asks for the metrics alone.
    if (outline && !WriteNativeOutline(m_face->glyph->outline, *outline)) {
        TraceFont("the outline of " + CharName(ch) + " in " + m_family + " is malformed");
        return false;
    }
    return true;
}

}
