// The font queries of the graphics layer: metrics, character widths and native outlines of the faces the
// system maps "Arial" and unknown names to, checked against the font files' own units.
#include "platform/text/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Capacity in bytes that Glyph offers for one outline. A glyph that needs more would come back as
// GDI_ERROR, since the query does not fill a buffer that is too small.
constexpr DWORD kBufferSize = 16352;
// FIXED stores the fraction before the whole part, so {0, 1} reads as 1.0 and {0, 0} as zero. The
// four entries are the matrix rows in order, here the unit matrix.
constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// Liberation Sans, the face "Arial" maps to: units per em and Windows ascent and descent.
constexpr double kUnitsPerEm = 2048;
constexpr double kWinAscent = 1854;
constexpr double kWinDescent = 434;
// Pixels per font unit at a 16-pixel cell.
constexpr double kScale16 = 16 / (kWinAscent + kWinDescent);

// Turns 16.16 fixed point into a double. The whole part is signed and the fraction is an unsigned
// amount added to it, so -0.25 arrives as value -1 with fract 49152, and -1 + 0.75 gives it back.
double ToDouble(const FIXED& f)
{
    return f.value + f.fract / 65536.0;
}

// One outline point in pixels, with y growing upwards from the baseline. Points with onCurve false
// are spline control points that the contour need not touch.
struct Point {
    double x = 0;
    double y = 0;
    bool onCurve = true;
};

// One curve record, with type holding a TT_PRIM_ constant. The curve begins at the point where the
// previous record ended, or at the polygon's start, and that point is not repeated here.
struct Record {
    WORD type = 0;
    std::vector<Point> points;
};

// One closed contour. The start point comes from the polygon header, so the records hold just the
// points after it.
struct Polygon {
    Point start;
    std::vector<Record> records;
};

// Walks a native outline, failing the test on any inconsistency of sizes or types.
std::vector<Polygon> ParseOutline(const std::uint8_t* data, DWORD size)
{
    std::vector<Polygon> polygons;
    DWORD offset = 0;
    while (offset < size) {
        TTPOLYGONHEADER header;
        // The loop condition keeps offset below size, so this unsigned subtraction cannot wrap.
        // The same form is used below for the curve records.
        if (size - offset < sizeof header) {
            ADD_FAILURE() << "truncated polygon header at " << offset;
            return {};
        }
        // Copying into a local struct avoids reading the byte buffer through a pointer of another
        // type or alignment.
        std::memcpy(&header, data + offset, sizeof header);
        EXPECT_EQ(header.dwType, TT_POLYGON_TYPE);
        // cb counts the header together with its records. The lower bound guarantees that offset
        // moves forward, so a zero size cannot loop forever, and the upper bound keeps every later
        // read inside the outline.
        if (header.cb < sizeof header || header.cb > size - offset) {
            ADD_FAILURE() << "polygon size " << header.cb << " at " << offset << " exceeds the outline";
            return {};
        }
        Polygon polygon;
        polygon.start = {ToDouble(header.pfxStart.x), ToDouble(header.pfxStart.y)};
        const DWORD end = offset + header.cb;
        DWORD at = offset + sizeof header;
        while (at < end) {
            WORD head[2];
            if (end - at < sizeof head) {
                ADD_FAILURE() << "truncated curve record at " << at;
                return {};
            }
            std::memcpy(head, data + at, sizeof head);
            // A record is two WORDs, type and point count, followed by 8 bytes per POINTFX: 3
            // points take 4 + 24 = 28 bytes. Widening the count to DWORD leaves room for the
            // largest value a WORD can hold.
            const DWORD recordSize = 4 + 8 * DWORD{head[1]};
            if (head[1] == 0 || recordSize > end - at) {
                ADD_FAILURE() << "curve record of " << head[1] << " points at " << at << " overruns its polygon";
                return {};
            }
            Record record{head[0], {}};
            // An unknown type is reported without stopping the walk, because the record's length
            // depends on its count and not on its type.
            EXPECT_TRUE(head[0] == TT_PRIM_LINE || head[0] == TT_PRIM_QSPLINE || head[0] == TT_PRIM_CSPLINE)
                << "record type " << head[0];
            // A quadratic spline needs at least one control point and an end point.
            if (head[0] == TT_PRIM_QSPLINE) {
                EXPECT_GE(head[1], 2);
            }
            // Cubic records are made of triples, two control points and then an end point, so the
            // count must divide by three.
            if (head[0] == TT_PRIM_CSPLINE) {
                EXPECT_EQ(head[1] % 3, 0);
            }
            for (WORD i = 0; i < head[1]; ++i) {
                POINTFX p;
                std::memcpy(&p, data + at + 4 + 8 * i, sizeof p);
                const bool last = i + 1 == head[1];
                // Points of a line are all on the curve. In a quadratic record just the last one
                // is, the others being controls whose midpoints are implied and not stored. In a
                // cubic record every third one is, so with 6 points indices 2 and 5 are on the
                // curve.
                const bool onCurve = head[0] == TT_PRIM_LINE || (head[0] == TT_PRIM_QSPLINE ? last : i % 3 == 2);
                record.points.push_back({ToDouble(p.x), ToDouble(p.y), onCurve});
            }
            polygon.records.push_back(record);
            at += recordSize;
        }
        polygons.push_back(polygon);
        offset = end;
    }
    EXPECT_EQ(offset, size) << "polygon sizes do not add up to the outline's";
    return polygons;
}

