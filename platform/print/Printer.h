// Printing in the vocabulary of the Windows graphics interface: the printer list and default printer,
// printer device contexts, text output and the document and page calls, on CUPS and cairo.
//
// A printer context renders its pages into a PDF document at the printer's default paper size (A4 when the
// printer does not say) and hands it to a CUPS job on EndDoc. Its device units are dots of 1/300 inch,
// with (0, 0) at the top-left corner of the printable area. Its default font is Liberation Sans with an
// em of 42 dots (about 10 points); other fonts from CreateFontW may be selected, their heights read as dots.
// Text is placed as with GDI's default alignment: (x, y) is the top-left corner of the text cell.
// As with GDI, every call fails on a null or invalid context.
#pragma once

#include "platform/print/Spooler.h"
#include "platform/text/Gdi.h"

using LPWSTR = WCHAR*;
using LPCSTR = const char*;

// GetDeviceCaps indices.
inline constexpr int HORZSIZE = 4;      // printable width in millimetres
inline constexpr int VERTSIZE = 6;      // printable height in millimetres
inline constexpr int HORZRES = 8;       // printable width in dots
inline constexpr int VERTRES = 10;      // printable height in dots
inline constexpr int LOGPIXELSX = 88;   // dots per inch
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;   // the whole sheet in dots
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;   // the printable area's offset on the sheet in dots
inline constexpr int PHYSICALOFFSETY = 113;

inline constexpr int SP_ERROR = -1;

struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};

struct DOCINFOW {
    int cbSize = 0;
    LPCWSTR lpszDocName = nullptr;    // the job's title
    LPCWSTR lpszOutput = nullptr;     // printing to a file is not supported: must be null
    LPCWSTR lpszDatatype = nullptr;   // ignored: the document is always PDF
    DWORD fwType = 0;
};

// The printer list is platform::LocalPrinterNames() (platform/print/Spooler.h).

// Only the default printer is answered: section "windows", key "device" gives "name,cups,cups" for the
// print server's default printer, or `lpDefault` when there is none. Any other key gives `lpDefault`.
// Copies at most nSize - 1 characters and a terminating null; returns the characters copied.
DWORD GetProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString, DWORD nSize);

// A context for the printer named `pszDevice`; driver, port and mode are ignored. Null, with a message on
// standard error, when the print server knows no such printer.
HDC CreateDCW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, const void* pdm);
// Deletes a printer context; a document still open is cancelled. FALSE for any other handle (null too).
BOOL DeleteDC(HDC hdc);

// The indices above; 0 for any other index or a context that is not a printer's.
int GetDeviceCaps(HDC hdc, int index);

// Draws `c` UTF-16 code units (or wide characters) of `lpString` with the selected font; only on a page.
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
// The same for `c` bytes of Windows-1251 text.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
// The advance width of the text and the font's cell height, in dots.
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl);
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, SIZE* psizl);

// Creates the print job titled by the document name; its id (> 0), or SP_ERROR.
int StartDocW(HDC hdc, const DOCINFOW* lpdi);
// Begin and end a page of the open document; > 0 on success, SP_ERROR otherwise.
int StartPage(HDC hdc);
int EndPage(HDC hdc);
// Ends the open page if any, finishes the document and sends it to the job; > 0 on success, SP_ERROR
// (the job cancelled) otherwise.
int EndDoc(HDC hdc);
// Drops the open document and cancels its job; > 0 on success.
int AbortDoc(HDC hdc);
