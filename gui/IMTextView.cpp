// Text as glyph textures: making and sharing them by key, laying glyphs out on one line or wrapped at
// spaces, and drawing only the lines that meet the clip.
#include "gui/IMTextView.h"

#include "graphics/ClipScope.h"
#include "graphics/IMResourceManager.h"

#include <algorithm>
#include <cassert>
#include <climits>

namespace {

// The picture of a line feed: one transparent pixel, so that it takes a pixel of room and shows nothing.
constexpr unsigned char kLineFeedPicture[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
    0x00, 0x00, 0x0B, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x60, 0x00, 0x02, 0x00, 0x00, 0x05, 0x00,
    0x01, 0xE9, 0xFA, 0xDC, 0xD8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

constexpr wchar_t kTab = 9;
constexpr wchar_t kLineFeed = 10;
constexpr wchar_t kCarriageReturn = 13;
constexpr wchar_t kSpace = 32;
constexpr wchar_t kEllipsis = 0x2026;

// Both characters end a line on their own, so a carriage return followed by a line feed that fit
// their lines ends two. Layout asks only while wrapping; unwrapped text gives them room like other
// glyphs.
bool EndsLine(wchar_t ch)
{
    return ch == kLineFeed || ch == kCarriageReturn;
}

}

// The glyphs hold slot numbers, and the engine's references behind them have to be given back by
// hand, the cached ellipsis included.
IMTextView::~IMTextView()
{
    for (auto& glyph : glyphs)
        ReleaseTexture(*glyph);
    if (ellipsisGlyph)
        ReleaseTexture(*ellipsisGlyph);
}

// ---------------------------------------------------------------------------------------------
// Glyph textures

void IMTextView::Render(Glyph& glyph)
{
    // The old slot number is overwritten here without being released. A caller that renders a
    // glyph again must save the number first and release it afterwards, as SetStyle does.
    glyph.texture = -1;
    if (!g_engine)
        return;
    unsigned slot;
    if (glyph.ch == kLineFeed) {
        slot = g_engine->LoadTextureFromMemory(glyph.key, kLineFeedPicture, sizeof kLineFeedPicture);
    } else {
        // A tab or carriage return is drawn as a space, but glyph.ch keeps the real character, so
        // GetText returns what was put in.
        const wchar_t shown = (glyph.ch == kTab || glyph.ch == kCarriageReturn) ? kSpace : glyph.ch;
        slot = g_engine->CreateGlyphTexture(glyph.key, shown, nullptr, glyph.textColour, glyph.fontSize, glyph.fontName,
                                            glyph.italic, glyph.bold, glyph.underline, glyph.backColour);
    }
    // A slot at or past SlotCount means that no texture was made. The glyph then keeps -1,
    // measures 0 by 0 in layout and is skipped when drawing.
    if (slot < g_engine->SlotCount())
        glyph.texture = static_cast<int>(slot);
}

// Setting the number to -1 makes a second call do nothing, so one reference is not given back
// twice.
void IMTextView::ReleaseTexture(Glyph& glyph)
{
    if (glyph.texture >= 0 && g_engine)
        g_engine->Release(static_cast<unsigned>(glyph.texture));
    glyph.texture = -1;
}

int IMTextView::TextureWidth(const Glyph& glyph)
{
    const TextureEntry* e =
        (g_engine && glyph.texture >= 0) ? g_engine->Entry(static_cast<unsigned>(glyph.texture)) : nullptr;
    return e ? e->imageRect.right - e->imageRect.left : 0;
}

int IMTextView::TextureHeight(const Glyph& glyph)
{
    const TextureEntry* e =
        (g_engine && glyph.texture >= 0) ? g_engine->Entry(static_cast<unsigned>(glyph.texture)) : nullptr;
    return e ? e->imageRect.bottom - e->imageRect.top : 0;
}

// ---------------------------------------------------------------------------------------------
// Text

void IMTextView::Insert(int pos, const std::wstring& text)
{
    // A position equal to the glyph count appends; anything outside 0 to the count drops the text
    // without a sign to the caller.
    if (pos < 0 || pos > GlyphCount())
        return;
    // New glyphs take the view's current style, not that of their neighbours. They are finished
    // aside and then moved in together, so the layout runs once for the whole string.
    std::vector<std::unique_ptr<Glyph>> made;
    made.reserve(text.size());
    for (const wchar_t ch : text) {
        auto glyph = std::make_unique<Glyph>();
        glyph->ch = ch;
        glyph->textColour = textColour;
        glyph->underline = underline;
        glyph->bold = bold;
        glyph->italic = italic;
        glyph->fontSize = fontSize;
        glyph->fontName = fontName;
        glyph->backColour = backColour;
        // The key has to be made after the character and style are set and before Render, which
        // asks the engine for the texture by that key.
        glyph->MakeKey();
        Render(*glyph);
        glyph->rect = RECT{0, 0, 0, 0};
        made.push_back(std::move(glyph));
    }
    glyphs.insert(glyphs.begin() + pos, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    Layout(pos);
}

void IMTextView::Delete(int pos, int count)
{
    if (pos < 0 || pos > GlyphCount())
        return;
    // A negative count removes nothing and a long one stops at the end: with 6 glyphs, position 3
    // and count 5, last is min(6, 8) = 6 and three glyphs go.
    const int last = std::min(GlyphCount(), pos + std::max(count, 0));
    for (int i = pos; i < last; ++i)
        ReleaseTexture(*glyphs[static_cast<std::size_t>(i)]);
    glyphs.erase(glyphs.begin() + pos, glyphs.begin() + last);
    Layout(pos);
}

void IMTextView::SetText(const std::wstring& text)
{
    for (auto& glyph : glyphs)
        ReleaseTexture(*glyph);
    glyphs.clear();
    SetSourceRect(RECT{0, 0, 0, 0});
    // Even for an empty text Insert runs a full layout, which leaves lineStarts holding the single
    // start 0 that the other methods index.
    Insert(0, text);
}

std::wstring IMTextView::GetText() const
{
    std::wstring text;
    text.reserve(glyphs.size());
    for (const auto& glyph : glyphs)
        text += glyph->ch;
    return text;
}

// ---------------------------------------------------------------------------------------------
// Style

void IMTextView::SetStyle(const DWORD* textColour_, const bool* underline_, const bool* bold_, const bool* italic_,
                          const int* fontSize_, const std::wstring* fontName_, const DWORD* backColour_)
{
    // A null pointer means "leave this property alone". The view's own fields are set first, for
    // glyphs inserted later; the loop below then changes the glyphs already there.
    if (textColour_)
        textColour = *textColour_;
    if (underline_)
        underline = *underline_;
    if (bold_)
        bold = *bold_;
    if (italic_)
        italic = *italic_;
    if (fontSize_)
        fontSize = *fontSize_;
    if (fontName_)
        fontName = *fontName_;
    if (backColour_)
        backColour = *backColour_;

    bool resized = false;
    for (auto& glyph : glyphs) {
        Glyph& g = *glyph;
        // A property not passed keeps its own value in each glyph, so a new text colour does not
        // wipe out the backgrounds set by SetCharsBackColour.
        if (textColour_)
            g.textColour = *textColour_;
        if (underline_)
            g.underline = *underline_;
        if (bold_)
            g.bold = *bold_;
        if (italic_)
            g.italic = *italic_;
        if (fontSize_)
            g.fontSize = *fontSize_;
        if (fontName_)
            g.fontName = *fontName_;
        if (backColour_)
            g.backColour = *backColour_;
        g.MakeKey();
        // The new texture is taken before the old one goes, so an unchanged key keeps its texture alive.
        const int oldTexture = g.texture;
        const int oldWidth = TextureWidth(g), oldHeight = TextureHeight(g);
        Render(g);
        if (oldTexture >= 0 && g_engine)
            g_engine->Release(static_cast<unsigned>(oldTexture));
        // Rectangles depend on texture sizes alone, so a change that leaves the sizes as they
        // were, such as a colour, needs a redraw but no new layout.
        if (TextureWidth(g) != oldWidth || TextureHeight(g) != oldHeight)
            resized = true;
    }
    if (resized)
        Layout(0);
    SetDirty(true);
}

long IMTextView::SetTextColour(DWORD colour)
{
    SetStyle(&colour, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return 0;
}

// This sets the background of the existing glyphs too, so it replaces one given to part of the
// text by SetCharsBackColour.
long IMTextView::SetBackColour(DWORD colour)
{
    SetStyle(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &colour);
    return 0;
}

long IMTextView::SetUnderline(bool on)
{
    SetStyle(nullptr, &on, nullptr, nullptr, nullptr, nullptr, nullptr);
    return 0;
}

long IMTextView::SetBold(bool on)
{
    SetStyle(nullptr, nullptr, &on, nullptr, nullptr, nullptr, nullptr);
    return 0;
}

long IMTextView::SetFontSize(int size)
{
    SetStyle(nullptr, nullptr, nullptr, nullptr, &size, nullptr, nullptr);
    return 0;
}

void IMTextView::SetChar(int index, wchar_t ch)
{
    if (index < 0 || index >= GlyphCount())
        return;
    Glyph& g = *glyphs[static_cast<std::size_t>(index)];
    if (g.ch != ch) {
        g.ch = ch;
        g.MakeKey();
    }
    // With nothing to change, SetStyle still renders the glyphs again by their keys. That fetches
    // the new character's texture, lays the text out if its size differs and marks the view dirty.
    SetStyle(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Colours the glyphs from `from` up to but not including `to`, clamped to the text. The view's own
// backColour stays, so glyphs inserted later do not take this colour, and the rectangles are kept
// without a new layout.
void IMTextView::SetCharsBackColour(int from, int to, DWORD colour)
{
    from = std::max(from, 0);
    to = std::min(to, GlyphCount());
    bool changed = false;
    for (int i = from; i < to; ++i) {
        Glyph& g = *glyphs[static_cast<std::size_t>(i)];
        if (g.backColour == colour)
            continue;
        g.backColour = colour;
        g.MakeKey();
        // The new texture is taken before the old one goes, as in SetStyle.
        const int oldTexture = g.texture;
        Render(g);
        if (oldTexture >= 0 && g_engine)
            g_engine->Release(static_cast<unsigned>(oldTexture));
        changed = true;
    }
    if (changed)
        SetDirty(true);
}

// ---------------------------------------------------------------------------------------------
// Queries

int IMTextView::GetChar(int index) const
{
    // An index out of range gives the glyph count, not a character: 5 for a text of five glyphs.
    // The two colour getters do the same, so test the index, not the result.
    if (index < 0 || index >= GlyphCount())
        return GlyphCount();
    return static_cast<int>(glyphs[static_cast<std::size_t>(index)]->ch);
}

RECT IMTextView::GetCharRect(int index) const
{
    if (index < 0 || index >= GlyphCount())
        return RECT{0, 0, 0, 0};
    return glyphs[static_cast<std::size_t>(index)]->rect;
}

DWORD IMTextView::GetCharTextColour(int index) const
{
    if (index < 0 || index >= GlyphCount())
        return static_cast<DWORD>(GlyphCount());
    return glyphs[static_cast<std::size_t>(index)]->textColour;
}

DWORD IMTextView::GetCharBackColour(int index) const
{
    if (index < 0 || index >= GlyphCount())
        return static_cast<DWORD>(GlyphCount());
    return glyphs[static_cast<std::size_t>(index)]->backColour;
}

std::wstring IMTextView::GetCharFont(int index) const
{
    if (index < 0 || index >= GlyphCount())
        return std::wstring();
    return glyphs[static_cast<std::size_t>(index)]->fontName;
}

int IMTextView::GetCharTexture(int index) const
{
    // The answer -1 stands both for an index out of range and for a glyph that got no texture.
    if (index < 0 || index >= GlyphCount())
        return -1;
    return glyphs[static_cast<std::size_t>(index)]->texture;
}

// ---------------------------------------------------------------------------------------------
// Layout

void IMTextView::Layout(int from)
{
    // Glyphs before `from` keep their rectangles and are walked only to bring the pen and the
    // extent up to date; those from there on are placed anew. Zero or less lays out the whole
    // text.
    from = std::max(from, 0);
    if (from == 0)
        lineStarts.assign(1, 0);
    else
        lineStarts.erase(std::remove_if(lineStarts.begin(), lineStarts.end(), [from](int s) { return s >= from; }),
                         lineStarts.end());
    if (lineStarts.empty())
        lineStarts.push_back(0);

    int x = 0, y = 0;
    // The height of the line being filled: at least lineHeight, more once a taller glyph joins it.
    // It is how far the pen drops at the next break.
    int hLine = lineHeight;
    // Index of the last space on the current line, or -1. A break comes after it, so the space
    // stays at the end of the upper line and the word behind it moves down.
    int candidate = -1;
    // The last full stop inside the line's only word: a file name too long for a line breaks before its
    // extension ("Вертолет" / ".wav") rather than inside it.
    int stop = -1;
    int W = 0, H = 0;
    RECT E{0, 0, 0, 0};
    const int width = Width();
    const int count = GlyphCount();

    auto place = [](Glyph& g, int left, int top) {
        g.rect = RECT{left, top, left + TextureWidth(g), top + TextureHeight(g)};
    };

    for (int j = 0; j < count; ++j) {
        Glyph& g = *glyphs[static_cast<std::size_t>(j)];
        const int w = TextureWidth(g), h = TextureHeight(g);
        if (j < from) {
            // The glyph keeps its place; the pen resumes after it as a full layout would have left it.
            y = g.rect.top;
            x = g.rect.right;
            if (wrap && EndsLine(g.ch)) {
                y = g.rect.top + lineHeight;
                hLine = lineHeight;
                // The same pen position as the placing branch gives after a line end, so a partial
                // layout resumes at the same x.
                x = g.ch == kLineFeed ? w : 2 * w;
                candidate = -1;
                stop = -1;
            }
            E.right = std::max(E.right, g.rect.right);
            E.bottom = std::max(E.bottom, g.rect.bottom);
            if (wrap) {
                W = std::max(W, x + w);
                H = y + hLine;
            }
        } else {
            hLine = std::max(hLine, h);
            // Without wrapping the view's width plays no part: the glyphs stand side by side at y
            // 0, and the extent is the sum of their widths by the tallest height.
            if (!wrap) {
                g.rect = RECT{x, 0, x + w, h};
                x += w;
                E.right += w;
                E.bottom = std::max(E.bottom, h);
            } else if (x + w > width) {
                y += hLine;
                hLine = lineHeight;
                x = 0;
                if (candidate >= 0 || stop >= 0) {
                    // A space wins over a full stop. The space stays above, hence the + 1, while
                    // the full stop itself becomes the first glyph of the new line.
                    const int next = candidate >= 0 ? candidate + 1 : stop;
                    lineStarts.push_back(next);
                    for (int k = next; k <= j; ++k) {
                        Glyph& moved = *glyphs[static_cast<std::size_t>(k)];
                        place(moved, x, y);
                        x += TextureWidth(moved);
                    }
                } else {
                    // The line has no place to break, so the word is split right before this
                    // glyph.
                    lineStarts.push_back(j);
                    g.rect = RECT{0, y, w, y + h};
                    x = w;
                }
                // Both break points belonged to the line just closed; kept, they would make the
                // next overflow move glyphs from the wrong place.
                candidate = -1;
                stop = -1;
            } else {
                g.rect = RECT{x, y, x + w, y + h};
                if (EndsLine(g.ch)) {
                    y += hLine;
                    hLine = lineHeight;
                    x = g.ch == kLineFeed ? w : 2 * w;
                    // The start is recorded even when no glyph follows: "a" and a line feed give
                    // the starts 0 and 2 with only 2 glyphs. Code that turns a start into a glyph
                    // must allow for a start equal to the count.
                    lineStarts.push_back(j + 1);
                    candidate = -1;
                    stop = -1;
                } else {
                    x += w;
                }
            }
            if (wrap) {
                // The pen has already moved past the glyph, so the width takes in one more glyph's
                // width: three 8-pixel glyphs on a line leave x at 24 and W at 32. The branch for
                // kept glyphs reckons the same way.
                W = std::max(W, x + w);
                H = y + hLine;
            }
        }
        // While kept glyphs are walked, lineStarts already holds the starts of later lines. The
        // test against the last start keeps a space of an earlier line from becoming the break
        // point of the line being filled.
        if (g.ch == kSpace && j >= lineStarts.back())
            candidate = j;
        // A full stop that opens the line is no break point, since breaking before it would leave
        // nothing on the line.
        if (g.ch == L'.' && j > lineStarts.back() && candidate < 0)
            stop = j;
    }
    if (wrap)
        E = RECT{0, 0, W, H};
    SetSourceRect(E);
}

// ---------------------------------------------------------------------------------------------
// Cut text

bool IMTextView::IsCut() const
{
    // One glyph past the right or bottom edge is enough; a glyph ending exactly on the edge still
    // fits. An empty line after a final line feed has no glyph and does not count.
    const int W = rect.right - rect.left, H = rect.bottom - rect.top;
    return std::any_of(glyphs.begin(), glyphs.end(),
                       [&](const auto& g) { return g->rect.right > W || g->rect.bottom > H; });
}

const Glyph& IMTextView::EllipsisLike(const Glyph& like) const
{
    // The copy also carries the slot number of `like`, which is not the sign's to release; Render
    // overwrites it.
    Glyph wanted = like;
    wanted.ch = kEllipsis;
    wanted.MakeKey();
    // The sign is kept between calls and made again only when the key, and so the look, differs.
    // The returned reference holds until a call asks for another look.
    if (!ellipsisGlyph || ellipsisGlyph->key != wanted.key) {
        auto made = std::make_unique<Glyph>(wanted);
        Render(*made);
        if (ellipsisGlyph)
            ReleaseTexture(*ellipsisGlyph);
        ellipsisGlyph = std::move(made);
    }
    return *ellipsisGlyph;
}

// ShownText and Draw both take the cut from here, so the text reported and the text drawn agree.
// Without a cut, `end` is the glyph count.
IMTextView::Cut IMTextView::FindCut() const
{
    Cut cut;
    cut.end = GlyphCount();
    if (!ellipsis || glyphs.empty() || !IsCut())
        return cut;
    const int W = rect.right - rect.left, H = rect.bottom - rect.top;
    const int lines = static_cast<int>(lineStarts.size());
    auto lineBegin = [&](int line) { return std::min(lineStarts[static_cast<std::size_t>(line)], GlyphCount()); };
    auto lineEnd = [&](int line) { return line + 1 < lines ? lineBegin(line + 1) : GlyphCount(); };
    // The last line seen whole from top to bottom carries the sign; the first line does when none is.
    int last = 0;
    for (int line = 0; line < lines; ++line) {
        // An empty line does not count as whole, so the line chosen has a first glyph, whose look
        // and place the sign takes.
        bool whole = lineBegin(line) < lineEnd(line);
        for (int i = lineBegin(line); i < lineEnd(line); ++i)
            whole = whole && glyphs[static_cast<std::size_t>(i)]->rect.bottom <= H;
        if (whole)
            last = line;
    }
    // The sign's line is filled with as much of the rest of the text as fits, the words that wrapping sent
    // further down included, so that the name says as much as it can before "…".
    const int begin = lineBegin(last);
    const Glyph& sign = EllipsisLike(*glyphs[static_cast<std::size_t>(begin)]);
    const int signWidth = TextureWidth(sign);
    const int left = glyphs[static_cast<std::size_t>(begin)]->rect.left;
    // Room for the sign is kept at every step. With W 50, 8-pixel glyphs and a 10-pixel sign from
    // x 0, five glyphs fit and the sign stands at 40 to 50. If not even one fits, the sign stands
    // alone at the line's left.
    int end = begin, x = left;
    while (end < GlyphCount() && !EndsLine(glyphs[static_cast<std::size_t>(end)]->ch) &&
           x + TextureWidth(*glyphs[static_cast<std::size_t>(end)]) + signWidth <= W) {
        x += TextureWidth(*glyphs[static_cast<std::size_t>(end)]);
        ++end;
    }
    // A sign after a space would read as a word of its own.
    while (end > begin && glyphs[static_cast<std::size_t>(end - 1)]->ch == kSpace) {
        --end;
        x -= TextureWidth(*glyphs[static_cast<std::size_t>(end)]);
    }
    cut.cut = true;
    // `line` is the index of the first glyph on the sign's line, not a line number; `end` is the
    // first glyph left out.
    cut.line = begin;
    cut.end = end;
    cut.x = x;
    cut.y = glyphs[static_cast<std::size_t>(begin)]->rect.top;
    return cut;
}

std::wstring IMTextView::ShownText() const
{
    const Cut cut = FindCut();
    std::wstring text;
    for (int i = 0; i < cut.end; ++i)
        text += glyphs[static_cast<std::size_t>(i)]->ch;
    if (cut.cut)
        text += kEllipsis;
    return text;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void IMTextView::Draw()
{
    const ClipScope scope(GetRect());
    if (scope.IsEmpty()) {
        dirty = false;
        return;
    }
    const RECT& clip = scope.Clip();

    if (const Cut cut = FindCut(); cut.cut) {
        // A cut text is a short name: the lines above the sign's, then its line filled up to the sign.
        auto draw = [](const Glyph& g, const RECT& at) {
            if (g.texture >= 0)
                g_engine->DrawTexture(static_cast<unsigned>(g.texture), at, nullptr, 0xFFFFFFFF, 0.0f);
        };
        int x = cut.line < cut.end ? glyphs[static_cast<std::size_t>(cut.line)]->rect.left : cut.x;
        for (int i = 0; i < cut.end; ++i) {
            const Glyph& g = *glyphs[static_cast<std::size_t>(i)];
            if (i < cut.line) {
                draw(g, g.rect);
                continue;
            }
            // Glyphs pulled up from lower lines still have rectangles down there, so they are
            // placed by a running x. The stored rectangles stay as the layout made them.
            draw(g, RECT{x, cut.y, x + TextureWidth(g), cut.y + TextureHeight(g)});
            x += TextureWidth(g);
        }
        // FindCut above has just put the matching sign into ellipsisGlyph, so it must run before
        // this line.
        const Glyph& sign = *ellipsisGlyph;
        draw(sign, RECT{cut.x, cut.y, cut.x + TextureWidth(sign), cut.y + TextureHeight(sign)});
        dirty = false;
        return;
    }

    // Line tops in screen rows; a line that starts past the last glyph (after a final line feed) is empty.
    const int count = GlyphCount();
    const int lines = static_cast<int>(lineStarts.size());
    auto lineTop = [&](int line) {
        const int start = lineStarts[static_cast<std::size_t>(line)];
        // Glyph rectangles are the view's own, while the clip is in screen rows, hence the origin.
        // INT_MAX for an empty last line keeps the tops in ascending order, which both searches
        // below need.
        return start < count ? glyphs[static_cast<std::size_t>(start)]->rect.top + g_engine->Origin().y : INT_MAX;
    };
    // The first line drawn is the last one starting at or above the clip's top, the last one the last
    // starting above its bottom; one more line on each side covers glyphs taller than their line.
    int lo = 0, hi = lines;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (lineTop(mid) <= clip.top)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int firstLine = std::max(0, lo - 2);
    lo = 0;
    hi = lines;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (lineTop(mid) < clip.bottom)
            lo = mid + 1;
        else
            hi = mid;
    }
    const int lastLine = std::min(lines - 1, lo);
    const int firstGlyph = lineStarts[static_cast<std::size_t>(firstLine)];
    const int endGlyph = lastLine + 1 < lines ? lineStarts[static_cast<std::size_t>(lastLine + 1)] : count;
    for (int i = std::max(firstGlyph, 0); i < std::min(endGlyph, count); ++i) {
        const Glyph& g = *glyphs[static_cast<std::size_t>(i)];
        if (g.texture >= 0)
            g_engine->DrawTexture(static_cast<unsigned>(g.texture), g.rect, nullptr, 0xFFFFFFFF, 0.0f);
    }

    dirty = false;
}
