// Laying out the results report on a printer context: line height and column width from the printer's
// font, header lines, worksheet rows and page breaks.
#include "exercise/ReportPrinter.h"

#include "xml/XmlString.h"

#include <xercesc/dom/DOMNode.hpp>

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using xercesc::DOMElement;
using xercesc::DOMNode;

// The element's name without a prefix, whether the document was parsed with namespaces or not.
std::wstring LocalName(const DOMElement& element)
{
    const XMLCh* local = element.getLocalName();
    std::wstring name = FromXmlString(local ? local : element.getTagName());
    if (const std::size_t colon = name.rfind(L':'); colon != std::wstring::npos)
        name.erase(0, colon + 1);
    return name;
}

// The first element named `name` below `root`, depth first in document order.
const DOMElement* FirstDescendant(const DOMElement& root, std::wstring_view name)
{
    for (const DOMElement* child = root.getFirstElementChild(); child; child = child->getNextElementSibling()) {
        if (LocalName(*child) == name)
            return child;
        if (const DOMElement* found = FirstDescendant(*child, name))
            return found;
    }
    return nullptr;
}

// Every element named `name` below `root`, in document order.
void CollectDescendants(const DOMElement& root, std::wstring_view name, std::vector<const DOMElement*>& out)
{
    for (const DOMElement* child = root.getFirstElementChild(); child; child = child->getNextElementSibling()) {
        if (LocalName(*child) == name)
            out.push_back(child);
        else
            CollectDescendants(*child, name, out);
    }
}

int TextWidth(HDC dc, std::wstring_view text)
{
    SIZE size;
    return GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size) ? size.cx : 0;
}

bool IsLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The text broken into lines no wider than `width`: at blanks where it can be, inside a word that is wider
// than a line by itself, and at every line feed.
std::vector<std::wstring> Lines(HDC dc, const std::wstring& text, int width)
{
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    do {
        const std::size_t feed = text.find(L'\n', start);
        std::wstring rest = text.substr(start, feed == std::wstring::npos ? std::wstring::npos : feed - start);
        start = feed == std::wstring::npos ? text.size() + 1 : feed + 1;
        while (TextWidth(dc, rest) > width) {
            // The longest beginning that fits, found by halving; at least one character goes on each line.
            std::size_t low = 1, high = rest.size();
            while (low < high) {
                const std::size_t mid = (low + high + 1) / 2;
                if (TextWidth(dc, std::wstring_view(rest).substr(0, mid)) <= width)
                    low = mid;
                else
                    high = mid - 1;
            }
            std::size_t cut = low;
            if (const std::size_t blank = rest.rfind(L' ', cut); blank != std::wstring::npos && blank > 0)
                cut = blank;
            else if (IsLowSurrogate(rest[cut]) && cut > 1)
                --cut;   // a character above the first plane stays whole
            lines.push_back(rest.substr(0, cut));
            const std::size_t next = rest.find_first_not_of(L' ', cut);
            rest = next == std::wstring::npos ? std::wstring() : rest.substr(next);
        }
        lines.push_back(rest);
    } while (start <= text.size());
    return lines;
}

// Where the report may put ink, in device units from the printable area's top-left corner: inside the
// printable area, and at least kMarginMm from every edge of the sheet.
struct Area {
    int left, top, right, bottom;
};

constexpr int kMarginMm = 10;

Area PrintArea(HDC dc, int indent, int line)
{
    const int width = GetDeviceCaps(dc, HORZRES);
    const int height = GetDeviceCaps(dc, VERTRES);
    const int marginX = GetDeviceCaps(dc, LOGPIXELSX) * kMarginMm * 10 / 254 + 1;
    const int marginY = GetDeviceCaps(dc, LOGPIXELSY) * kMarginMm * 10 / 254 + 1;
    const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    const int sheetWidth = GetDeviceCaps(dc, PHYSICALWIDTH), sheetHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
    Area area{std::max(indent, marginX - offsetX), std::max(line, marginY - offsetY), width, height};
    if (sheetWidth > 0)
        area.right = std::min(width, sheetWidth - offsetX - marginX);
    if (sheetHeight > 0)
        area.bottom = std::min(height, sheetHeight - offsetY - marginY);
    return area;
}

