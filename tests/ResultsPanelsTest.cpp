// The results screen's two panels, through the whole program: save-as starts on the workbook's own path,
// writes the whole workbook where it is told and says where it went or why not; the printer panel lists the
// server's printers with the default selected, takes another choice by the mouse, prints the student's
// report on it and says so, and says in Russian why it could not, the service's own English words going to
// standard error only.
#include "exercise/IMSaveAsDialog.h"
#include "exercise/IMSelectPrinterDialog.h"
#include "exercise/ReportWorkbook.h"
#include "exercise/SharedFile.h"
#include "gui/IMList.h"
#include "platform/print/Spooler.h"
#include "support/ExerciseProgram.h"
#include "support/Printouts.h"
#include "support/RecordedLog.h"
#include "support/WorkbookFiles.h"

#include <algorithm>
#include <cerrno>
#include <set>

namespace {

namespace fs = std::filesystem;

// Passes PDF on, so that the printed Cyrillic can be read back.
constexpr const char* kPdfDriver = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

bool HasLatin(const std::wstring& text)
{
    return std::any_of(text.begin(), text.end(), [](wchar_t c) { return (c | 0x20) >= L'a' && (c | 0x20) <= L'z'; });
}

class ResultsPanels : public ExerciseProgram {
protected:
    template <class Panel>
    Panel* Open()
    {
        return Find<Panel>([](Panel*) { return true; });
    }
    // The texts shown in `panel`, in drawing order.
    std::vector<std::wstring> Texts(IMControl* panel)
    {
        std::vector<std::wstring> texts;
        Walk(panel, [&](IMControl* c) {
            if (auto* text = dynamic_cast<IMStaticPictureBase<IMTextView>*>(c);
                text && !Hidden(c) && !text->GetText().empty())
                texts.push_back(text->GetText());
        });
        return texts;
    }
};

}

TEST_F(ResultsPanels, SaveAsStartsOnTheWorkbookAndWritesWhereItIsToldAndSaysWhere)
{
    ToResultsClosingTheTasks("Мила");
    Click(Button(L"SaveAsButton"));
    IMSaveAsDialog* panel = Open<IMSaveAsDialog>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetPath(), app->workbook->GetPath()) << "the field starts with the workbook's own path";
    EXPECT_EQ(Texts(panel).front(), L"Сохранить книгу результатов") << "the panel has its caption";
    Passes(2);
    SaveFrame("results-save-as");
    // Saving at once rewrites the workbook's own file, and the panel says where it went.
    Click(panel->submitButton);
    Pass();
    ASSERT_EQ(Open<IMSaveAsDialog>(), panel) << "the panel stays to tell";
    const std::wstring ownPath = app->workbook->GetPath();
    const fs::path own = platform::WideToUtf8(ownPath);
    ASSERT_TRUE(fs::exists(own));
    EXPECT_EQ(panel->status->GetText(), L"Книга сохранена в файл:");
    const std::wstring shown = panel->statusPath->GetText();
    EXPECT_TRUE(ownPath.ends_with(shown.starts_with(L"…") ? shown.substr(1) : shown)) << "the file's end is shown";
    EXPECT_TRUE(shown.ends_with(L"03862 Упражнение «Дорвелин».xls"));
    EXPECT_LE(panel->statusPath->GetRect().right, panel->Width() - 30) << "inside the panel";
    Passes(2);
    SaveFrame("results-save-as-saved");

    // Another path typed over it gets the whole workbook.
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
    EXPECT_EQ(panel->status->GetText(), L"Книга сохранена в файл:");
    EXPECT_TRUE(panel->statusPath->GetText().ends_with(L"копия.xls"));

    // A path that cannot be written says why, in Russian, in the panel alone: no second message pops up
    // over it. A failure the file system does not show (the disk failing) is said with the save's reason.
    const struct {
        std::string path;
        bool diskFails;
        std::wstring said;
    } failures[] = {
        {(resultsFolder / "нет" / "копия.xls").string(), false, L"Книга не сохранена: нет такой папки:"},
        {resultsFolder.string(), false, L"Книга не сохранена: это папка, а не файл:"},
        {(resultsFolder / "сбой.xls").string(), true, L"Книга не сохранена: ошибка чтения или записи на диске:"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.path);
        Click(panel->pathField);
        Retype(panel->pathField, failure.path);
        if (failure.diskFails)
            SharedFile::afterPieceForTesting = [](std::size_t, std::size_t) { return false; };
        testing::internal::CaptureStderr();
        Click(panel->submitButton);
        Pass();
        testing::internal::GetCapturedStderr();
        SharedFile::afterPieceForTesting = nullptr;
        EXPECT_EQ(panel->status->GetText(), failure.said);
        EXPECT_FALSE(panel->statusPath->GetText().empty());
        EXPECT_EQ(Button(L"CloseButton"), panel->closeButton) << "the panel is the topmost, nothing covers it";
    }
    Passes(2);
    SaveFrame("results-save-as-failed");
    Click(panel->closeButton);
    Pass();
    EXPECT_EQ(Open<IMSaveAsDialog>(), nullptr) << "its close button ends it";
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
    ASSERT_EQ(Open<IMSelectPrinterDialog>(), panel) << "the panel stays to tell";
    EXPECT_EQ(panel->status->GetText(), L"Отчёт отправлен на принтер «Kabinet3».");
    Passes(2);
    SaveFrame("results-printers-sent");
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