// The points of a polygon in the order of the font's contour: start, then every record point, without the
// explicit return to the start that ends a curve.
std::vector<Point> ContourPoints(const Polygon& polygon)
{
    std::vector<Point> points{polygon.start};
    for (const Record& r : polygon.records)
        points.insert(points.end(), r.points.begin(), r.points.end());
    const Point& last = points.back();
    // Exact comparison works because a repeated start point carries the same fixed-point numbers
    // through the same conversion. The size check keeps a polygon that consists of its start alone
    // from becoming empty.
    if (points.size() > 1 && last.x == polygon.start.x && last.y == polygon.start.y)
        points.pop_back();
    return points;
}

// An expected point in the font file's own units, before scaling to pixels.
struct FontPoint {
    double x;
    double y;
    bool onCurve;
};

// Compares point by point, so the contour's starting point and direction must match as well as its
// shape. The function returns void because ASSERT_EQ needs that, and a failed assertion leaves
// this helper but not the calling test.
void ExpectScaledPoints(const std::vector<Point>& actual, const std::vector<FontPoint>& units, double scale)
{
    ASSERT_EQ(actual.size(), units.size());
    // FreeType keeps 1/64 pixel; the size itself is rounded to 1/64 of the em.
    constexpr double kTolerance = 1.0 / 64;
    for (std::size_t i = 0; i < units.size(); ++i) {
        EXPECT_NEAR(actual[i].x, units[i].x * scale, kTolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, units[i].y * scale, kTolerance) << "point " << i;
        EXPECT_EQ(actual[i].onCurve, units[i].onCurve) << "point " << i;
    }
}

// The black box is the outline's extent in whole pixels (for glyphs whose extremes are on-curve points).
void ExpectBlackBox(const GLYPHMETRICS& metrics, const std::vector<Polygon>& polygons)
{
    // The extremes start far outside any glyph, so the first on-curve point replaces all four.
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
    for (const Polygon& polygon : polygons) {
        for (const Point& p : ContourPoints(polygon)) {
            // Control points may lie outside the curve they shape, and counting them could make
            // the box too large.
            if (!p.onCurve)
                continue;
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            bottom = std::min(bottom, p.y);
            top = std::max(top, p.y);
        }
    }
    // The origin is the upper left corner of the box, hence floor for x and ceil for y.
    EXPECT_EQ(metrics.gmptGlyphOrigin.x, static_cast<LONG>(std::floor(left)));
    EXPECT_EQ(metrics.gmptGlyphOrigin.y, static_cast<LONG>(std::ceil(top)));
    // Both edges are rounded outwards before subtracting. For "l" at 16 pixels x runs from 0.97 to
    // 2.22, giving 3 - 0 = 3 columns, and y from 0 to 10.38, giving 11 rows.
    EXPECT_EQ(metrics.gmBlackBoxX, static_cast<UINT>(std::ceil(right) - std::floor(left)));
    EXPECT_EQ(metrics.gmBlackBoxY, static_cast<UINT>(std::ceil(top) - std::floor(bottom)));
}

// Result of one outline query. When size is GDI_ERROR the query failed and neither metrics nor
// bytes may be used; a size of 0 is a success with nothing to draw.
struct Outline {
    DWORD size = GDI_ERROR;
    GLYPHMETRICS metrics;
    std::vector<std::uint8_t> bytes;
};

