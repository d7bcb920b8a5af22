// A real spreadsheet program reads the saved workbook: LibreOffice converts every sheet to CSV and the
// students' rows come out cell by cell. The test fails when LibreOffice is missing (tools/dev.sh installs it).
#include "exercise/ReportWorkbook.h"
#include "support/CalcConversion.h"
#include "support/WorkbookFiles.h"

#include <gmock/gmock.h>

namespace {

namespace fs = std::filesystem;

using calc::Cells;

// Two students' runs go into one .xls through separate ReportWorkbook objects, soffice turns the
// sheets into CSV files, and the cells are compared exactly. The fixture adds nothing to
// WorkbookFolder and only gives the test its own suite name.
class WorkbookInCalc : public WorkbookFolder {};

TEST_F(WorkbookInCalc, EverySheetReadsBackCellByCell)
{
    const fs::path soffice = calc::OnPath("soffice");
    ASSERT_FALSE(soffice.empty()) << "LibreOffice (soffice) is not installed; "
                                     "tools/dev.sh installs the Debian package libreoffice-calc-nogui";
    const std::wstring file = File(L"03862 Упражнение «Дорвелин».xls");
    {
        ReportWorkbook workbook(file, L"Мила");
        workbook.AddRow(L"Время начала работы с упражнением", L"05-March-2026 10:00", L"String");
        workbook.AddRow(L"Количество дополнительных вызовов инструкций", L"2", L"Number");
        workbook.AddRow(L"Общее время работы с упражнением. с.", L"42", L"Number");
        workbook.FinishRun();
        ASSERT_TRUE(workbook.Save(L""));
    }
    {
        // A second object on the same path must add a sheet and keep Мила's. The quotes in the
        // name check that it survives both the workbook's markup and the exported file name.
        ReportWorkbook workbook(file, L"Саша \"Мал\"");
        workbook.AddRow(L"Время начала работы с упражнением", L"06-March-2026 09:15", L"String");
        workbook.FinishRun();
        ASSERT_TRUE(workbook.Save(L""));
    }

    const fs::path out = folder / "csv";
    // The filter's first three tokens choose comma, double quote and UTF-8. The final -1 exports
    // every sheet to its own file, named workbook-sheet.csv, which the two paths below rely on.
    const std::string failure =
        calc::Convert(soffice, folder, "03862 Упражнение «Дорвелин».xls",
                      "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1", out);
    ASSERT_EQ(failure, "");
    const fs::path mila = out / "03862 Упражнение «Дорвелин»-Мила.csv";
    const fs::path sasha = out / "03862 Упражнение «Дорвелин»-Саша \"Мал\".csv";
    ASSERT_TRUE(fs::exists(mila)) << Bytes(folder / "soffice.log");
    ASSERT_TRUE(fs::exists(sasha)) << Bytes(folder / "soffice.log");
    using testing::ElementsAre;
    // ElementsAre allows no extra row or cell, and the date saved as String must come back as the
    // same text, not reformatted as a date.
    EXPECT_THAT(Cells(Bytes(mila)), ElementsAre(ElementsAre("Время начала работы с упражнением", "05-March-2026 10:00"),
                                                ElementsAre("Количество дополнительных вызовов инструкций", "2"),
                                                ElementsAre("Общее время работы с упражнением. с.", "42")))
        << Bytes(mila);
    EXPECT_THAT(Cells(Bytes(sasha)),
                ElementsAre(ElementsAre("Время начала работы с упражнением", "06-March-2026 09:15")))
        << Bytes(sasha);
}

}
