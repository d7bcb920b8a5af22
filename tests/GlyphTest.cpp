// Glyph rasterisation: native outline records walked into paths (quadratic midpoints on the raw fixed-point
// values, cubic records, outlines larger than the first vertex estimate, malformed sizes), font records
// shared across underline, glyph cells cached by name, and the pixels of real glyphs in Latin, Cyrillic
// and a cubic face.
#include "graphics/FontTable.h"
#include "graphics/GlyphPath.h"
#include "support/HeadlessProgram.h"

#include <cstring>
#include <vector>

namespace {

// Native outline records written by hand, coordinates in raw 16.16 fixed point.
class OutlineWriter {
public:
    struct Fx {
        std::int32_t x, y;
    };
    void Polygon(Fx start)
    {
        headerAt = bytes.size();
        Put32(0);
        Put32(TT_POLYGON_TYPE);
        Put32(static_cast<std::uint32_t>(start.x));
        Put32(static_cast<std::uint32_t>(start.y));
    }
    void Curve(WORD type, const std::vector<Fx>& points)
    {
        Put16(type);
        Put16(static_cast<WORD>(points.size()));
        for (const Fx& p : points) {
            Put32(static_cast<std::uint32_t>(p.x));
            Put32(static_cast<std::uint32_t>(p.y));
        }
        const auto cb = static_cast<std::uint32_t>(bytes.size() - headerAt);
        std::memcpy(bytes.data() + headerAt, &cb, 4);
    }
    std::vector<std::uint8_t> bytes;

private:
    void Put16(WORD v) { bytes.insert(bytes.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}); }
    void Put32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    std::size_t headerAt = 0;
};

constexpr std::int32_t One = 65536;

struct Vertex {
    unsigned command;
    double x, y;
    friend bool operator==(const Vertex&, const Vertex&) = default;
};

std::vector<Vertex> Read(GlyphPath& path)
{
    std::vector<Vertex> out;
    path.rewind(0);
    for (;;) {
        Vertex v{};
        v.command = path.vertex(&v.x, &v.y);
        if (v.command == GlyphPath::kStop)
            break;
        out.push_back(v);
    }
    return out;
}

void PrintTo(const Vertex& v, std::ostream* os)
{
    *os << "{" << v.command << ", " << v.x << ", " << v.y << "}";
}

}

TEST(GlyphPathFromOutline, QuadraticRecordGivesCurvesThroughRawMidpointsAndCubicRecordsAreKept)
{
    OutlineWriter w;
    // p0 = (1, 0), p1 = (3 + 1/65536, 2), p2 = (4, -1): the midpoint of p0 and p1 has an odd raw sum in x
    // (halved with integer division) and the descent of 3 lifts every y.
    w.Polygon({0, 0});
    w.Curve(TT_PRIM_QSPLINE, {{One, 0}, {3 * One + 1, 2 * One}, {4 * One, -One}});
    w.Curve(TT_PRIM_LINE, {{5 * One, 0}});
    w.Polygon({10 * One, 0});
    w.Curve(TT_PRIM_CSPLINE, {{11 * One, One}, {12 * One, One}, {13 * One, 0}});
    w.Curve(7, {{99 * One, 99 * One}});   // unknown record types are skipped
    GlyphPath path;
    FontTable::AppendOutline(path, w.bytes.data(), w.bytes.size(), 3);
    path.Add(GlyphPath::kStop, 0, 0);
    const double midX = ((One + 3 * One + 1) / 2) / 65536.0;
    const std::vector<Vertex> expected{
        {GlyphPath::kMoveTo, 0, 3},     {GlyphPath::kCurve3, 1, 3},
        {GlyphPath::kCurve3, midX, 4},  {GlyphPath::kCurve3, 3 + 1 / 65536.0, 5},
        {GlyphPath::kCurve3, 4, 2},     {GlyphPath::kLineTo, 5, 3},
        {GlyphPath::kEndPolygon, 0, 0}, {GlyphPath::kMoveTo, 10, 3},
        {GlyphPath::kCurve4, 11, 4},    {GlyphPath::kCurve4, 12, 4},
        {GlyphPath::kCurve4, 13, 3},    {GlyphPath::kEndPolygon, 0, 0},
    };
    EXPECT_EQ(Read(path), expected);
}

