// The results screen's two panels, through the whole program: save-as starts on the workbook's own path and
// writes the whole workbook where it is told, and the printer panel lists the server's printers with the
// default selected, takes another choice by the mouse and prints the student's report on it.
#include "exercise/IMSaveAsDialog.h"
#include "exercise/IMSelectPrinterDialog.h"
#include "exercise/ReportWorkbook.h"
#include "gui/IMList.h"
#include "support/ExerciseProgram.h"
#include "support/Printouts.h"
#include "support/WorkbookFiles.h"

namespace {

namespace fs = std::filesystem;

// Passes PDF on, so that the printed Cyrillic can be read back.
constexpr const char* kPdfDriver = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

class ResultsPanels : public ExerciseProgram {
protected:
    template <class Panel>
    Panel* Open()
    {
        return Find<Panel>([](Panel*) { return true; });
    }
};

}

TEST_F(ResultsPanels, SaveAsStartsOnTheWorkbookAndWritesWhereItIsTold)
{
    ToResultsClosingTheTasks("Мила");
    Click(Button(L"SaveAsButton"));
    IMSaveAsDialog* panel = Open<IMSaveAsDialog>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetPath(), app->workbook->GetPath()) << "the field starts with the workbook's own path";
    Passes(2);
    SaveFrame("results-save-as");
    // Saving at once rewrites the workbook's own file.
    Click(panel->submitButton);
    Pass();
    EXPECT_EQ(Open<IMSaveAsDialog>(), nullptr) << "the panel closes";
    const std::wstring ownPath = app->workbook->GetPath();
    const fs::path own = platform::WideToUtf8(ownPath);
    ASSERT_TRUE(fs::exists(own));

    // Another path typed over it gets the whole workbook.
    Click(Button(L"SaveAsButton"));
    panel = Open<IMSaveAsDialog>();
    ASSERT_NE(panel, nullptr);
    const fs::path elsewhere = resultsFolder / "копия.xls";
    Click(panel->pathField);
    Retype(panel->pathField, elsewhere.string());
    Click(panel->submitButton);
    Pass();
    ASSERT_TRUE(fs::exists(elsewhere));
    const auto sheets = WorkbookFolder::Sheets(elsewhere);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, L"Мила");
    EXPECT_EQ(sheets[0].rows.size(), 6u);
    EXPECT_EQ(app->workbook->GetPath(), ownPath) << "the automatic save still goes to the first file";
}

TEST_F(ResultsPanels, PrinterPanelListsTheServersPrintersAndPrintsTheReportOnTheChosenOne)
{
    PrivateCups cups;
    ASSERT_EQ(cups.Error(), "") << "the private print server does not run";
    for (const char* name : {"Kabinet1", "Kabinet2", "Kabinet3"})
        ASSERT_EQ(cups.AddPrinter(name, kPdfDriver), "");
    ASSERT_EQ(cups.SetDefault("Kabinet2"), "");
    ToResultsClosingTheTasks("Петя");

    Click(Button(L"PrintButton"));
    IMSelectPrinterDialog* panel = Open<IMSelectPrinterDialog>();
    ASSERT_NE(panel, nullptr);
    std::vector<std::wstring> listed;
    for (IMList::Row* row : panel->printerList->rows)
        listed.push_back(row->GetText());
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"Kabinet1", L"Kabinet2", L"Kabinet3"}));
    ASSERT_NE(panel->printerList->selected, nullptr);
    EXPECT_EQ(panel->printerList->selected->GetText(), L"Kabinet2") << "the default printer is preselected";
    Passes(2);
    SaveFrame("results-printers");

    Click(panel->printerList->rows[2]);
    ASSERT_EQ(panel->printerList->selected, panel->printerList->rows[2]);
    Click(panel->submitButton);
    Pass();
    EXPECT_EQ(Open<IMSelectPrinterDialog>(), nullptr) << "the panel closes";
    ASSERT_TRUE(cups.WaitForJobs("Kabinet3", 1)) << cups.LogTail();
    const auto pages = PrintedPages(cups.OutputOf("Kabinet3"));
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<std::string>& lines = pages[0];
    ASSERT_GE(lines.size(), 8u) << Joined(lines);
    EXPECT_TRUE(HasInOrder(lines[0], {"Название", "Упражнение «Дорвелин»"})) << Joined(lines);
    EXPECT_TRUE(HasInOrder(lines[1], {"Номер ЦОР", "03862"})) << Joined(lines);
    EXPECT_TRUE(HasInOrder(lines[2], {"Ученик", "Петя"})) << Joined(lines);
    EXPECT_TRUE(HasInOrder(lines[3], {"Время начала работы с упражнением"})) << Joined(lines);
    EXPECT_TRUE(HasInOrder(lines[6], {"Количество дополнительных вызовов инструкций", "0"})) << Joined(lines);
    EXPECT_FALSE(fs::exists(cups.OutputOf("Kabinet2")) && fs::file_size(cups.OutputOf("Kabinet2")) > 0)
        << "nothing went to the default printer";
}
