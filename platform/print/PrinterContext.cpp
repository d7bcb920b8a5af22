// Rendering a printer's pages with cairo into PDF bytes, with fonts opened from the very files that the
// font layer measures, and the document's way from the first page to the print server.
#include "platform/print/PrinterContext.h"

#include "platform/print/Printer.h"
#include "platform/text/FontLocator.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <utility>

namespace platform {

namespace {

// 0.24 points to a dot.
constexpr double kPointsPerDot = 72.0 / PrinterContext::kDotsPerInch;

int Dots(double points)
{
    // Rounded to the nearest dot: A4's width of 595.28 points gives 2480 (595.28 / 0.24 = 2480.3).
    return static_cast<int>(std::lround(points / kPointsPerDot));
}
int Millimetres(double points)
{
    return static_cast<int>(std::lround(points * 25.4 / 72.0));
}

// cairo calls this as it produces PDF output, even while the surface is being finished or
// destroyed. `closure` is the context's m_pdf, which must therefore outlive the surface.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Device dots to the page's points; the offset to the printable area is added for drawing only.
cairo_matrix_t DotsToPoints()
{
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, kPointsPerDot, kPointsPerDot);
    return matrix;
}

}

// Owns one reference to each object. Either may still be null when ScaledFont gives up halfway,
// hence the tests in the destructor.
struct PrinterContext::CairoFont {
    cairo_font_face_t* face = nullptr;
    cairo_scaled_font_t* scaled = nullptr;
    ~CairoFont()
    {
        if (scaled)
            cairo_scaled_font_destroy(scaled);
        if (face)
            cairo_font_face_destroy(face);
    }
};

std::unique_ptr<PrinterContext> PrinterContext::Create(std::wstring_view name)
{
    // Also empty when the server cannot be reached, in which case the trace holds the connection
    // error before this message.
    const std::optional<PaperSize> paper = PrinterPaper(name);
    if (!paper) {
        TracePrinting("the print server knows no printer named \"" + Utf8FromWide(name) + "\"");
        return nullptr;
    }
    FontOptions options;
    options.request.face = L"Liberation Sans";
    options.request.russian = true;
    // Negative as in GDI, where that asks for an em of this size and a positive height for the
    // whole cell. 42 dots are 10.08 points.
    options.height = -kDefaultEmDots;
    options.charSet = RUSSIAN_CHARSET;
    std::unique_ptr<FontFace> font = FontFace::Create(options);
    if (!font) {
        TracePrinting("no font for printing on \"" + Utf8FromWide(name) + "\"");
        return nullptr;
    }
    std::unique_ptr<PrinterContext> context(new PrinterContext(std::wstring(name), *paper));
    // `font` is the current selection and does not own; `ownFont` keeps the default face alive.
    // The pointer is taken first because the move empties the local one.
    context->font = font.get();
    context->ownFont = std::move(font);
    return context;
}

PrinterContext::PrinterContext(std::wstring name, const PaperSize& paper) : m_name(std::move(name)), m_paper(paper)
{}

PrinterContext::~PrinterContext()
{
    // The job is cancelled before DropDocument, which sets m_job to zero. Otherwise it would stay
    // on the server waiting for a document.
    if (m_job > 0) {
        TracePrinting("the context of \"" + Utf8FromWide(m_name) + "\" is deleted with job " + std::to_string(m_job) +
                      " unfinished; cancelling it");
        CancelPrintJob(m_name, m_job);
    }
    DropDocument();
}

int PrinterContext::DeviceCaps(int index) const
{
    // PaperSize is in points. The printable area is the sheet less its margins, while the PHYSICAL
    // indices below use the whole sheet and the offsets.
    const double width = m_paper.width - m_paper.left - m_paper.right;
    const double height = m_paper.height - m_paper.top - m_paper.bottom;
    switch (index) {
    case HORZSIZE:
        return Millimetres(width);
    case VERTSIZE:
        return Millimetres(height);
    case HORZRES:
        return Dots(width);
    case VERTRES:
        return Dots(height);
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kDotsPerInch;
    case PHYSICALWIDTH:
        return Dots(m_paper.width);
    case PHYSICALHEIGHT:
        return Dots(m_paper.height);
    case PHYSICALOFFSETX:
        return Dots(m_paper.left);
    case PHYSICALOFFSETY:
        return Dots(m_paper.top);
    default:
        TracePrinting("GetDeviceCaps: index " + std::to_string(index) + " is not supported");
        return 0;
    }
}

