// Text views and labels: wrap and break rules, line feeds and carriage returns, incremental layout
// agreeing with a full one, shared glyph textures and their references, label extents, restyling,
// and drawn text clipped to the view in its colour.
#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "support/HeadlessProgram.h"

#include <vector>

namespace {

using Label = IMStaticPictureBase<IMTextView>;

class TextViews : public HeadlessProgram {
protected:
    // Width of `text` laid out on one line in the default style.
    int Measure(const std::wstring& text)
    {
        IMTextView v;
        v.SetText(text);
        return v.GetSourceRect().right;
    }
    // A free-standing wrapped view of the given width.
    std::unique_ptr<IMTextView> Wrapped(const std::wstring& text, int width)
    {
        auto v = std::make_unique<IMTextView>();
        v->wrap = true;
        v->SetRect(RECT{0, 0, width, 100});
        v->SetText(text);
        return v;
    }
    static std::vector<RECT> Rects(const IMTextView& v)
    {
        std::vector<RECT> out;
        for (int i = 0; i < v.GlyphCount(); ++i)
            out.push_back(v.GetCharRect(i));
        return out;
    }
    static std::uint32_t Channel(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }
};

}

TEST_F(TextViews, WrapBreaksAfterTheLastSpaceThatFitsOrAtTheOverflowingGlyph)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* fits;   // the width of the view is the width of this text, plus `extra`
        int extra;
        std::vector<int> lineStarts;
    };
    const std::vector<Case> cases{
        {L"aa bb", L"aa bb", 0, {0}},           // exactly full still fits
        {L"aa bb", L"aa bb", -1, {0, 3}},       // the last word moves down whole
        {L"aa bb cc", L"aa bb c", 0, {0, 6}},   // after the last space that still fits
        {L"aa bb cc", L"aa b", 0, {0, 3, 6}},
        {L"aaaaaaa", L"aaa", 0, {0, 3, 6}},   // a word longer than the view breaks where it overflows
        {L"aa aaaaaaa", L"aaa", 0, {0, 3, 6, 9}},
        {L"a b", L"a ", 0, {0, 2}},
        // A name of one word breaks before its extension; a full stop that starts the line or follows a space
        // on it does not count.
        {L"Вертолет.wav", L"Вертолет.wa", 0, {0, 8}},
        {L"aaaa.bb", L"aaa", 0, {0, 3, 4}},
        {L"a.aa bb.cc", L"a.aa bb.c", 0, {0, 5}},
    };
    for (const Case& c : cases) {
        const int width = Measure(c.fits) + c.extra;
        const auto v = Wrapped(c.text, width);
        EXPECT_EQ(v->LineStarts(), c.lineStarts) << testing::PrintToString(std::wstring(c.text)) << " in " << width;
        // Every line starts at the left edge one line lower and stays within the width.
        for (std::size_t line = 0; line < c.lineStarts.size(); ++line) {
            const int first = v->LineStarts()[line];
            const int end = line + 1 < v->LineStarts().size() ? v->LineStarts()[line + 1] : v->GlyphCount();
            if (first >= v->GlyphCount())
                continue;
            EXPECT_EQ(v->GetCharRect(first).left, 0);
            for (int i = first; i < end; ++i) {
                EXPECT_EQ(v->GetCharRect(i).top, 16 * static_cast<int>(line)) << i;
                EXPECT_LE(v->GetCharRect(i).right, width) << i;
            }
        }
        EXPECT_EQ(v->GetSourceRect().bottom, 16 * static_cast<int>(c.lineStarts.size()));
    }
}

TEST_F(TextViews, LineFeedAndCarriageReturnStartNewLinesInsetByTheirWidth)
{
    const int space = Measure(L" ");
    EXPECT_EQ(Measure(L"\t"), space);   // a tab is as wide as a space
    EXPECT_EQ(Measure(L"\r"), space);

    const auto lf = Wrapped(L"ab\ncd", 200);
    EXPECT_EQ(lf->LineStarts(), (std::vector<int>{0, 3}));
    EXPECT_EQ(lf->GetCharRect(2).right - lf->GetCharRect(2).left, 1);   // the line feed's picture
    EXPECT_EQ(lf->GetCharRect(3).left, 1);
    EXPECT_EQ(lf->GetCharRect(3).top, 16);
    EXPECT_EQ(lf->GetText(), L"ab\ncd");

    const auto cr = Wrapped(L"ab\rcd", 200);
    EXPECT_EQ(cr->LineStarts(), (std::vector<int>{0, 3}));
    EXPECT_EQ(cr->GetCharRect(3).left, 2 * space);
    EXPECT_EQ(cr->GetCharRect(3).top, 16);

    // Without wrap everything stays on one line.
    IMTextView flat;
    flat.SetText(L"ab\ncd\ref");
    EXPECT_EQ(flat.LineStarts(), (std::vector<int>{0}));
    for (int i = 0; i < flat.GlyphCount(); ++i)
        EXPECT_EQ(flat.GetCharRect(i).top, 0);
    EXPECT_EQ(flat.GetSourceRect().right, Measure(L"abcdef") + 1 + space);
}