TEST(GlyphPathFromOutline, OutlinesNeedingMoreThanTheFirstEstimateAreWalkedWhole)
{
    // One quadratic record of n points gives 2n - 2 vertices, far more than count / 8 + 256.
    OutlineWriter w;
    w.Polygon({0, 0});
    std::vector<OutlineWriter::Fx> points;
    for (int i = 0; i < 1900; ++i)
        points.push_back({(i % 50) * One, (i / 50) * One});
    w.Curve(TT_PRIM_QSPLINE, points);
    ASSERT_LT(w.bytes.size(), FontRecord::kOutlineBufferSize);
    GlyphPath path;
    path.Reserve(w.bytes.size() / 8 + GlyphPath::kInitialCapacity);
    FontTable::AppendOutline(path, w.bytes.data(), w.bytes.size(), 0);
    ASSERT_EQ(path.Size(), 1 + 2 * 1899 + 1u);
    EXPECT_GT(path.Size(), w.bytes.size() / 8 + GlyphPath::kInitialCapacity);
    EXPECT_EQ(path.Command(path.Size() - 2), GlyphPath::kCurve3);
    EXPECT_EQ(path.X(path.Size() - 2), 49);
    EXPECT_EQ(path.Y(path.Size() - 2), 37);
}

TEST(GlyphPathFromOutline, SizesReachingPastTheOutlineAreNotFollowed)
{
    OutlineWriter w;
    w.Polygon({0, 0});
    w.Curve(TT_PRIM_LINE, {{One, One}, {2 * One, 0}});
    std::vector<std::uint8_t> cut(w.bytes.begin(), w.bytes.end() - 8);   // the header's cb now overshoots
    GlyphPath path;
    FontTable::AppendOutline(path, cut.data(), cut.size(), 0);
    EXPECT_EQ(path.Size(), 0u);

    OutlineWriter v;
    v.Polygon({0, 0});
    v.Curve(TT_PRIM_LINE, {{One, One}});
    const WORD tooMany = 500;   // a record claiming more points than its polygon holds
    std::memcpy(v.bytes.data() + 16 + 2, &tooMany, 2);
    FontTable::AppendOutline(path, v.bytes.data(), v.bytes.size(), 0);
    EXPECT_EQ(Read(path), (std::vector<Vertex>{{GlyphPath::kMoveTo, 0, 0}, {GlyphPath::kEndPolygon, 0, 0}}));
}

namespace {

class Glyphs : public HeadlessProgram {
protected:
    unsigned Make(const std::wstring& name, wchar_t ch, DWORD colour = 0xFF000000, int size = 16,
                  const std::wstring& face = L"Arial", bool underline = false, DWORD background = 0x00FFFFFF,
                  const RECT* rect = nullptr)
    {
        const unsigned slot =
            g_engine->CreateGlyphTexture(name, ch, rect, colour, size, face, false, false, underline, background);
        EXPECT_LT(slot, g_engine->SlotCount());
        return slot;
    }
    static const TextureEntry& E(unsigned slot) { return *g_engine->Entry(slot); }
    static std::uint32_t Pixel(unsigned slot, int x, int y)
    {
        g_engine->SyncCopy(slot);
        const TextureEntry& e = E(slot);
        std::uint32_t p;
        std::memcpy(&p, e.sysCopy.data() + static_cast<std::size_t>(y) * e.sysPitch + 4 * x, 4);
        return p;
    }
    static int Alpha(unsigned slot, int x, int y) { return static_cast<int>(Pixel(slot, x, y) >> 24); }
    static int Width(unsigned slot) { return E(slot).imageRect.right; }
    static int Height(unsigned slot) { return E(slot).imageRect.bottom; }
    // Sum of alpha over a row of the cell, in 1/255 pixels.
    static int RowCoverage(unsigned slot, int y)
    {
        int sum = 0;
        for (int x = 0; x < Width(slot); ++x)
            sum += Alpha(slot, x, y);
        return sum;
    }
    static int Count(unsigned slot, int alpha)
    {
        int n = 0;
        for (int y = 0; y < Height(slot); ++y)
            for (int x = 0; x < Width(slot); ++x)
                n += Alpha(slot, x, y) == alpha;
        return n;
    }
};

}