// Gives each test its own device context and the helpers that query it. A test creates fonts
// through Font and passes them to Metrics, Widths or Glyph, which select the font just for the
// length of the query by way of With. The fonts belong to the fixture and are deleted at the end,
// so tests must leave none of them selected and must not delete them.
class GdiFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dc = GetDC(nullptr);
        ASSERT_NE(m_dc, nullptr);
    }
    void TearDown() override
    {
        // Deletion succeeds only for a font that is not selected, so this also checks that the
        // tests restored the context. It has to come before the context is released.
        for (HFONT font : m_fonts)
            EXPECT_TRUE(DeleteObject(font));
        EXPECT_EQ(ReleaseDC(nullptr, m_dc), 1);
    }

    // A positive height asks for the whole cell, ascent plus descent, and a negative one for the
    // em. The zero width leaves the face's own proportions. The handle is recorded for deletion in
    // TearDown, so callers may pass the result straight to a query.
    HFONT Font(const wchar_t* face, int height = 16, int weight = FW_NORMAL, bool italic = false)
    {
        HFONT font = CreateFontW(height, 0, 0, 0, weight, italic, FALSE, FALSE, RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face);
        EXPECT_NE(font, nullptr) << "no font for a request the system can always answer";
        if (font)
            m_fonts.push_back(font);
        return font;
    }

    // Runs a query with `font` selected, restoring the previous font afterwards.
    template <typename F>
    auto With(HFONT font, F query)
    {
        // The query runs between the two selections and its result is kept until the old font is
        // back. It must therefore return a value, which is why lambdas that merely check things
        // end with return 0.
        HGDIOBJ previous = SelectObject(m_dc, font);
        EXPECT_NE(previous, nullptr);
        auto result = query();
        // Selecting returns the object it replaces, so this proves the query left the same font
        // selected.
        EXPECT_EQ(SelectObject(m_dc, previous), font);
        return result;
    }

    TEXTMETRICW Metrics(HFONT font)
    {
        return With(font, [&] {
            TEXTMETRICW tm;
            EXPECT_TRUE(GetTextMetricsW(m_dc, &tm));
            return tm;
        });
    }

    // First and last character are the same, so exactly one ABC is written.
    ABC Widths(HFONT font, wchar_t ch)
    {
        return With(font, [&] {
            ABC abc;
            EXPECT_TRUE(GetCharABCWidthsW(m_dc, ch, ch, &abc));
            return abc;
        });
    }

    // Fetches the native outline in a single call, with a buffer large enough for the glyphs
    // tested here, and trims the bytes to the length reported. The matrix is applied by the query
    // itself.
    Outline Glyph(HFONT font, wchar_t ch, const MAT2& matrix = kIdentity)
    {
        return With(font, [&] {
            Outline outline;
            outline.bytes.resize(kBufferSize);
            outline.size =
                GetGlyphOutlineW(m_dc, ch, GGO_NATIVE, &outline.metrics, kBufferSize, outline.bytes.data(), &matrix);
            // GDI_ERROR is the largest DWORD, so using it as a length would ask for about 4 GB.
            if (outline.size != GDI_ERROR)
                outline.bytes.resize(outline.size);
            return outline;
        });
    }

    HDC m_dc = nullptr;
    // Handles created by Font and owned by the fixture.
    std::vector<HFONT> m_fonts;
};