FontFace* PrinterContext::SelectedFont(const char* call) const
{
    // The selection may be null or another kind of object; both come out as null here, and Draw
    // and Measure then fail.
    auto* selected = dynamic_cast<FontFace*>(font);
    if (!selected)
        TracePrinting(std::string(call) + ": no font selected");
    return selected;
}

cairo_scaled_font_t* PrinterContext::ScaledFont(FontFace& selected)
{
    const FontLocation& location = selected.Location();
    const double em = selected.EmPixels();
    const double* m = location.hasMatrix ? location.matrix : nullptr;
    // A font without a matrix is keyed by the identity (1, 0, 0, 1), so it shares its entry with
    // one that states the identity outright.
    const FontKey key{location.file, location.index, em,           location.embolden,
                      m ? m[0] : 1,  m ? m[1] : 0,   m ? m[2] : 0, m ? m[3] : 1};
    // The cache owns the scaled font until the context is destroyed; callers must not release the
    // pointer.
    if (auto found = m_fonts.find(key); found != m_fonts.end())
        return found->second->scaled;

    auto cairoFont = std::make_unique<CairoFont>();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(location.file.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, location.index);
    FcPatternAddBool(pattern, FC_EMBOLDEN, location.embolden ? FcTrue : FcFalse);
    cairoFont->face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);

    // FreeType's matrix has y upwards, cairo's downwards: the off-diagonal terms change sign.
    cairo_matrix_t fontMatrix;
    // cairo takes the terms as xx, yx, xy, yy, so the key's third matrix term comes before its
    // second. A slant of 0.2 at an em of 42 gives xy = -8.4: points above the baseline, where y is
    // negative, move right.
    cairo_matrix_init(&fontMatrix, em * std::get<4>(key), -em * std::get<6>(key), -em * std::get<5>(key),
                      em * std::get<7>(key), 0, 0);
    // This must be the same scale as StartPage sets on the page, because cairo expects a scaled
    // font and the context drawing with it to agree in all but translation.
    const cairo_matrix_t ctm = DotsToPoints();
    // Unhinted metrics, as the font layer measures, so what is measured is what is drawn.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairoFont->scaled = cairo_scaled_font_create(cairoFont->face, &fontMatrix, &ctm, options);
    cairo_font_options_destroy(options);
    // cairo reports failure through an object in an error state, not through null. The failed font
    // is freed on return and not cached, so the next call tries again.
    if (cairo_scaled_font_status(cairoFont->scaled) != CAIRO_STATUS_SUCCESS) {
        TracePrinting("cairo cannot use " + location.file + ": " +
                      cairo_status_to_string(cairo_scaled_font_status(cairoFont->scaled)));
        return nullptr;
    }
    // Taken before the move, which leaves `cairoFont` empty.
    cairo_scaled_font_t* scaled = cairoFont->scaled;
    m_fonts.emplace(key, std::move(cairoFont));
    return scaled;
}

bool PrinterContext::Draw(int x, int y, std::wstring_view text)
{
    if (!m_pageOpen) {
        TracePrinting("TextOut: no page is open");
        return false;
    }
    FontFace* selected = SelectedFont("TextOut");
    cairo_scaled_font_t* scaled = selected ? ScaledFont(*selected) : nullptr;
    if (!scaled)
        return false;
    const std::string utf8 = Utf8FromWide(text);
    cairo_set_scaled_font(m_cairo, scaled);
    // cairo puts text on its baseline, while (x, y) is the top of the cell. With y = 100 and an
    // ascent of 38 the baseline lies at 138.
    cairo_move_to(m_cairo, x, y + selected->Metrics().tmAscent);
    cairo_show_text(m_cairo, utf8.c_str());
    // An error sticks to a cairo context: once one occurs, later text on this page fails too, and
    // EndPage reports it.
    if (cairo_status(m_cairo) != CAIRO_STATUS_SUCCESS) {
        TracePrinting(std::string("TextOut: ") + cairo_status_to_string(cairo_status(m_cairo)));
        return false;
    }
    return true;
}

std::optional<SIZE> PrinterContext::Measure(std::wstring_view text)
{
    FontFace* selected = SelectedFont("GetTextExtentPoint32");
    cairo_scaled_font_t* scaled = selected ? ScaledFont(*selected) : nullptr;
    if (!scaled)
        return std::nullopt;
    cairo_text_extents_t extents;
    cairo_scaled_font_text_extents(scaled, Utf8FromWide(text).c_str(), &extents);
    // The advance is already in dots, as the font was made with the dots-to-points matrix. Empty
    // text is 0 wide but still a full cell high.
    return SIZE{static_cast<LONG>(std::lround(extents.x_advance)), selected->Metrics().tmHeight};
}