// Lays the report's lines out on pages: each row's cells in columns, wrapped inside the area.
class Pages {
public:
    Pages(HDC dc, const Area& area, int indent, int line) : m_dc(dc), m_area(area), m_indent(indent), m_line(line)
    {
        m_y = area.top;
    }

    bool Row(const std::vector<std::wstring>& cells)
    {
        const int half = (m_area.right - m_area.left) / 2;
        const int widest = m_area.left + (m_area.right - m_area.left) * 3 / 4;
        std::vector<int> x{m_area.left};
        for (std::size_t i = 0; i + 1 < cells.size(); ++i)
            x.push_back(std::max(x.back() + m_indent,
                                 std::min(x.back() + std::max(half, TextWidth(m_dc, cells[i]) + m_indent), widest)));
        std::vector<std::vector<std::wstring>> lines;
        std::size_t count = 1;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const int end = i + 1 < cells.size() ? x[i + 1] - m_indent : m_area.right;
            lines.push_back(Lines(m_dc, cells[i], std::max(end - x[i], m_indent)));
            count = std::max(count, lines.back().size());
        }
        bool ok = true;
        for (std::size_t n = 0; n < count; ++n) {
            // A new page starts where the next line would cross the area's bottom.
            if (m_y + m_line > m_area.bottom && m_y > m_area.top) {
                ok = ok && EndPage(m_dc) > 0 && StartPage(m_dc) > 0;
                m_y = m_area.top;
            }
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (n < lines[i].size() && !lines[i][n].empty())
                    TextOutW(m_dc, x[i], m_y, lines[i][n].c_str(), static_cast<int>(lines[i][n].size()));
            m_y += m_line;
        }
        return ok;
    }

private:
    HDC m_dc;
    Area m_area;
    int m_indent;
    int m_line;
    int m_y = 0;
};

}

bool PrintWorkbook(const DOMElement* sheet, HDC dc, const std::map<std::wstring, std::wstring>& header)
{
    const DOMElement* table = sheet ? FirstDescendant(*sheet, L"Table") : nullptr;
    if (!table || !dc)
        return false;

    TEXTMETRICW metrics;
    if (!GetTextMetricsW(dc, &metrics)) {
        std::cerr << "report: the printer's font has no metrics; nothing is printed\n";
        return false;
    }
    const int indent = metrics.tmAveCharWidth;
    const int line = metrics.tmHeight + metrics.tmExternalLeading;

    DOCINFOW info;
    info.cbSize = sizeof info;
    info.lpszDocName = L"Print1: Printing";
    if (StartDocW(dc, &info) <= 0)
        return false;
    bool ok = StartPage(dc) > 0;

    Pages pages(dc, PrintArea(dc, indent, line), indent, line);
    for (const auto& [caption, value] : header)
        ok = ok && pages.Row({caption, value});
    ok = ok && pages.Row({});

    for (const DOMElement* row = table->getFirstElementChild(); ok && row; row = row->getNextElementSibling()) {
        if (LocalName(*row) != L"Row")
            continue;
        std::vector<const DOMElement*> data;
        CollectDescendants(*row, L"Data", data);
        std::vector<std::wstring> cells;
        for (const DOMElement* cell : data)
            cells.push_back(FromXmlString(cell->getTextContent()));
        // A row that says what a header line says already (the sheet's own naming row) is not printed twice.
        if (cells.size() == 2 && header.count(cells[0]) && header.at(cells[0]) == cells[1])
            continue;
        ok = pages.Row(cells);
    }

    // A document whose pages could not be opened or closed is cancelled rather than sent half made.
    if (!ok || EndPage(dc) <= 0) {
        AbortDoc(dc);
        return false;
    }
    return EndDoc(dc) > 0;
}