TEST_F(GdiFontTest, CellHeightSplitsIntoWindowsAscentAndDescent)
{
    // At a cell of 16 the ascent is 16 * 1854 / 2288 = 12.97, so 13, which leaves 3 for the
    // descent. The em is 16 * 2048 / 2288 = 14.32, so 14, and the internal leading is 16 - 14 = 2.
    for (int cell : {12, 16, 20, 24, 32, 48}) {
        SCOPED_TRACE("cell " + std::to_string(cell));
        const TEXTMETRICW tm = Metrics(Font(L"Arial", cell));
        EXPECT_EQ(tm.tmHeight, cell);
        EXPECT_EQ(tm.tmAscent, std::lround(cell * kWinAscent / (kWinAscent + kWinDescent)));
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, cell);
        const double em = cell * kUnitsPerEm / (kWinAscent + kWinDescent);
        EXPECT_EQ(tm.tmInternalLeading, cell - std::lround(em));
    }
    const TEXTMETRICW tm = Metrics(Font(L"Arial"));
    EXPECT_EQ(tm.tmAscent, 13);
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmInternalLeading, 2);
    EXPECT_EQ(tm.tmExternalLeading, 0);
    EXPECT_EQ(tm.tmAveCharWidth, std::lround(1208 * kScale16));   // the face's average width, 1208 units
    EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, FW_NORMAL);
    EXPECT_EQ(tm.tmItalic, 0);
    EXPECT_EQ(tm.tmCharSet, RUSSIAN_CHARSET);
    EXPECT_EQ(tm.tmBreakChar, L' ');
    // Despite its name, TMPF_FIXED_PITCH is set for fonts of variable pitch, so it is expected for
    // Arial.
    EXPECT_EQ(tm.tmPitchAndFamily, TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE);

    // A negative height is the em height; the cell then follows from the font.
    const TEXTMETRICW em = Metrics(Font(L"Arial", -16));
    // Here 16 is the em, so the ascent is 14.48 and the descent 3.39 pixels. They round to 14 and
    // 3, the cell becomes 17 and the leading 1.
    EXPECT_EQ(em.tmAscent, std::lround(16 * kWinAscent / kUnitsPerEm));
    EXPECT_EQ(em.tmDescent, std::lround(16 * kWinDescent / kUnitsPerEm));
    EXPECT_EQ(em.tmHeight, em.tmAscent + em.tmDescent);
    EXPECT_EQ(em.tmInternalLeading, em.tmHeight - 16);
}

TEST_F(GdiFontTest, WidthsAddUpToTheAdvanceOfTheOutline)
{
    HFONT font = Font(L"Arial");
    // Advance widths in font units, as the face stores them.
    const struct {
        wchar_t ch;
        int advanceUnits;
    } cases[] = {{L'l', 455}, {L'I', 569}, {L'o', 1139}, {L' ', 569}, {L'О', 1593}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ch));
        const ABC abc = Widths(font, c.ch);
        const Outline outline = Glyph(font, c.ch);
        ASSERT_NE(outline.size, GDI_ERROR);
        // abcB is unsigned while abcA and abcC may be negative, so it is cast to keep the sum
        // signed. For "l" the sum must be 455 * 16 / 2288 = 3.18, rounded to 3.
        const int advance = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
        EXPECT_EQ(advance, std::lround(c.advanceUnits * kScale16));
        EXPECT_EQ(advance, outline.metrics.gmCellIncX);
        EXPECT_EQ(outline.metrics.gmCellIncY, 0);
        EXPECT_EQ(abc.abcA, outline.metrics.gmptGlyphOrigin.x);
        // The two queries describe the same box, A being its left edge and B its width. This holds
        // for the space too, whose box is one pixel wide.
        EXPECT_EQ(abc.abcB, outline.metrics.gmBlackBoxX);
    }
    // Letters of both alphabets: black boxes inside a plausible band around the advance.
    for (wchar_t ch : std::wstring(L"AWgjДЖжщЯя")) {
        SCOPED_TRACE(std::to_string(ch));
        const ABC abc = Widths(font, ch);
        const int advance = abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
        // The limits are deliberately loose. A and C may be slightly negative because a letter can
        // reach beyond its advance on either side, and then B exceeds the advance.
        EXPECT_GE(advance, 3);
        EXPECT_LE(advance, 16);
        EXPECT_GE(abc.abcB, 2u);
        EXPECT_LE(static_cast<int>(abc.abcB), advance + 2);
        EXPECT_GE(abc.abcA, -2);
        EXPECT_GE(abc.abcC, -2);
    }
    // A range fills one entry per character, equal to single queries.
    std::vector<ABC> range(26);
    ASSERT_TRUE(With(font, [&] { return GetCharABCWidthsW(m_dc, L'a', L'z', range.data()); }));
    for (int i = 0; i < 26; ++i) {
        const ABC single = Widths(font, static_cast<wchar_t>(L'a' + i));
        EXPECT_EQ(range[i].abcA, single.abcA);
        EXPECT_EQ(range[i].abcB, single.abcB);
        EXPECT_EQ(range[i].abcC, single.abcC);
    }
    // A range whose first character lies after its last is refused.
    EXPECT_FALSE(With(font, [&] { return GetCharABCWidthsW(m_dc, L'z', L'a', range.data()); }));
}

