// A real spreadsheet program reads the saved workbook: LibreOffice converts every sheet to CSV and the
// students' rows come out cell by cell. The test fails when LibreOffice is missing (tools/dev.sh installs it).
#include "exercise/ReportWorkbook.h"
#include "support/WorkbookFiles.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class WorkbookInCalc : public WorkbookFolder {};

// The program on the search path, or an empty path.
fs::path OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((fs::path(folder) / program).c_str(), X_OK) == 0)
            return fs::path(folder) / program;
    return {};
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// CSV lines as cells, as the filter options below write them (comma, double quotes, UTF-8).
std::vector<std::vector<std::string>> Cells(const std::string& csv)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"')
                cell += csv[++i];
            else if (c == '"')
                quoted = false;
            else
                cell += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(cell);
            cell.clear();
        } else if (c == '\n') {
            row.push_back(cell);
            rows.push_back(row);
            row.clear();
            cell.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    return rows;
}

TEST_F(WorkbookInCalc, EverySheetReadsBackCellByCell)
{
    const fs::path soffice = OnPath("soffice");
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
        ReportWorkbook workbook(file, L"Саша \"Мал\"");
        workbook.AddRow(L"Время начала работы с упражнением", L"06-March-2026 09:15", L"String");
        workbook.FinishRun();
        ASSERT_TRUE(workbook.Save(L""));
    }

    const fs::path out = folder / "csv";
    const std::string command = "cd " + Quoted(folder.string()) + " && HOME=" + Quoted(folder.string()) +
        " timeout 240 " + Quoted(soffice.string()) + " -env:UserInstallation=file://" + (folder / "lo-profile").string() +
        " --headless --convert-to " +
        Quoted("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1") + " --outdir " +
        Quoted(out.string()) + " " + Quoted("03862 Упражнение «Дорвелин».xls") + " > " +
        Quoted((folder / "soffice.log").string()) + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_EQ(status, 0) << command << "\n" << Bytes(folder / "soffice.log");

    const fs::path mila = out / "03862 Упражнение «Дорвелин»-Мила.csv";
    const fs::path sasha = out / "03862 Упражнение «Дорвелин»-Саша 'Мал'.csv";
    ASSERT_TRUE(fs::exists(mila)) << Bytes(folder / "soffice.log");
    ASSERT_TRUE(fs::exists(sasha)) << Bytes(folder / "soffice.log");
    using testing::ElementsAre;
    EXPECT_THAT(Cells(Bytes(mila)),
                ElementsAre(ElementsAre("Время начала работы с упражнением", "05-March-2026 10:00"),
                            ElementsAre("Количество дополнительных вызовов инструкций", "2"),
                            ElementsAre("Общее время работы с упражнением. с.", "42")))
        << Bytes(mila);
    EXPECT_THAT(Cells(Bytes(sasha)), ElementsAre(ElementsAre("Время начала работы с упражнением", "06-March-2026 09:15")))
        << Bytes(sasha);
}

}
