// The object behind a printer's device context: a document of pages drawn with cairo into an in-memory
// PDF at the printer's paper size, in dots of 1/300 inch from the printable area's top-left corner, and
// handed to a CUPS job when it ends.
#pragma once

#include "platform/print/Printer.h"
#include "platform/text/DeviceContext.h"
#include "platform/text/FontFace.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

struct _cairo;
struct _cairo_surface;
struct _cairo_font_face;
struct _cairo_scaled_font;

namespace platform {

class PrinterContext final : public PlatformDeviceContext {
public:
    static constexpr int kDotsPerInch = 300;
    // The default font's em in dots: 10 points, rounded.
    static constexpr int kDefaultEmDots = 42;

    // Null, with a message, when the server knows no printer `name` or the default font cannot be opened.
    static std::unique_ptr<PrinterContext> Create(std::wstring_view name);
    ~PrinterContext() override;

    bool IsPrinter() const override { return true; }

    int DeviceCaps(int index) const;
    bool Draw(int x, int y, std::wstring_view text);
    std::optional<SIZE> Measure(std::wstring_view text);

    int StartDocument(std::wstring_view documentName);
    int StartPage();
    int EndPage();
    int EndDocument();
    int AbortDocument();

private:
    // A cairo rendering of one selected font, keyed by what makes its glyphs.
    using FontKey = std::tuple<std::string, int, double, bool, double, double, double, double>;
    struct CairoFont;

    PrinterContext(std::wstring name, const PaperSize& paper);
    FontFace* SelectedFont(const char* call) const;
    _cairo_scaled_font* ScaledFont(FontFace& font);
    int Fail(const std::string& message);
    void DropDocument();

    std::wstring m_name;
    PaperSize m_paper;
    std::map<FontKey, std::unique_ptr<CairoFont>> m_fonts;
    // The open document: its job, its PDF bytes, the surface writing them and the page's drawing context.
    int m_job = 0;
    std::wstring m_documentName;
    std::vector<std::uint8_t> m_pdf;
    _cairo_surface* m_surface = nullptr;
    _cairo* m_cairo = nullptr;
    bool m_pageOpen = false;
};

}