TEST_F(TextViews, EditingInTheMiddleLaysOutAsAFreshTextWould)
{
    for (const bool wrap : {false, true}) {
        for (const std::wstring& text :
             {std::wstring(L"one two\nthree four\rfive six"), std::wstring(L"aa bb cc dd")}) {
            IMTextView edited, fresh;
            edited.wrap = fresh.wrap = wrap;
            edited.SetRect(RECT{0, 0, Measure(L"three fo"), 200});
            fresh.SetRect(edited.GetRect());
            const std::size_t at = text.size() - 4;
            edited.SetText(text.substr(0, at) + text.substr(at + 2));
            edited.Insert(static_cast<int>(at), text.substr(at, 2));
            fresh.SetText(text);
            EXPECT_EQ(Rects(edited), Rects(fresh)) << wrap;
            EXPECT_EQ(edited.LineStarts(), fresh.LineStarts()) << wrap;
            // Wrapped extents carry the pen's overshoot of the glyphs laid out, so only their height and
            // their covering every glyph are the same as after a full layout.
            if (!wrap) {
                EXPECT_EQ(edited.GetSourceRect(), fresh.GetSourceRect());
            } else {
                EXPECT_EQ(edited.GetSourceRect().bottom, fresh.GetSourceRect().bottom);
                for (const RECT& r : Rects(edited))
                    EXPECT_LE(r.right, edited.GetSourceRect().right);
            }
            edited.Delete(2, 3);
            fresh.SetText(text.substr(0, 2) + text.substr(5));
            EXPECT_EQ(Rects(edited), Rects(fresh)) << wrap;
        }
    }
}

TEST_F(TextViews, InsertDeleteAndEmptyText)
{
    IMTextView v;
    v.SetText(L"Hi");
    const int h = Measure(L"H"), i = Measure(L"i");
    EXPECT_EQ(v.GetSourceRect(), (RECT{0, 0, h + i, 16}));
    v.Insert(3, L"x");   // beyond the end: nothing
    EXPECT_EQ(v.GetText(), L"Hi");
    v.Insert(2, L"!");   // at the end: appended
    EXPECT_EQ(v.GetText(), L"Hi!");
    EXPECT_EQ(v.GetCharRect(2).left, h + i);
    v.Delete(0, 1);
    EXPECT_EQ(v.GetText(), L"i!");
    EXPECT_EQ(v.GetCharRect(0).left, 0);
    EXPECT_EQ(v.GetChar(5), 2);
    EXPECT_EQ(v.GetCharRect(5), (RECT{0, 0, 0, 0}));
    EXPECT_EQ(v.GetCharFont(0), L"Arial");
    EXPECT_EQ(v.GetCharFont(9), L"");
    v.SetText(L"");
    EXPECT_EQ(v.GlyphCount(), 0);
    EXPECT_EQ(v.LineStarts(), (std::vector<int>{0}));
    EXPECT_EQ(v.GetSourceRect(), (RECT{0, 0, 0, 0}));
}

TEST_F(TextViews, SameTextSharesGlyphTexturesAndReferencesGoWithTheViews)
{
    auto heldNames = [] {
        std::vector<std::wstring> names;
        for (unsigned s = 0; s < g_engine->SlotCount(); ++s)
            if (const TextureEntry* e = g_engine->Entry(s))
                names.push_back(e->name);
        return names;
    };
    const std::vector<std::wstring> before = heldNames();
    Label* a = window->CreateText(10, 10, L"Дорвелин dd");
    Label* b = window->CreateText(10, 40, L"Дорвелин dd");
    Pass();
    ASSERT_EQ(a->GlyphCount(), b->GlyphCount());
    for (int i = 0; i < a->GlyphCount(); ++i)
        EXPECT_EQ(a->GetCharTexture(i), b->GetCharTexture(i));
    // Two views, and the repeated letters inside each: one reference per glyph.
    const unsigned d = static_cast<unsigned>(a->GetCharTexture(9));
    EXPECT_EQ(a->GetCharTexture(10), static_cast<int>(d));
    EXPECT_EQ(g_engine->Entry(d)->refCount, 4);
    const std::wstring key = g_engine->Entry(d)->name;
    a->SetTextColour(0xFFFF0000);   // a's glyphs move to textures of their own
    EXPECT_NE(a->GetCharTexture(9), static_cast<int>(d));
    EXPECT_EQ(g_engine->Entry(d)->refCount, 2);
    a->Close();
    b->Close();
    Passes(2);
    EXPECT_EQ(g_engine->FindTexture(key), g_engine->SlotCount());
    EXPECT_EQ(heldNames(), before);   // every glyph texture is gone again
}

