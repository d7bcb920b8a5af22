// Font queries in the vocabulary of the Windows graphics interface: a screen device context, logical fonts,
// text metrics, character widths and glyph outlines in TrueType's native record form, answered from
// fontconfig and FreeType. Nothing here draws pixels; glyphs are rasterised above this layer.
// For the user-interface thread only: contexts and fonts are not locked.
#pragma once

#include "platform/Win32Types.h"

using WCHAR = wchar_t;
using LPCWSTR = const WCHAR*;
using LPVOID = void*;

// Graphics objects. A font is a graphics object, so a font handle converts to HGDIOBJ as callers expect.
struct PlatformGdiObject {
    virtual ~PlatformGdiObject() = default;
    PlatformGdiObject(const PlatformGdiObject&) = delete;
    PlatformGdiObject& operator=(const PlatformGdiObject&) = delete;
protected:
    PlatformGdiObject() = default;
};
struct PlatformFont : PlatformGdiObject {
protected:
    PlatformFont() = default;
};
struct PlatformDeviceContext;
using HGDIOBJ = PlatformGdiObject*;
using HFONT = PlatformFont*;
using HDC = PlatformDeviceContext*;

inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_SEMIBOLD = 600;
inline constexpr int FW_BOLD = 700;

inline constexpr DWORD ANSI_CHARSET = 0;
inline constexpr DWORD DEFAULT_CHARSET = 1;
inline constexpr DWORD RUSSIAN_CHARSET = 204;
inline constexpr DWORD OUT_DEFAULT_PRECIS = 0;
inline constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
inline constexpr DWORD DEFAULT_QUALITY = 0;
inline constexpr DWORD DEFAULT_PITCH = 0;

// Bits of TEXTMETRICW::tmPitchAndFamily (a set "fixed pitch" bit means a proportional font).
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01;
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;

inline constexpr UINT GGO_NATIVE = 2;
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;

inline constexpr DWORD TT_POLYGON_TYPE = 24;
inline constexpr WORD TT_PRIM_LINE = 1;
inline constexpr WORD TT_PRIM_QSPLINE = 2;
inline constexpr WORD TT_PRIM_CSPLINE = 3;

struct TEXTMETRICW {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 0;
    LONG tmDigitizedAspectY = 0;
    WCHAR tmFirstChar = 0;
    WCHAR tmLastChar = 0;
    WCHAR tmDefaultChar = 0;
    WCHAR tmBreakChar = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};

// Horizontal extent of a character: left bearing, black-box width, right bearing; their sum is the advance.
struct ABC {
    int abcA = 0;
    UINT abcB = 0;
    int abcC = 0;
};

struct GLYPHMETRICS {
    UINT gmBlackBoxX = 0;
    UINT gmBlackBoxY = 0;
    POINT gmptGlyphOrigin;   // upper-left corner of the black box, y upwards from the baseline
    short gmCellIncX = 0;
    short gmCellIncY = 0;
};

// 16.16 fixed point: the number is value + fract / 65536.
struct FIXED {
    WORD fract = 0;
    short value = 0;
};

struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};

struct POINTFX {
    FIXED x;
    FIXED y;
};

// A native outline is a sequence of polygons, each a header followed by curve records up to `cb` bytes
// from the header's start. A curve record is 4 + 8 * cpfx bytes long and continues from the previous
// record's last point (from pfxStart for the first). Polygons are closed: when the last record does not
// end at pfxStart, a straight edge back to it is implied.
struct TTPOLYGONHEADER {
    DWORD cb = 0;
    DWORD dwType = 0;
    POINTFX pfxStart;
};

// TT_PRIM_LINE: a polyline through the points. TT_PRIM_QSPLINE: quadratic B-spline; every point but the
// last is a control point, and between two consecutive control points lies an implied on-curve point at
// their midpoint; the last point is on the curve. TT_PRIM_CSPLINE: cubic Béziers, three points each
// (two control points, then the end point).
struct TTPOLYCURVE {
    WORD wType = 0;
    WORD cpfx = 0;
    POINTFX apfx[1];
};

static_assert(sizeof(FIXED) == 4 && sizeof(POINTFX) == 8);
static_assert(sizeof(TTPOLYGONHEADER) == 16 && sizeof(TTPOLYCURVE) == 12);

// A device context that answers font queries; the window is ignored, as every context here is the screen's.
// Starts with a default font selected (the system's sans-serif face, 16-pixel cell).
HDC GetDC(HWND hWnd);
// 1 when `hdc` was a context from GetDC and is now released, 0 otherwise.
int ReleaseDC(HWND hWnd, HDC hdc);

// A logical font. A positive height is the cell height (ascent + descent), a negative one the em height,
// 0 the default 16-pixel cell. Weight 600 and above asks for a bold face, `bItalic` for an italic one;
// underline and strike-out are only reported back in the text metrics. RUSSIAN_CHARSET prefers faces
// covering Russian. Width, escapement, orientation, precision, quality and pitch are not supported: a
// non-zero width, escapement or orientation is traced and ignored. A face the system does not know falls
// back to DejaVu Sans. Null only when no usable font file exists at all.
HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName);
// Selects a font into the context; returns the font selected before, or null when either handle is invalid.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// Deletes a font. FALSE for an invalid handle or a font still selected into a context. The default font of
// contexts is a stock object: deleting it does nothing and succeeds.
BOOL DeleteObject(HGDIOBJ ho);

// Metrics of the context's font. FALSE for an invalid context or a null pointer.
BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm);
// ABC widths of the characters wFirst..wLast (whole pixels, unhinted outlines) into lpABC[0..wLast-wFirst].
// A character missing from the font gets the font's missing-glyph widths.
BOOL GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, ABC* lpABC);
// The glyph of `uChar` in the context's font. Only GGO_NATIVE is supported: the outline in TrueType native
// records, 16.16 pixel coordinates with y upwards from the baseline, transformed by `lpmat2` (required;
// identity for the plain glyph). With a null buffer or a size of 0 the result is the byte count needed;
// otherwise the outline is copied and its byte count returned. A character without contours (a space) has
// 0 bytes. `lpgm` (required) receives the glyph metrics in either case. GDI_ERROR for invalid arguments, an
// unsupported format, a buffer smaller than the outline, or a glyph the font engine cannot load.
DWORD GetGlyphOutlineW(HDC hdc, UINT uChar, UINT fuFormat, GLYPHMETRICS* lpgm, DWORD cjBuffer, LPVOID pvBuffer,
                       const MAT2* lpmat2);