TEST_F(GdiFontTest, StraightGlyphIsOnePolygonOfLines)
{
    const Outline outline = Glyph(Font(L"Arial"), L'l');
    ASSERT_NE(outline.size, GDI_ERROR);
    // The header is 16 bytes and holds the first corner, so the other three corners make one
    // record of 4 + 24 bytes, 44 in total.
    EXPECT_EQ(outline.size, sizeof(TTPOLYGONHEADER) + 4 + 3 * sizeof(POINTFX));
    const std::vector<Polygon> polygons = ParseOutline(outline.bytes.data(), outline.size);
    ASSERT_EQ(polygons.size(), 1u);
    ASSERT_EQ(polygons[0].records.size(), 1u);
    EXPECT_EQ(polygons[0].records[0].type, TT_PRIM_LINE);
    // The stem of "l" in the face's units; the edge back to the start is implied.
    ExpectScaledPoints(ContourPoints(polygons[0]),
                       {{138, 0, true}, {138, 1484, true}, {318, 1484, true}, {318, 0, true}}, kScale16);
    ExpectBlackBox(outline.metrics, polygons);
    EXPECT_EQ(outline.metrics.gmptGlyphOrigin.x, 0);
    EXPECT_EQ(outline.metrics.gmptGlyphOrigin.y, 11);
    EXPECT_EQ(outline.metrics.gmBlackBoxX, 3u);
    EXPECT_EQ(outline.metrics.gmBlackBoxY, 11u);
}

TEST_F(GdiFontTest, CurvedGlyphsKeepTheFontsControlPoints)
{
    HFONT font = Font(L"Arial");
    const Outline o = Glyph(font, L'o');
    ASSERT_NE(o.size, GDI_ERROR);
    const std::vector<Polygon> polygons = ParseOutline(o.bytes.data(), o.size);
    ASSERT_EQ(polygons.size(), 2u);   // the bowl and its counter
    // The outer contour of "o" in the face's units; off-curve points share implied midpoints.
    ExpectScaledPoints(ContourPoints(polygons[0]),
                       {{1053, 542, true},
                        {1053, 258, false},
                        {803, -20, false},
                        {565, -20, true},
                        {452, -20, false},
                        {274, 48, false},
                        {151, 188, false},
                        {86, 399, false},
                        {86, 542, true},
                        {86, 1102, false},
                        {571, 1102, true},
                        {697, 1102, false},
                        {880, 1032, false},
                        {997, 892, false},
                        {1053, 682, false}},
                       kScale16);
    ExpectBlackBox(o.metrics, polygons);
    // It ends on control points, so its last spline returns to the start explicitly.
    const Record& closing = polygons[0].records.back();
    // The explicit return is present in the record but ContourPoints drops it, which is why the
    // list above ends with a control point.
    EXPECT_EQ(closing.type, TT_PRIM_QSPLINE);
    EXPECT_EQ(closing.points.back().x, polygons[0].start.x);
    EXPECT_EQ(closing.points.back().y, polygons[0].start.y);

    const Outline cyrillic = Glyph(font, L'О');
    ASSERT_NE(cyrillic.size, GDI_ERROR);
    const std::vector<Polygon> bowl = ParseOutline(cyrillic.bytes.data(), cyrillic.size);
    ASSERT_EQ(bowl.size(), 2u);
    // Counts the points of both contours after the closing point, where there is one, has been
    // removed.
    EXPECT_EQ(ContourPoints(bowl[0]).size() + ContourPoints(bowl[1]).size(), 40u);
    for (const Polygon& p : bowl) {
        // The face's curves are quadratic, so a cubic record would mean they had been converted.
        for (const Record& r : p.records)
            EXPECT_NE(r.type, TT_PRIM_CSPLINE);
    }
}

