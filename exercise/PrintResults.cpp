// The application base's printing of the student's results: the report header from the exercise's own
// fields, the rows from the workbook's sheet.
#include "exercise/IMApp.h"

#include "exercise/ReportPrinter.h"
#include "exercise/ReportWorkbook.h"
#include "exercise/SheetNames.h"
#include "platform/print/Printer.h"

#include <map>
#include <string>

long IMApp<App>::PrintResults(HDC printer)
{
    bool printed = false;
    if (workbook) {
        // The name as the sheet keeps it, characters beyond the first plane joined.
        const std::map<std::wstring, std::wstring> header = {
            {L"Название", title},
            {L"Номер ЦОР", resourceNumber},
            {L"Ученик", StoredText(studentName)},
        };
        printed = PrintWorkbook(workbook->Sheet(), printer, header);
    }
    DeleteDC(printer);
    return printed ? 0 : 1;
}