TEST_F(Glyphs, CellIsTheAdvanceByTheCellHeightAndTheLetterIIsAVerticalBarOnTheBaseline)
{
    const unsigned slot = Make(L"I16", L'I');
    const int font = g_engine->FindOrCreateFont(L"Arial", 16, false, false, false);
    const TEXTMETRICW& m = g_engine->Fonts().Record(font).metrics;
    const ABC abc = g_engine->GetGlyphABC(font, L'I');
    EXPECT_EQ(m.tmHeight, 16);
    EXPECT_EQ(Width(slot), abc.abcA + static_cast<int>(abc.abcB) + abc.abcC);
    EXPECT_EQ(Height(slot), m.tmHeight);
    EXPECT_EQ(E(slot).texWidth, IMResourceManager::PowerOfTwoAtLeast(Width(slot)));
    EXPECT_EQ(E(slot).texHeight, 16);

    // Capital height of this face is 0.716 em (about 10.3 pixels of a 16-pixel cell); rows are counted
    // from the top, so the baseline is the row boundary at the ascent.
    const int stemWidth255 = RowCoverage(slot, m.tmAscent - 1);
    EXPECT_GT(stemWidth255, 255);   // a stem of 1 to 2 pixels
    EXPECT_LT(stemWidth255, 2 * 255);
    int rowsInked = 0;
    for (int y = 0; y < Height(slot); ++y) {
        const int c = RowCoverage(slot, y);
        if (y >= m.tmAscent || y < m.tmAscent - 11) {
            EXPECT_EQ(c, 0) << "row " << y;
        } else if (y >= m.tmAscent - 9) {
            EXPECT_NEAR(c, stemWidth255, 8) << "row " << y;
        }
        rowsInked += c > 0;
    }
    EXPECT_GE(rowsInked, 10);
    EXPECT_LE(rowsInked, 11);
}

TEST_F(Glyphs, OpaqueGlyphOnTransparentCellLatinCyrillicAndSpace)
{
    // Transparent outside, opaque inside, partly transparent along the edges.
    for (const wchar_t ch : {L'Ж', L'ж', L'W', L'д'}) {
        const unsigned slot = Make(std::wstring(L"cell") + ch, ch, 0xFF000000, 32);
        EXPECT_GT(Count(slot, 255), 20) << static_cast<int>(ch);
        EXPECT_GT(Count(slot, 0), Width(slot) * Height(slot) / 3) << static_cast<int>(ch);
        EXPECT_GT(Width(slot) * Height(slot) - Count(slot, 255) - Count(slot, 0), 20) << static_cast<int>(ch);
        EXPECT_EQ(Pixel(slot, 0, 0), 0x00FFFFFFu);
    }
    const unsigned space = Make(L"space", L' ');
    EXPECT_EQ(Count(space, 0), Width(space) * Height(space));
    EXPECT_GT(Width(space), 2);
    EXPECT_EQ(Height(space), 16);
}

TEST_F(Glyphs, FullCoverageWritesTheColourItselfAndTheBackgroundFillsTheRest)
{
    const unsigned slot = Make(L"I48red", L'I', 0xFF123456, 48, L"Arial", false, 0xFF203040);
    int exact = 0, background = 0;
    for (int y = 0; y < Height(slot); ++y)
        for (int x = 0; x < Width(slot); ++x) {
            exact += Pixel(slot, x, y) == 0xFF123456u;
            background += Pixel(slot, x, y) == 0xFF203040u;
        }
    EXPECT_GT(exact, 2 * 30);   // a stem of at least two whole pixels over thirty rows
    EXPECT_GT(background, Width(slot) * Height(slot) / 2);
    EXPECT_EQ(Pixel(slot, 0, 0), 0xFF203040u);
}