// Each way printing can fail is said in the panel, in Russian, with the print service's reason; without a
// printer "Печать" is greyed.
TEST_F(ResultsPanels, PrinterPanelSaysWhyNothingWasPrinted)
{
    {
        SCOPED_TRACE("no print service");
        platform::UsePrintServer("127.0.0.1:1");
        ToResultsClosingTheTasks("Петя");
        testing::internal::CaptureStderr();
        Click(Button(L"PrintButton"));
        const std::string trace = testing::internal::GetCapturedStderr();
        IMSelectPrinterDialog* panel = Open<IMSelectPrinterDialog>();
        platform::UsePrintServer("");
        ASSERT_NE(panel, nullptr);
        // Nothing listens on the port; the client library tells that as a host that is down.
        EXPECT_EQ(panel->status->GetText(), L"Служба печати недоступна: её компьютер выключен или служба не запущена.")
            << testing::PrintToString(Texts(panel));
        EXPECT_NE(trace.find("127.0.0.1:1: Host is down"), std::string::npos)
            << "the administrator reads the service's own words: " << trace;
        EXPECT_FALSE(HasLatin(panel->status->GetText()));
        EXPECT_FALSE(panel->submitButton->IsEnabled());
        Passes(2);
        SaveFrame("results-printers-no-service");
        Click(panel->closeButton);
        Pass();
    }
    PrivateCups cups;
    ASSERT_EQ(cups.Error(), "") << "the private print server does not run";
    {
        SCOPED_TRACE("no printers");
        Click(Button(L"PrintButton"));
        IMSelectPrinterDialog* panel = Open<IMSelectPrinterDialog>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->status->GetText(), L"Принтеры не найдены.");
        EXPECT_FALSE(panel->submitButton->IsEnabled()) << "Печать is greyed";
        Click(panel->submitButton);
        Pass();
        EXPECT_EQ(panel->status->GetText(), L"Принтеры не найдены.");
        Click(panel->closeButton);
        Pass();
    }
    ASSERT_EQ(cups.AddPrinter("Kabinet1", kPdfDriver), "");
    ASSERT_EQ(cups.AddPrinter("Kabinet2", kPdfDriver), "");
    ASSERT_EQ(cups.SetDefault("Kabinet1"), "");
    ASSERT_EQ(cups.Command("cupsreject", "-r \"Нет бумаги\" Kabinet1"), "");
    {
        SCOPED_TRACE("a printer that refuses jobs");
        Click(Button(L"PrintButton"));
        IMSelectPrinterDialog* panel = Open<IMSelectPrinterDialog>();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->submitButton->IsEnabled());
        EXPECT_TRUE(panel->status->GetText().empty());
        const RecordedLog log;
        testing::internal::CaptureStderr();
        Click(panel->submitButton);
        Pass();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(panel->status->GetText(), L"Принтер не принимает задания: Нет бумаги.");
        // The same failure, with the printer's name, is one line of the system log.
        ASSERT_EQ(log.Events().size(), 1u);
        EXPECT_EQ(log.Events()[0].line,
                  "Отчёт не напечатан на принтере «Kabinet1»: Принтер не принимает задания: Нет бумаги.");
        Passes(2);
        SaveFrame("results-printers-refused");

        SCOPED_TRACE("a printer gone since the panel opened");
        ASSERT_EQ(cups.Command("lpadmin", "-x Kabinet2"), "");
        Click(panel->printerList->rows[1]);
        testing::internal::CaptureStderr();
        Click(panel->submitButton);
        Pass();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(panel->status->GetText(), L"Принтер не найден.") << testing::PrintToString(Texts(panel));
    }
}

