// The graphics-interface handles for font queries: device contexts with their selected font, font objects,
// handle validation, and the query calls, which hand the work to the selected font's FreeType face.
#include "platform/text/Gdi.h"

#include "platform/text/DeviceContext.h"
#include "platform/text/FontFace.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::FontFace;
using platform::TraceFont;

// Every live font handle with the object it owns, so a stale or foreign handle is refused instead of followed.
std::map<HGDIOBJ, std::unique_ptr<FontFace>>& LiveFonts()
{
    static std::map<HGDIOBJ, std::unique_ptr<FontFace>> fonts;
    return fonts;
}

bool IsContext(HDC hdc)
{
    return platform::IsLiveContext(hdc);
}

// The font contexts start with; created on first use and never deleted.
FontFace* StockFont()
{
    static const std::unique_ptr<FontFace> font = [] {
        platform::FontOptions options;
        options.height = 16;
        return FontFace::Create(options);
    }();
    return font.get();
}

// The shared stock font, or a context's own default font while that context lives.
bool IsStock(HGDIOBJ object)
{
    if (!object)
        return false;
    return object == StockFont() ||
           platform::AnyContext([object](const PlatformDeviceContext& dc) { return dc.ownFont.get() == object; });
}

bool IsFont(HGDIOBJ object)
{
    return object && (LiveFonts().count(object) != 0 || IsStock(object));
}

// The font selected into a valid context, or null (with a trace) when there is none.
FontFace* FontOf(HDC hdc, const char* call)
{
    if (!IsContext(hdc)) {
        TraceFont(std::string(call) + ": invalid device context");
        return nullptr;
    }
    auto* font = dynamic_cast<FontFace*>(hdc->font);
    if (!font)
        TraceFont(std::string(call) + ": no font selected");
    return font;
}

}

HDC GetDC(HWND)
{
    auto context = std::make_unique<PlatformDeviceContext>();
    context->font = StockFont();
    return platform::AdoptContext(std::move(context));
}

int ReleaseDC(HWND, HDC hdc)
{
    // Printer contexts are deleted with DeleteDC, not released.
    if (!IsContext(hdc) || hdc->IsPrinter())
        return 0;
    return platform::DropContext(hdc) ? 1 : 0;
}

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD, DWORD, DWORD, DWORD, LPCWSTR pszFaceName)
{
    if (cWidth != 0 || cEscapement != 0 || cOrientation != 0)
        TraceFont("CreateFontW: width, escapement and orientation are not supported and are ignored");
    platform::FontOptions options;
    options.request.face = pszFaceName ? pszFaceName : L"";
    options.request.weight = std::clamp(cWeight == FW_DONTCARE ? FW_NORMAL : cWeight, 1, 1000);
    options.request.italic = bItalic != 0;
    options.request.russian = iCharSet == RUSSIAN_CHARSET;
    options.height = cHeight;
    options.underline = bUnderline != 0;
    options.strikeOut = bStrikeOut != 0;
    options.charSet = iCharSet;
    std::unique_ptr<FontFace> font = FontFace::Create(options);
    if (!font) {
        TraceFont("CreateFontW: no usable font for \"" + platform::Utf8FromWide(options.request.face) + "\"");
        return nullptr;
    }
    HFONT handle = font.get();
    LiveFonts().emplace(handle, std::move(font));
    return handle;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    if (!IsContext(hdc) || !h)
        return nullptr;
    // A context's own default font goes into that context only, as it dies with it.
    const bool shared = h == StockFont() || LiveFonts().count(h) != 0;
    if (!shared && h != hdc->ownFont.get())
        return nullptr;
    return std::exchange(hdc->font, h);
}

BOOL DeleteObject(HGDIOBJ ho)
{
    if (IsStock(ho))
        return TRUE;
    if (!IsFont(ho))
        return FALSE;
    if (platform::AnyContext([ho](const PlatformDeviceContext& dc) { return dc.font == ho; }))
        return FALSE;
    LiveFonts().erase(ho);
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm)
{
    FontFace* font = FontOf(hdc, "GetTextMetricsW");
    if (!font || !lptm)
        return FALSE;
    *lptm = font->Metrics();
    return TRUE;
}

BOOL GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, ABC* lpABC)
{
    FontFace* font = FontOf(hdc, "GetCharABCWidthsW");
    if (!font || !lpABC || wLast < wFirst)
        return FALSE;
    // Computed into a scratch array so a failure leaves the caller's array untouched.
    std::vector<ABC> widths;
    widths.reserve(wLast - wFirst + 1);
    for (UINT ch = wFirst;; ++ch) {
        const std::optional<ABC> abc = font->CharWidths(ch);
        if (!abc)
            return FALSE;
        widths.push_back(*abc);
        if (ch == wLast)
            break;
    }
    std::copy(widths.begin(), widths.end(), lpABC);
    return TRUE;
}

DWORD GetGlyphOutlineW(HDC hdc, UINT uChar, UINT fuFormat, GLYPHMETRICS* lpgm, DWORD cjBuffer, LPVOID pvBuffer,
                       const MAT2* lpmat2)
{
    FontFace* font = FontOf(hdc, "GetGlyphOutlineW");
    if (!font || !lpgm || !lpmat2)
        return GDI_ERROR;
    if (fuFormat != GGO_NATIVE) {
        TraceFont("GetGlyphOutlineW: only GGO_NATIVE is supported, not format " + std::to_string(fuFormat));
        return GDI_ERROR;
    }
    std::vector<std::uint8_t> outline;
    GLYPHMETRICS metrics;
    if (!font->Glyph(uChar, *lpmat2, metrics, &outline))
        return GDI_ERROR;
    *lpgm = metrics;
    const DWORD size = static_cast<DWORD>(outline.size());
    if (!pvBuffer || cjBuffer == 0)
        return size;
    if (cjBuffer < size) {
        TraceFont("GetGlyphOutlineW: the outline of " + platform::CharName(uChar) + " needs " + std::to_string(size) +
                  " bytes, the buffer holds " + std::to_string(cjBuffer));
        return GDI_ERROR;
    }
    if (size > 0)
        std::memcpy(pvBuffer, outline.data(), size);
    return size;
}