TEST_F(Glyphs, SameNameAddsAReferenceWithoutRenderingAgain)
{
    const unsigned first = Make(L"keyA", L'A');
    const std::size_t fonts = g_engine->Fonts().Count();
    const std::size_t cached = g_engine->Fonts().Record(0).outlineCache.size();
    // Another character, colour and size under the same name: the cached cell is returned as it is.
    const unsigned second = Make(L"keyA", L'Z', 0xFFFF0000, 40, L"Other face");
    EXPECT_EQ(second, first);
    EXPECT_EQ(E(first).refCount, 2);
    EXPECT_EQ(Height(first), 16);
    EXPECT_EQ(g_engine->Fonts().Count(), fonts);
    EXPECT_EQ(g_engine->Fonts().Record(0).outlineCache.size(), cached);
    g_engine->Release(first);
    g_engine->Release(first);
    EXPECT_EQ(g_engine->FindTexture(L"keyA"), g_engine->SlotCount());
}

TEST_F(Glyphs, UnderlineSharesTheFontRecordAndDrawsItsBarBelowTheBaseline)
{
    const unsigned plain = Make(L"plain-a", L'a');
    const unsigned underlined = Make(L"under-a", L'a', 0xFF000000, 16, L"Arial", true);
    EXPECT_EQ(g_engine->Fonts().Count(), 1u);
    EXPECT_EQ(Width(plain), Width(underlined));
    const int d = g_engine->Fonts().Record(0).metrics.tmDescent;
    ASSERT_EQ(d, 3);
    // The bar spans y = d/15 … d/2 upwards from the cell's bottom: here the bottom row, all across.
    for (int x = 0; x < Width(underlined); ++x) {
        EXPECT_EQ(Alpha(underlined, x, Height(underlined) - 1), 255) << x;
        EXPECT_EQ(Alpha(plain, x, Height(plain) - 1), 0) << x;
    }
    const unsigned space = Make(L"under-space", L' ', 0xFF000000, 16, L"Arial", true);
    EXPECT_EQ(RowCoverage(space, Height(space) - 1), 255 * Width(space));
    EXPECT_EQ(RowCoverage(space, Height(space) - 2), 0);
}

TEST_F(Glyphs, GivenRectangleSetsTheCellAndEmptySizesBecomeOnePixel)
{
    const RECT big{0, 0, 40, 20};
    const unsigned slot = Make(L"rect", L'x', 0xFF000000, 16, L"Arial", false, 0x00FFFFFF, &big);
    EXPECT_EQ(E(slot).imageRect, (RECT{0, 0, 40, 20}));
    EXPECT_EQ(E(slot).texWidth, 64);
    EXPECT_EQ(E(slot).texHeight, 32);
    const RECT empty{5, 5, 5, 5};
    const unsigned tiny = Make(L"tiny", L'x', 0xFF000000, 16, L"Arial", false, 0x00FFFFFF, &empty);
    EXPECT_EQ(E(tiny).imageRect, (RECT{0, 0, 1, 1}));
}

TEST_F(Glyphs, CubicFaceRendersItsCurves)
{
    // This face is stored with cubic curves; a ring "o" keeps its counter open.
    const int font = g_engine->FindOrCreateFont(L"Nimbus Sans", 48, false, false, false);
    GlyphPath path;
    path.font = font;
    ASSERT_TRUE(g_engine->BuildGlyphPath(path, L'o'));
    int cubic = 0;
    for (std::size_t i = 0; i < path.Size(); ++i)
        cubic += path.Command(i) == GlyphPath::kCurve4;
    EXPECT_GT(cubic, 0);

    const unsigned slot = Make(L"cubic-o", L'o', 0xFF000000, 48, L"Nimbus Sans");
    // Along the middle row: background, ring, counter, ring, background.
    const int gx = path.glyphOrigin.x, bw = path.blackBoxWidth;
    // The black box's top lies glyphOrigin.y above the baseline, which is the row boundary at the ascent.
    const int midRow = g_engine->Fonts().Record(font).metrics.tmAscent - path.glyphOrigin.y + path.blackBoxHeight / 2;
    ASSERT_GT(bw, 10);
    EXPECT_EQ(Alpha(slot, gx + bw / 2, midRow), 0);
    EXPECT_EQ(Alpha(slot, gx + 1, midRow), 255);
    EXPECT_EQ(Alpha(slot, gx + bw - 2, midRow), 255);
    EXPECT_GT(Count(slot, 255), 60);
}
