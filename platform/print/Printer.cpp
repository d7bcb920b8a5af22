// The printing calls: handle checks, text conversion and the profile lookup, with the work handed to the
// printer context behind the handle and to the spooler.
#include "platform/print/Printer.h"

#include "platform/TextEncoding.h"
#include "platform/print/PrinterContext.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace {

using platform::PrinterContext;
using platform::TracePrinting;

// The printer context behind a handle, or null (with a trace) for a null, stale or non-printer handle.
PrinterContext* PrinterOf(HDC hdc, const char* call)
{
    // Liveness is tested before the cast, since dynamic_cast reads the object and a deleted
    // context's memory may not be touched.
    auto* printer = platform::IsLiveContext(hdc) ? dynamic_cast<PrinterContext*>(hdc) : nullptr;
    if (!printer)
        TracePrinting(std::string(call) + ": not a printer's device context");
    return printer;
}

std::wstring_view Counted(LPCWSTR text, int c)
{
    // The view borrows the caller's text and needs no terminator; a count of zero gives an empty
    // view even for null text.
    return text && c > 0 ? std::wstring_view(text, c) : std::wstring_view();
}

std::wstring FromWindows1251(LPCSTR text, int c)
{
    return text && c > 0 ? platform::WideFromWindows1251(std::string_view(text, c)) : std::wstring();
}

bool Equal(LPCWSTR a, const wchar_t* b)
{
    return a && std::wcscmp(a, b) == 0;
}

}

DWORD GetProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString, DWORD nSize)
{
    if (!lpReturnedString || nSize == 0)
        return 0;
    std::wstring value = lpDefault ? lpDefault : L"";
    if (Equal(lpAppName, L"windows") && Equal(lpKeyName, L"device")) {
        // An empty name leaves `lpDefault` in place, so a caller can tell "no printer" by its own
        // default.
        if (const std::wstring name = platform::DefaultPrinterName(); !name.empty())
            value = name + L",cups,cups";
    } else {
        TracePrinting("GetProfileStringW: only the default printer is known; giving the default value");
    }
    // One place is kept for the terminator: "PDF,cups,cups" into a buffer of 5 gives "PDF," and
    // returns 4; with nSize 1 just the terminator is written. The early return for nSize 0 keeps
    // the subtraction from wrapping round.
    const std::size_t copied = std::min<std::size_t>(value.size(), nSize - 1);
    std::copy_n(value.begin(), copied, lpReturnedString);
    lpReturnedString[copied] = L'\0';
    return static_cast<DWORD>(copied);
}

HDC CreateDCW(LPCWSTR, LPCWSTR pszDevice, LPCWSTR, const void*)
{
    if (!pszDevice || !*pszDevice) {
        TracePrinting("CreateDCW: only printers are supported, and no printer was named");
        return nullptr;
    }
    // Create has traced the reason itself when it gives null, so nothing is added here.
    return platform::AdoptContext(PrinterContext::Create(pszDevice));
}

BOOL DeleteDC(HDC hdc)
{
    // Null fails without the trace that PrinterOf would write.
    if (!hdc)
        return FALSE;
    // A live context of another kind is refused here and stays alive.
    if (!PrinterOf(hdc, "DeleteDC"))
        return FALSE;
    return platform::DropContext(hdc) ? TRUE : FALSE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    const PrinterContext* printer = PrinterOf(hdc, "GetDeviceCaps");
    return printer ? printer->DeviceCaps(index) : 0;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c)
{
    PrinterContext* printer = PrinterOf(hdc, "TextOutW");
    // Null text is accepted with a count of zero and drawn as empty text, which still needs an
    // open page to succeed.
    if (!printer || c < 0 || (c > 0 && !lpString))
        return FALSE;
    return printer->Draw(x, y, Counted(lpString, c)) ? TRUE : FALSE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
    PrinterContext* printer = PrinterOf(hdc, "TextOutA");
    if (!printer || c < 0 || (c > 0 && !lpString))
        return FALSE;
    // The converted string lives until the end of this statement, long enough for the view that
    // Draw takes of it. The count is in bytes here, not wide characters.
    return printer->Draw(x, y, FromWindows1251(lpString, c)) ? TRUE : FALSE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl)
{
    PrinterContext* printer = PrinterOf(hdc, "GetTextExtentPoint32W");
    if (!printer || !psizl || c < 0 || (c > 0 && !lpString))
        return FALSE;
    // `*psizl` is written on success alone; after a failure the caller's structure holds what it
    // held before. Measuring asks for a selected font but, unlike drawing, for no open page.
    const std::optional<SIZE> size = printer->Measure(Counted(lpString, c));
    if (!size)
        return FALSE;
    *psizl = *size;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, SIZE* psizl)
{
    PrinterContext* printer = PrinterOf(hdc, "GetTextExtentPoint32A");
    if (!printer || !psizl || c < 0 || (c > 0 && !lpString))
        return FALSE;
    const std::optional<SIZE> size = printer->Measure(FromWindows1251(lpString, c));
    if (!size)
        return FALSE;
    *psizl = *size;
    return TRUE;
}

int StartDocW(HDC hdc, const DOCINFOW* lpdi)
{
    PrinterContext* printer = PrinterOf(hdc, "StartDocW");
    if (!printer)
        return SP_ERROR;
    if (!lpdi) {
        TracePrinting("StartDocW: no document information");
        return SP_ERROR;
    }
    // Refused before any job is made, so there is nothing to cancel.
    if (lpdi->lpszOutput) {
        TracePrinting("StartDocW: printing to a file is not supported");
        return SP_ERROR;
    }
    // A missing title becomes an empty one, as a view may not be built from null. The result is
    // the server's job number or SP_ERROR.
    return printer->StartDocument(lpdi->lpszDocName ? lpdi->lpszDocName : L"");
}

int StartPage(HDC hdc)
{
    PrinterContext* printer = PrinterOf(hdc, "StartPage");
    return printer ? printer->StartPage() : SP_ERROR;
}

int EndPage(HDC hdc)
{
    PrinterContext* printer = PrinterOf(hdc, "EndPage");
    return printer ? printer->EndPage() : SP_ERROR;
}

int EndDoc(HDC hdc)
{
    PrinterContext* printer = PrinterOf(hdc, "EndDoc");
    return printer ? printer->EndDocument() : SP_ERROR;
}

int AbortDoc(HDC hdc)
{
    PrinterContext* printer = PrinterOf(hdc, "AbortDoc");
    return printer ? printer->AbortDocument() : SP_ERROR;
}