TEST_F(TextViews, LabelIsAsLargeAsItsTextAndRestylingKeepsOrMovesGlyphs)
{
    Label* label = window->CreateText(30, 40, L"Упражнение Zz");
    const RECT extent = label->GetSourceRect();
    EXPECT_EQ(extent, (RECT{0, 0, Measure(L"Упражнение Zz"), 16}));
    EXPECT_EQ(label->GetRect(), (RECT{30, 40, 30 + extent.right, 56}));
    Pass();
    EXPECT_FALSE(label->IsDirty());

    const auto before = Rects(*label);
    label->SetTextColour(0xFF00FF00);
    EXPECT_EQ(Rects(*label), before);
    EXPECT_TRUE(label->IsDirty());
    EXPECT_EQ(label->GetCharTextColour(0), 0xFF00FF00u);
    label->SetFontSize(24);
    EXPECT_GT(label->GetSourceRect().right, extent.right);
    EXPECT_EQ(label->GetSourceRect().bottom, 24);
    EXPECT_EQ(label->GetRect(), (RECT{30, 40, 30 + extent.right, 56}));   // labels do not resize themselves
    label->SetChar(0, L'Ж');
    EXPECT_EQ(label->GetText(), L"Жпражнение Zz");
}

TEST_F(TextViews, DrawnTextHasItsColourAndIsClippedToTheView)
{
    const std::wstring text = L"ЖЖЖЖЖЖЖЖ IIII";
    Label* label = window->CreateText(100, 100, text);
    label->SetTextColour(0xFFFF2000);
    const int full = label->GetSourceRect().right;
    label->Resize(full / 2, 10);   // half the width, and cut through the letters' height
    Pass();
    const auto frame = platform::headless::ReadFrame();
    int inside = 0, outside = 0, exact = 0;
    for (int y = 90; y < 130; ++y)
        for (int x = 90; x < 100 + full + 10; ++x) {
            const std::uint32_t p = frame.At(x, y);
            if ((p & 0xFFFFFF) == 0)
                continue;
            const bool in = x >= 100 && x < 100 + full / 2 && y >= 100 && y < 110;
            (in ? inside : outside) += 1;
            exact += p == 0xFFFF2000u;   // fully covered pixels show the text colour itself
        }
    EXPECT_GT(exact, 10);
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
}

TEST_F(TextViews, WrappedLinesCutByTheParentAreAllDrawn)
{
    // Twelve lines of which the container shows rows 37 … 99 of the view: lines 2 to 6, the first
    // and the last only in part.
    IMDialog* box = CreateDialog(window, 50, 50, 300, 63);
    auto* view = new Label(box, 0);
    view->wrap = true;
    view->SetRect(RECT{0, -37, Measure(L"III "), 300});
    std::wstring text;
    for (int i = 0; i < 12; ++i)
        text += L"III ";
    view->SetText(text);
    ASSERT_EQ(view->LineStarts().size(), 12u);
    Passes(2);
    const auto frame = platform::headless::ReadFrame();
    auto inked = [&](int y0, int y1) {
        int n = 0;
        for (int y = std::max(y0, 0); y < y1; ++y)
            for (int x = 50; x < 100; ++x)
                n += (frame.At(x, y) & 0xFFFFFF) != 0;
        return n;
    };
    // Screen rows of line k: 50 - 37 + 16k … + 16; letters sit in rows 3 … 12 of a line.
    for (int line = 2; line <= 6; ++line) {
        const int top = 13 + 16 * line;
        EXPECT_GT(inked(std::max(top + 3, 50), std::min(top + 13, 113)), 0) << "line " << line;
    }
    EXPECT_EQ(inked(0, 50), 0);
    EXPECT_EQ(inked(113, 600), 0);
}