TEST_F(GdiFontTest, ContoursStartAtAnOnCurvePoint)
{
    // DejaVu Serif Italic draws the dots of "!" and ":" with contours that begin on, or consist only of,
    // control points.
    constexpr double scale = 16 / (1901.0 + 483.0);
    HFONT font = Font(L"DejaVu Serif", 16, FW_NORMAL, true);
    const Outline colon = Glyph(font, L':');
    ASSERT_NE(colon.size, GDI_ERROR);
    const std::vector<Polygon> dots = ParseOutline(colon.bytes.data(), colon.size);
    ASSERT_EQ(dots.size(), 2u);
    // Without on-curve points the polygon starts midway between the last and the first control point.
    ASSERT_EQ(dots[0].records.size(), 1u);
    // The start lies between the last control (200, -29) and the first (139, 48): x is (200 + 139)
    // / 2 = 169.5 and y is (-29 + 48) / 2 = 9.5. One spline then runs through all eight controls
    // and back.
    EXPECT_EQ(dots[0].records[0].type, TT_PRIM_QSPLINE);
    ExpectScaledPoints(ContourPoints(dots[0]),
                       {{169.5, 9.5, true},
                        {139, 48, false},
                        {161, 160, false},
                        {253, 238, false},
                        {365, 238, false},
                        {427, 160, false},
                        {405, 48, false},
                        {314, -29, false},
                        {200, -29, false}},
                       scale);

    // Unlike the colon, this dot has on-curve points, so no midpoint is made up for its start. The
    // controls skipped at the beginning turn up at the end of the list, just before the contour
    // closes.
    const Outline exclamation = Glyph(font, L'!');
    ASSERT_NE(exclamation.size, GDI_ERROR);
    const std::vector<Polygon> parts = ParseOutline(exclamation.bytes.data(), exclamation.size);
    ASSERT_EQ(parts.size(), 2u);
    // The dot's contour begins with three control points: the polygon starts at the first on-curve point.
    ExpectScaledPoints(ContourPoints(parts[0]),
                       {{316, 238, true},
                        {371, 238, false},
                        {434, 160, false},
                        {423, 104, true},
                        {412, 49, false},
                        {319, -29, false},
                        {264, -29, true},
                        {207, -29, false},
                        {146, 48, false},
                        {168, 160, false},
                        {259, 238, false}},
                       scale);
    // The body of the mark has straight edges, so its six corners are all on the curve.
    ExpectScaledPoints(
        ContourPoints(parts[1]),
        {{431, 1493, true}, {689, 1493, true}, {461, 672, true}, {412, 420, true}, {289, 420, true}, {338, 672, true}},
        scale);
}

TEST_F(GdiFontTest, SizeQueryAgreesWithTheFill)
{
    HFONT font = Font(L"Arial");
    for (wchar_t ch : std::wstring(L"loAgОЖж@")) {
        SCOPED_TRACE(std::to_string(ch));
        const Outline filled = Glyph(font, ch);
        ASSERT_NE(filled.size, GDI_ERROR);
        // The characters must have outlines: with a size of 0 the needed - 1 below would wrap
        // round to a huge buffer size.
        ASSERT_GT(filled.size, 0u);
        With(font, [&] {
            GLYPHMETRICS metrics;
            // With no buffer the call returns the number of bytes needed and still fills the
            // metrics.
            const DWORD needed = GetGlyphOutlineW(m_dc, ch, GGO_NATIVE, &metrics, 0, nullptr, &kIdentity);
            EXPECT_EQ(needed, filled.size);
            // The struct is made of integers with no padding between them, so a byte comparison is
            // exact.
            EXPECT_EQ(std::memcmp(&metrics, &filled.metrics, sizeof metrics), 0);
            std::vector<std::uint8_t> exact(needed);
            EXPECT_EQ(GetGlyphOutlineW(m_dc, ch, GGO_NATIVE, &metrics, needed, exact.data(), &kIdentity), needed);
            EXPECT_EQ(exact, filled.bytes);
            // One byte too few must be an error and not a shortened outline.
            EXPECT_EQ(GetGlyphOutlineW(m_dc, ch, GGO_NATIVE, &metrics, needed - 1, exact.data(), &kIdentity),
                      GDI_ERROR);
            return 0;
        });
    }
}

TEST_F(GdiFontTest, SpaceHasAnEmptyOutlineAndAnAdvance)
{
    HFONT font = Font(L"Arial");
    const Outline space = Glyph(font, L' ');
    // Zero means success without contours, which callers must tell apart from GDI_ERROR.
    EXPECT_EQ(space.size, 0u);
    // The box is reported as one pixel by one pixel although nothing is drawn. The advance still
    // comes from the face: 569 units are 3.98 pixels, so 4.
    EXPECT_EQ(space.metrics.gmBlackBoxX, 1u);
    EXPECT_EQ(space.metrics.gmBlackBoxY, 1u);
    EXPECT_EQ(space.metrics.gmCellIncX, std::lround(569 * kScale16));
    With(font, [&] {
        GLYPHMETRICS metrics;
        EXPECT_EQ(GetGlyphOutlineW(m_dc, L' ', GGO_NATIVE, &metrics, 0, nullptr, &kIdentity), 0u);
        return 0;
    });
}