// Every cause the print service gives has a Russian sentence of its own, with no English in it; a printer's
// state message is repeated only when a person wrote it in Russian.
TEST(PrinterPanelWords, EachCauseOfTheServiceIsSaidInItsOwnRussianSentence)
{
    using platform::PrintFailure;
    const struct {
        PrintFailure failure;
        std::string reason;
        std::wstring said;
    } cases[] = {
        {PrintFailure::NoServer, "Service Unavailable", L"Служба печати не отвечает."},
        {PrintFailure::ServerDown, "Host is down",
         L"Служба печати недоступна: её компьютер выключен или служба не запущена."},
        {PrintFailure::ServerRefused, "Connection refused", L"Служба печати на компьютере не запущена."},
        {PrintFailure::UnknownPrinter, "The printer or class does not exist.", L"Принтер не найден."},
        {PrintFailure::NotAuthorised, "Forbidden", L"Нет разрешения печатать на этом принтере."},
        {PrintFailure::NotAccepting, "Rejecting Jobs", L"Принтер не принимает задания."},
        {PrintFailure::NotAccepting, "Нет бумаги", L"Принтер не принимает задания: Нет бумаги."},
        {PrintFailure::JobFailed, "Internal Server Error", L"Отчёт не напечатан."},
    };
    std::set<std::wstring> sentences;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::wstring said = IMSelectPrinterDialog::Said(platform::PrintProblem{c.failure, c.reason});
        EXPECT_EQ(said, c.said);
        EXPECT_FALSE(HasLatin(said));
        sentences.insert(said);
    }
    EXPECT_EQ(sentences.size(), std::size(cases));

    // The system's error numbers and the service's answers behind them.
    for (const auto& [error, failure] :
         {std::pair{EHOSTDOWN, PrintFailure::ServerDown}, std::pair{EHOSTUNREACH, PrintFailure::ServerDown},
          std::pair{ETIMEDOUT, PrintFailure::ServerDown}, std::pair{ECONNREFUSED, PrintFailure::ServerRefused},
          std::pair{0, PrintFailure::NoServer}})
        EXPECT_EQ(platform::ConnectFailure(error), failure) << error;
    for (const auto& [status, failure] : {std::pair{0x0401, PrintFailure::NotAuthorised},    // forbidden
                                          std::pair{0x0402, PrintFailure::NotAuthorised},    // not authenticated
                                          std::pair{0x0403, PrintFailure::NotAuthorised},    // not authorised
                                          std::pair{0x0406, PrintFailure::UnknownPrinter},   // not found
                                          std::pair{0x0506, PrintFailure::NotAccepting},     // not accepting jobs
                                          std::pair{0x0502, PrintFailure::NoServer},         // service unavailable
                                          std::pair{0x0500, PrintFailure::JobFailed}})       // internal error
        EXPECT_EQ(platform::StatusFailure(status, PrintFailure::JobFailed), failure) << std::hex << status;
}
