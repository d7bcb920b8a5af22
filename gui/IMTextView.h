// A view that shows text as one small texture per character, with per-character styles, optional
// wrapping at spaces within its width, and the text's extent kept in its source rectangle.
#pragma once

#include "gui/Glyph.h"
#include "gui/IMView.h"

#include <memory>
#include <string>
#include <vector>

class IMTextView : public IMView {
public:
    IMTextView() = default;
    ~IMTextView() override;
    IMTextView(const IMTextView&) = delete;
    IMTextView& operator=(const IMTextView&) = delete;

    // Draws the lines that meet the view's rectangle, clipped to it, relative to its top-left corner.
    void Draw() override;
    // Inserts `text` at glyph position `pos` (0 … glyph count) in the current style; other positions do nothing.
    virtual void Insert(int pos, const std::wstring& text);
    // Removes up to `count` glyphs from `pos` (0 … glyph count); other positions do nothing.
    virtual void Delete(int pos, int count);

    void SetText(const std::wstring& text);
    std::wstring GetText() const;
    // Positions glyphs from index `from` on (earlier ones keep their place) and stores the extent.
    void Layout(int from);

    // Each non-null argument replaces that part of the current style and of every glyph.
    void SetStyle(const DWORD* textColour, const bool* underline, const bool* bold, const bool* italic,
                  const int* fontSize, const std::wstring* fontName, const DWORD* backColour);
    // Shorthands; they return 0 so that they can be connected as signal handlers.
    long SetTextColour(DWORD colour);
    long SetBackColour(DWORD colour);
    long SetUnderline(bool on);
    long SetBold(bool on);
    long SetFontSize(int size);
    void SetChar(int index, wchar_t ch);
    // The background of glyphs `from` … `to` − 1 alone; the current style stays as it is.
    void SetCharsBackColour(int from, int to, DWORD colour);

    // Per-glyph queries; out of range they give the glyph count, an empty rectangle or an empty name.
    int GetChar(int index) const;
    RECT GetCharRect(int index) const;
    DWORD GetCharTextColour(int index) const;
    DWORD GetCharBackColour(int index) const;
    std::wstring GetCharFont(int index) const;
    int GlyphCount() const { return static_cast<int>(glyphs.size()); }
    int GetCharTexture(int index) const;
    const std::vector<int>& LineStarts() const { return lineStarts; }

    // The current style, applied to glyphs made from now on.
    DWORD GetTextColour() const { return textColour; }
    DWORD GetBackColour() const { return backColour; }
    bool GetUnderline() const { return underline; }
    bool GetBold() const { return bold; }
    bool GetItalic() const { return italic; }
    int GetFontSize() const { return fontSize; }
    const std::wstring& GetFontName() const { return fontName; }

    // Whether some glyph lies beyond the view's rectangle, so that the text is not all seen.
    bool IsCut() const;
    // The text as it is drawn: the whole text, or with `ellipsis` and a text that is cut, the part that
    // fits followed by "…".
    std::wstring ShownText() const;

    // Set directly by owners before the text is given: lay out on several lines within the width.
    bool wrap = false;
    // A text cut by the view's rectangle ends in "…" on its last whole line, so that a name that does not
    // fit says so instead of reading as a shorter name.
    bool ellipsis = false;
    // Minimum height of a line.
    int lineHeight = 16;

protected:
    // Where a cut text ends: glyphs before `line` are drawn where they are, those from `line` to `end` side
    // by side on the line at `y` (the sign's line), then "…" at (`x`, `y`).
    struct Cut {
        bool cut = false;
        int line = 0;
        int end = 0;
        int x = 0;
        int y = 0;
    };
    Cut FindCut() const;
    // The "…" glyph in the style of glyph `like`, rendered when its key changed.
    const Glyph& EllipsisLike(const Glyph& like) const;

    // Gives the glyph a reference to the texture of its key, rendering it when the key is new.
    static void Render(Glyph& glyph);
    static void ReleaseTexture(Glyph& glyph);
    static int TextureWidth(const Glyph& glyph);
    static int TextureHeight(const Glyph& glyph);

    DWORD textColour = 0xFFFFFFFF;
    DWORD backColour = 0x00AFAFAF;
    bool underline = false;
    bool bold = false;
    bool italic = false;
    int fontSize = 16;
    std::wstring fontName = L"Arial";
    std::vector<std::unique_ptr<Glyph>> glyphs;
    std::vector<int> lineStarts{0};
    // The "…" drawn after a cut text; made when first needed.
    mutable std::unique_ptr<Glyph> ellipsisGlyph;
};