TEST_F(GdiFontTest, UnknownFaceFallsBackToDejaVuSans)
{
    HFONT unknown = Font(L"No Such Face Anywhere");
    HFONT dejaVu = Font(L"DejaVu Sans");
    HFONT arial = Font(L"Arial");
    const TEXTMETRICW a = Metrics(unknown);
    const TEXTMETRICW b = Metrics(dejaVu);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // Equal outline bytes show that both names led to the same face. The comparison with Arial
    // that follows shows that the letter does differ between faces.
    EXPECT_EQ(Glyph(unknown, L'a').bytes, Glyph(dejaVu, L'a').bytes);
    EXPECT_NE(Glyph(unknown, L'a').bytes, Glyph(arial, L'a').bytes);
    // An empty name is the system's default face, still a usable font.
    EXPECT_GT(Metrics(Font(L"")).tmHeight, 0);
}

TEST_F(GdiFontTest, WeightAndSlantSelectTheMatchingFaces)
{
    // Returns the contour of "l", or an empty list when there is none. A fatal assertion cannot be
    // used in a lambda that returns a value, so callers check the size before indexing.
    const auto stem = [&](HFONT font) {
        const Outline l = Glyph(font, L'l');
        const std::vector<Polygon> polygons = ParseOutline(l.bytes.data(), l.size);
        EXPECT_EQ(polygons.size(), 1u);
        return polygons.empty() ? std::vector<Point>{} : ContourPoints(polygons[0]);
    };
    HFONT bold = Font(L"Arial", 16, FW_BOLD);
    EXPECT_EQ(Metrics(bold).tmWeight, FW_BOLD);
    // Liberation Sans Bold's "l" is 281 units wide against the regular 180.
    const std::vector<Point> boldStem = stem(bold);
    ASSERT_EQ(boldStem.size(), 4u);
    // Points 0 and 2 are opposite corners of the stem, lower left and upper right, so their x
    // values differ by its width: 281 units, or 1.97 pixels. Both corners may be off by 1/64,
    // hence the doubled tolerance.
    EXPECT_NEAR(boldStem[2].x - boldStem[0].x, 281 * kScale16, 2.0 / 64);

    HFONT italic = Font(L"Arial", 16, FW_NORMAL, true);
    EXPECT_EQ(Metrics(italic).tmItalic, 255);
    // The italic stem leans right: its top lies right of its bottom.
    const std::vector<Point> slanted = stem(italic);
    ASSERT_FALSE(slanted.empty());
    // Finds the lowest and the highest point without relying on the order of the contour. On equal
    // heights the first point met is kept.
    double bottomX = 0, topX = 0, bottomY = 1e9, topY = -1e9;
    for (const Point& p : slanted) {
        if (p.y < bottomY) {
            bottomY = p.y;
            bottomX = p.x;
        }
        if (p.y > topY) {
            topY = p.y;
            topX = p.x;
        }
    }
    EXPECT_GT(topX - bottomX, 1.0);
}

