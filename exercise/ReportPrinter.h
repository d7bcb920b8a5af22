// The printed results report: a few header lines, then the rows of the student's worksheet, one line
// each, cells in columns half a page wide, on as many pages as the rows need.
#pragma once

#include "platform/print/Printer.h"

#include <xercesc/dom/DOMElement.hpp>

#include <map>
#include <string>

// Prints the rows of the first Table element in `sheet` (a SpreadsheetML Worksheet element; prefixes on
// element names are ignored) on the printer context `dc` as one document titled "Print1: Printing":
// first each header entry as caption and value, in the map's order, then an empty line, then for each Row
// its Data texts (a row equal to a header entry left out), an empty Row giving an empty line. Cells stand
// in columns half the line wide, a wide first cell pushing the second right; a cell wraps inside its
// column, and every line keeps inside the printable area and at least 10 mm from the sheet's edges. A new
// page begins when the next line would not fit. Prints nothing without a sheet, a table or a context.
// True when the document was sent; the printing layer says why it was not (platform::LastPrintProblem).
bool PrintWorkbook(const xercesc::DOMElement* sheet, HDC dc, const std::map<std::wstring, std::wstring>& header);