int PrinterContext::Fail(const std::string& message)
{
    TracePrinting(message);
    return SP_ERROR;
}

void PrinterContext::DropDocument()
{
    // Safe to repeat and on a half-opened document, since the pointers are tested and then reset.
    // Destroying the surface can still append to m_pdf, so the bytes are cleared last. The job on
    // the server is not touched: callers cancel it first.
    if (m_cairo)
        cairo_destroy(m_cairo);
    if (m_surface)
        cairo_surface_destroy(m_surface);
    m_cairo = nullptr;
    m_surface = nullptr;
    m_pageOpen = false;
    m_job = 0;
    m_pdf.clear();
}

int PrinterContext::StartDocument(std::wstring_view documentName)
{
    if (m_job > 0)
        return Fail("StartDoc: a document is already open on \"" + Utf8FromWide(m_name) + "\"");
    // The job comes before the surface, so a refusing server leaves nothing to undo.
    // CreatePrintJob has traced the reason by then.
    const int job = CreatePrintJob(m_name, documentName, m_paper.media);
    if (job <= 0)
        return SP_ERROR;
    m_pdf.clear();
    m_surface = cairo_pdf_surface_create_for_stream(AppendBytes, &m_pdf, m_paper.width, m_paper.height);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        const std::string reason = cairo_status_to_string(cairo_surface_status(m_surface));
        // m_job is not set yet, so the local number is the one to cancel.
        CancelPrintJob(m_name, job);
        DropDocument();
        return Fail("StartDoc: cairo cannot make a PDF document: " + reason);
    }
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, Utf8FromWide(documentName).c_str());
    // Set once the surface works: m_job > 0 means an open document with a usable surface, and the
    // other calls test just that.
    m_job = job;
    m_documentName = documentName;
    return job;
}

int PrinterContext::StartPage()
{
    if (m_job <= 0)
        return Fail("StartPage: no document is open");
    if (m_pageOpen)
        return Fail("StartPage: a page is already open");
    m_cairo = cairo_create(m_surface);
    // The margins are in points, so the translation must precede the scale; the other way round
    // they would be read as dots. With a left margin of 18, x = 75 lands at 18 + 75 * 0.24 = 36
    // points.
    cairo_translate(m_cairo, m_paper.left, m_paper.top);
    cairo_scale(m_cairo, kPointsPerDot, kPointsPerDot);
    cairo_set_source_rgb(m_cairo, 0, 0, 0);
    m_pageOpen = true;
    return 1;
}

int PrinterContext::EndPage()
{
    if (!m_pageOpen)
        return Fail("EndPage: no page is open");
    cairo_show_page(m_cairo);
    // Read before the context is destroyed, as the status goes with it. The page counts as closed
    // even on an error, so the document can still be ended or aborted.
    const cairo_status_t status = cairo_status(m_cairo);
    cairo_destroy(m_cairo);
    m_cairo = nullptr;
    m_pageOpen = false;
    if (status != CAIRO_STATUS_SUCCESS)
        return Fail(std::string("EndPage: ") + cairo_status_to_string(status));
    return 1;
}

int PrinterContext::EndDocument()
{
    if (m_job <= 0)
        return Fail("EndDoc: no document is open");
    // A page left open is ended here. If that fails, the steps below still finish the surface,
    // cancel the job and free the document.
    bool ok = !m_pageOpen || EndPage() > 0;
    // Finishing writes the rest of the PDF through AppendBytes; before this m_pdf is incomplete
    // and must not be sent.
    cairo_surface_finish(m_surface);
    if (const cairo_status_t status = cairo_surface_status(m_surface); status != CAIRO_STATUS_SUCCESS) {
        TracePrinting(std::string("EndDoc: cairo cannot finish the PDF document: ") + cairo_status_to_string(status));
        ok = false;
    }
    // A document with a failed page or surface is never sent. Any failure, in drawing or in
    // sending, leads to the cancellation below.
    ok = ok && SendPrintDocument(m_name, m_job, m_documentName, m_pdf);
    if (!ok)
        CancelPrintJob(m_name, m_job);
    DropDocument();
    return ok ? 1 : SP_ERROR;
}

int PrinterContext::AbortDocument()
{
    if (m_job <= 0)
        return Fail("AbortDoc: no document is open");
    const bool cancelled = CancelPrintJob(m_name, m_job);
    // The document is dropped even if the server refuses to cancel, so the context can start a new
    // one although this call returns SP_ERROR.
    DropDocument();
    return cancelled ? 1 : SP_ERROR;
}

}