TEST_F(GdiFontTest, TransformIsAppliedToTheOutline)
{
    HFONT font = Font(L"Arial");
    const MAT2 doubled{{0, 2}, {0, 0}, {0, 0}, {0, 2}};
    // A horizontal scale of -1 flips the glyph about the vertical axis and leaves y alone.
    const MAT2 mirrored{{0, -1}, {0, 0}, {0, 0}, {0, 1}};
    const Outline plain = Glyph(font, L'o');
    const Outline twice = Glyph(font, L'o', doubled);
    const Outline flipped = Glyph(font, L'o', mirrored);
    ASSERT_NE(twice.size, GDI_ERROR);
    // The transform moves points but neither adds nor removes any, so the byte count stays the
    // same.
    ASSERT_EQ(twice.size, plain.size);
    ASSERT_EQ(flipped.size, plain.size);
    const std::vector<Polygon> a = ParseOutline(plain.bytes.data(), plain.size);
    const std::vector<Polygon> b = ParseOutline(twice.bytes.data(), twice.size);
    const std::vector<Polygon> c = ParseOutline(flipped.bytes.data(), flipped.size);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), c.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::vector<Point> pa = ContourPoints(a[i]);
        const std::vector<Point> pb = ContourPoints(b[i]);
        const std::vector<Point> pc = ContourPoints(c[i]);
        ASSERT_EQ(pa.size(), pb.size());
        ASSERT_EQ(pa.size(), pc.size());
        for (std::size_t j = 0; j < pa.size(); ++j) {
            // There is no 1/64 tolerance here: the matrix has to act on coordinates that are
            // already rounded, for which doubling and negation are exact.
            EXPECT_DOUBLE_EQ(pb[j].x, 2 * pa[j].x);
            EXPECT_DOUBLE_EQ(pb[j].y, 2 * pa[j].y);
            EXPECT_DOUBLE_EQ(pc[j].x, -pa[j].x);
            EXPECT_DOUBLE_EQ(pc[j].y, pa[j].y);
        }
    }
    // The advance is rounded to whole pixels, so doubling before rounding may differ by one from
    // doubling after it: 8.4 gives 17 one way and 16 the other.
    EXPECT_NEAR(twice.metrics.gmCellIncX, 2 * plain.metrics.gmCellIncX, 1);
    // The box must be measured on the transformed points. Mirroring, for instance, puts the glyph
    // to the left of the origin.
    ExpectBlackBox(twice.metrics, b);
    ExpectBlackBox(flipped.metrics, c);
    EXPECT_NEAR(flipped.metrics.gmCellIncX, -plain.metrics.gmCellIncX, 1);
}

TEST_F(GdiFontTest, CubicFaceGivesBezierRecords)
{
    // Nimbus Sans is a CFF face: its curves are cubic.
    const Outline o = Glyph(Font(L"Nimbus Sans"), L'o');
    ASSERT_NE(o.size, GDI_ERROR);
    const std::vector<Polygon> polygons = ParseOutline(o.bytes.data(), o.size);
    ASSERT_EQ(polygons.size(), 2u);
    int cubic = 0;
    for (const Polygon& p : polygons) {
        for (const Record& r : p.records) {
            EXPECT_NE(r.type, TT_PRIM_QSPLINE);
            // The comparison adds 1 for each cubic record. Lines may appear beside them, but a
            // glyph like "o" needs at least one curve.
            cubic += r.type == TT_PRIM_CSPLINE;
        }
    }
    EXPECT_GT(cubic, 0);
}

TEST_F(GdiFontTest, InvalidRequestsFail)
{
    HFONT font = Font(L"Arial");
    // Selects by hand instead of through With, because the deletion below has to be tried while
    // the font is in use.
    HGDIOBJ stock = SelectObject(m_dc, font);
    ASSERT_NE(stock, nullptr);
    // The refused deletion must leave the handle valid, since it is selected out again below and
    // TearDown deletes it.
    EXPECT_FALSE(DeleteObject(font)) << "a selected font must survive";
    GLYPHMETRICS metrics;
    // Each of these calls has one thing wrong, in turn the format, the missing matrix and the
    // missing metrics, so every check is exercised separately.
    EXPECT_EQ(GetGlyphOutlineW(m_dc, L'a', 1 /* bitmap */, &metrics, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineW(m_dc, L'a', GGO_NATIVE, &metrics, 0, nullptr, nullptr), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineW(m_dc, L'a', GGO_NATIVE, nullptr, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_FALSE(GetTextMetricsW(m_dc, nullptr));
    EXPECT_EQ(SelectObject(m_dc, stock), font);
    EXPECT_TRUE(DeleteObject(stock)) << "stock objects ignore deletion";

    // A released context must be rejected by later calls, including a second release. The failed
    // selection also leaves the font unselected, so TearDown can still delete it.
    HDC released = GetDC(nullptr);
    ASSERT_EQ(ReleaseDC(nullptr, released), 1);
    TEXTMETRICW tm;
    EXPECT_FALSE(GetTextMetricsW(released, &tm));
    EXPECT_EQ(ReleaseDC(nullptr, released), 0);
    EXPECT_EQ(SelectObject(released, font), nullptr);
    // A device context is itself a handle but not an object that can be selected, so the kind of
    // the handle has to be checked.
    EXPECT_EQ(SelectObject(m_dc, reinterpret_cast<HGDIOBJ>(m_dc)), nullptr);
}

}
