// Laying out the results report on a printer context: line height and column width from the printer's
// font, header lines, worksheet rows and page breaks.
#include "exercise/ReportPrinter.h"

#include "platform/TextEncoding.h"
#include "vfs/XmlString.h"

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

int TextWidth(HDC dc, const std::wstring& text)
{
    SIZE size;
    return GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) ? size.cx : 0;
}

int TextWidth(HDC dc, const std::string& text)
{
    SIZE size;
    return GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size) ? size.cx : 0;
}

}

bool PrintWorkbook(const DOMElement* sheet, HDC dc, const std::map<std::wstring, std::wstring>& header)
{
    const DOMElement* table = sheet ? FirstDescendant(*sheet, L"Table") : nullptr;
    if (!table || !dc)
        return false;

    const int width = GetDeviceCaps(dc, HORZRES);
    const int height = GetDeviceCaps(dc, VERTRES);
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

    int y = line;
    for (const auto& [caption, value] : header) {
        TextOutW(dc, indent, y, caption.c_str(), static_cast<int>(caption.size()));
        const int valueX = indent + std::max(width / 2, TextWidth(dc, caption) + indent);
        TextOutW(dc, valueX, y, value.c_str(), static_cast<int>(value.size()));
        y += line;
    }
    y += line;

    for (const DOMElement* row = table->getFirstElementChild(); ok && row; row = row->getNextElementSibling()) {
        if (LocalName(*row) != L"Row")
            continue;
        std::vector<const DOMElement*> cells;
        CollectDescendants(*row, L"Data", cells);
        int x = indent;
        for (const DOMElement* data : cells) {
            const std::string text = platform::Windows1251FromWide(FromXmlString(data->getTextContent()));
            TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
            x += std::max(width / 2, indent + TextWidth(dc, text));
        }
        const int rowTop = y;
        y = rowTop + line;
        // The page ends when a further line would reach its bottom edge.
        if (rowTop + 2 * line >= height) {
            ok = EndPage(dc) > 0 && StartPage(dc) > 0;
            y = line;
        }
    }

    // A document whose pages could not be opened or closed is cancelled rather than sent half made.
    if (!ok || EndPage(dc) <= 0) {
        AbortDoc(dc);
        return false;
    }
    return EndDoc(dc) > 0;
}
