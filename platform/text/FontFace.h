// One logical font realised on a FreeType face: the object behind a font handle, answering text metrics,
// character widths and native glyph outlines at the font's size.
#pragma once

#include "platform/text/FontLocator.h"
#include "platform/text/Gdi.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace platform {

// Debug trace of the font layer (standard error).
void TraceFont(std::string_view message);
// "U+0041" for trace lines.
std::string CharName(UINT ch);

struct FontOptions {
    FontRequest request;
    int height = 0;   // as CreateFontW takes it: > 0 cell height, < 0 em height, 0 default
    bool underline = false;
    bool strikeOut = false;
    DWORD charSet = DEFAULT_CHARSET;
};

class FontFace final : public PlatformFont {
public:
    // Null, with a trace, when neither the requested face nor the fallback family can be opened.
    static std::unique_ptr<FontFace> Create(const FontOptions& options);
    ~FontFace() override;

    const TEXTMETRICW& Metrics() const { return m_metrics; }
    const std::string& Family() const { return m_family; }
    // The font file and synthetic style the face came from, for renderers that open the file themselves.
    const FontLocation& Location() const { return m_location; }
    // The em size in pixels the face is scaled to.
    double EmPixels() const { return m_emPixels; }

    // Widths from the untransformed glyph; empty when the glyph cannot be loaded.
    std::optional<ABC> CharWidths(UINT ch);
    // GetGlyphOutlineW with GGO_NATIVE: metrics always, outline bytes appended to `outline` when asked.
    bool Glyph(UINT ch, const MAT2& transform, GLYPHMETRICS& metrics, std::vector<std::uint8_t>* outline);

private:
    FontFace(std::shared_ptr<FT_LibraryRec_> library, FT_FaceRec_* face, const FontLocation& location);
    bool SetSize(const FontOptions& options);
    bool Load(UINT ch, const MAT2* transform, GLYPHMETRICS& metrics);

    std::shared_ptr<FT_LibraryRec_> m_library;
    FT_FaceRec_* m_face;
    std::string m_family;
    FontLocation m_location;
    bool m_embolden;
    double m_emPixels = 0;
    TEXTMETRICW m_metrics;
};

}
