// Printing against a real print server of the test's own: the printer list and default printer, printer
// contexts, and the results report as it comes out of the printer drivers, read back with ghostscript.
#include "exercise/ReportPrinter.h"
#include "platform/TextEncoding.h"
#include "platform/print/Printer.h"
#include "xml/SafeXmlParser.h"

#include "support/Printouts.h"
#include "support/PrivateCups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// A driver that passes PDF on (after the server's page handling), so the printed text can be read back
// with its Cyrillic: through PostScript drivers it loses its character codes (ghostscript's text
// extraction then yields nothing or unrelated symbols), though it prints the same.
constexpr const char* kPdfDriver = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
constexpr const char* kPostScriptDriver = "drv:///sample.drv/generic.ppd";

using Row = std::vector<std::string>;   // UTF-8 cell texts; an empty row separates runs

const std::map<std::wstring, std::wstring> kHeader = {
    {L"Ученик", L"Иванова Маша"},
    {L"Название", L"Прогулка по диску"},
    {L"Номер ЦОР", L"145-7"},
};

// A SpreadsheetML workbook with one worksheet whose first table holds `rows`; a second table must be ignored.
XmlDocument MakeWorkbook(const std::vector<Row>& rows)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                      "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                      "<Worksheet ss:Name=\"Results\"><Table>\n";
    for (const Row& row : rows) {
        xml += "<Row>";
        for (const std::string& cell : row)
            xml += "<Cell><Data ss:Type=\"String\">" + cell + "</Data></Cell>";
        xml += "</Row>\n";
    }
    xml += "</Table><Table><Row><Cell><Data ss:Type=\"String\">второй лист</Data></Cell></Row></Table>"
           "</Worksheet></Workbook>\n";
    XmlParseResult parsed = SafeXmlParser().ParseMemory(std::string_view(xml), L"workbook");
    EXPECT_TRUE(parsed.document) << platform::WideToUtf8(parsed.error);
    return std::move(parsed.document);
}

const xercesc::DOMElement* Worksheet(const XmlDocument& workbook)
{
    return workbook ? workbook.Root()->getFirstElementChild() : nullptr;
}

// The distinct heights, in points from the top of the sheet, at which text stands on the first printed page.
std::vector<int> LineHeights(const std::filesystem::path& printout)
{
    std::string spans;
    EXPECT_EQ(PrivateCups::Run(PrivateCups::Tool("gs") +
                                   " -q -dNOPAUSE -dBATCH -dSAFER -dFirstPage=1 -dLastPage=1 "
                                   "-sDEVICE=txtwrite -dTextFormat=0 -sOutputFile=- " +
                                   printout.string(),
                               &spans),
              "");
    std::vector<int> heights;
    const std::regex span(R"(<span bbox="\d+ (\d+) \d+ \d+")");
    for (auto it = std::sregex_iterator(spans.begin(), spans.end(), span); it != std::sregex_iterator(); ++it)
        heights.push_back(std::stoi((*it)[1]));
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    return heights;
}

class Printing : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(cups.Error(), "") << "the private print server does not run"; }

    // Prints `rows` on `printer` and returns its pages once the job is done.
    std::vector<std::vector<std::string>> PrintReport(const std::string& printer, const std::vector<Row>& rows,
                                                      const std::map<std::wstring, std::wstring>& header = kHeader)
    {
        const XmlDocument workbook = MakeWorkbook(rows);
        HDC dc = CreateDCW(nullptr, Wide(printer).c_str(), nullptr, nullptr);
        EXPECT_NE(dc, nullptr);
        EXPECT_TRUE(PrintWorkbook(Worksheet(workbook), dc, header));
        EXPECT_TRUE(DeleteDC(dc));
        EXPECT_TRUE(cups.WaitForJobs(printer, ++jobs[printer])) << cups.LogTail();
        return PrintedPages(cups.OutputOf(printer));
    }

    static std::wstring Wide(const std::string& utf8)
    {
        std::wstring out;
        for (const char32_t c : platform::DecodeUtf8(utf8))
            out += static_cast<wchar_t>(c);
        return out;
    }

    PrivateCups cups;
    std::map<std::string, int> jobs;
};

TEST_F(Printing, ReportComesOutWithItsHeaderAndRows)
{
    ASSERT_EQ(cups.AddPrinter("Report", kPdfDriver), "");
    const std::vector<std::vector<std::string>> pages = PrintReport("Report", {
                                                                                  {"Задание", "Результат"},
                                                                                  {"Задание 1", "верно"},
                                                                                  {},
                                                                                  {"Задание 2", "неверно, ёж"},
                                                                              });
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<std::string>& lines = pages[0];
    // Header lines in the map's order, each value on its caption's line, then the rows, then nothing else.
    const std::vector<std::vector<std::string>> expected = {
        {"Название", "Прогулка по диску"}, {"Номер ЦОР", "145-7"}, {"Ученик", "Иванова Маша"},
        {"Задание", "Результат"},          {"Задание 1", "верно"}, {"Задание 2", "неверно, ёж"},
    };
    ASSERT_EQ(lines.size(), expected.size()) << Joined(lines);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(HasInOrder(lines[i], expected[i])) << "line " << i << ":\n" << Joined(lines);

    // One line apart, with an empty line after the header and one for the empty row.
    HDC dc = CreateDCW(nullptr, L"Report", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    DeleteDC(dc);
    const double linePoints = (tm.tmHeight + tm.tmExternalLeading) * 72.0 / 300;
    const std::vector<int> heights = LineHeights(cups.OutputOf("Report"));
    const std::vector<int> expectedLines = {0, 1, 2, 4, 5, 7};
    ASSERT_EQ(heights.size(), expectedLines.size());
    for (std::size_t i = 1; i < heights.size(); ++i)
        EXPECT_NEAR(heights[i] - heights[0], expectedLines[i] * linePoints, 1.0) << "line " << i;
}

TEST_F(Printing, LongReportContinuesOnASecondPageWhereTheFirstIsFull)
{
    ASSERT_EQ(cups.AddPrinter("Report", kPdfDriver), "");
    HDC dc = CreateDCW(nullptr, L"Report", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    const int line = tm.tmHeight + tm.tmExternalLeading;
    const int height = GetDeviceCaps(dc, VERTRES);
    ASSERT_GT(line, 0);
    DeleteDC(dc);

    // More rows than one page holds: the first page is filled down to its bottom margin, and the rest go on
    // the second, from its top, each row once and in order.
    const int rowsPerPageAtMost = height / line;
    std::vector<Row> rows;
    const auto name = [](int n) {
        char text[32];
        std::snprintf(text, sizeof text, "Строка %03d", n);
        return std::string(text);
    };
    for (int n = 1; n <= rowsPerPageAtMost + 10; ++n)
        rows.push_back({name(n), "ёлка"});

    const std::vector<std::vector<std::string>> pages = PrintReport("Report", rows);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(HasInOrder(pages[0].front(), {"Название"}));
    const int firstPageRows = static_cast<int>(pages[0].size()) - 3;
    EXPECT_GT(firstPageRows, rowsPerPageAtMost - 12) << "the first page is full";
    ASSERT_EQ(pages[1].size(), rows.size() - firstPageRows) << Joined(pages[1]);
    for (int i = 0; i < firstPageRows; ++i)
        EXPECT_TRUE(HasInOrder(pages[0][3 + i], {name(i + 1), "ёлка"})) << Joined(pages[0]);
    for (std::size_t i = 0; i < pages[1].size(); ++i)
        EXPECT_TRUE(HasInOrder(pages[1][i], {name(firstPageRows + 1 + static_cast<int>(i)), "ёлка"}))
            << Joined(pages[1]);
}

// The printer's own default paper, not the client library's US Letter: an A4 printer gets A4, and every line
// of a long run stays whole, inside the sheet and at least 10 mm from its edges, looked at as a picture.
TEST_F(Printing, AnA4PrinterGetsA4AndEveryLineStaysWellInsideTheSheet)
{
    ASSERT_EQ(cups.AddPrinter("A4", kPdfDriver), "");
    ASSERT_EQ(cups.Command("lpadmin", "-p A4 -o PageSize=A4"), "");
    HDC dc = CreateDCW(nullptr, L"A4", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALWIDTH), 2480, 2) << "210 mm at 300 dots an inch";
    EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALHEIGHT), 3508, 2) << "297 mm";
    DeleteDC(dc);

    const std::string longName = "Анна-Мария Константинопольская-Щедрина-Салтыкова, 2 «Б» класс, школа № 1234 "
                                 "города Петропавловска-Камчатского, кабинет информатики на третьем этаже";
    std::map<std::wstring, std::wstring> header = kHeader;
    header[L"Ученик"] = Wide(longName);
    std::vector<Row> rows;
    for (int run = 0; run < 14; ++run) {
        for (int task = 0; task < 3; ++task)
            rows.push_back({"Время начала работы с упражнением", "05-March-2026 10:0" + std::to_string(task)});
        rows.push_back({"Количество дополнительных вызовов инструкций", std::to_string(run)});
        rows.push_back({"Общее время работы с упражнением. с.", "842"});
        rows.push_back({});
    }
    const std::vector<std::vector<std::string>> pages = PrintReport("A4", rows, header);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(HasInOrder(pages[0][0], {"Название", "Прогулка по диску"})) << Joined(pages[0]);
    EXPECT_TRUE(HasInOrder(pages[0][1], {"Номер ЦОР", "145-7"})) << Joined(pages[0]);
    EXPECT_TRUE(HasInOrder(pages[0][2], {"Ученик", "Анна-Мария"})) << Joined(pages[0]);
    // The long name wraps in its column: every word of it is printed.
    const std::string firstPage = Joined(pages[0]);
    std::stringstream words(longName);
    for (std::string word; words >> word;)
        EXPECT_NE(firstPage.find(word), std::string::npos) << word << " is missing:\n" << firstPage;
    int captions = 0;
    for (const auto& page : pages)
        for (const std::string& text : page)
            captions += HasInOrder(text, {"Количество дополнительных вызовов инструкций"}) ? 1 : 0;
    EXPECT_EQ(captions, 14) << "every row's caption, whole";

    const int dpi = 100;
    const std::vector<RgbImage> pictures = PrintedPictures(cups.OutputOf("A4"), dpi);
    ASSERT_EQ(pictures.size(), 2u);
    const double margin = 10 / 25.4 * dpi;
    for (const RgbImage& page : pictures) {
        EXPECT_NEAR(page.width, 827, 2);
        EXPECT_NEAR(page.height, 1169, 2);
        const InkBox ink = Ink(page);
        ASSERT_LE(ink.left, ink.right) << "the page is blank";
        EXPECT_GE(ink.left, margin);
        EXPECT_GE(ink.top, margin);
        EXPECT_LE(ink.right, page.width - 1 - margin);
        EXPECT_LE(ink.bottom, page.height - 1 - margin);
    }
}

// A printer that names no paper gets the system's, from the paper configuration file.
TEST_F(Printing, APrinterWithoutADefaultPaperGetsTheSystemsPaper)
{
    ASSERT_EQ(cups.AddPrinter("Raw", ""), "");
    const std::filesystem::path conf = cups.Folder() / "papersize";
    const char* oldConf = std::getenv("PAPERCONF");
    const char* oldSize = std::getenv("PAPERSIZE");
    const std::string savedConf = oldConf ? oldConf : "", savedSize = oldSize ? oldSize : "";
    unsetenv("PAPERSIZE");
    setenv("PAPERCONF", conf.c_str(), 1);
    const std::pair<const char*, int> papers[] = {{"# the lab's paper\nletter\n", 2550}, {"a5", 1748}, {"a4", 2480}};
    for (const auto& [text, width] : papers) {
        SCOPED_TRACE(text);
        std::ofstream(conf) << text;
        HDC dc = CreateDCW(nullptr, L"Raw", nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        EXPECT_NEAR(GetDeviceCaps(dc, PHYSICALWIDTH), width, 2);
        DeleteDC(dc);
    }
    if (oldConf)
        setenv("PAPERCONF", savedConf.c_str(), 1);
    else
        unsetenv("PAPERCONF");
    if (oldSize)
        setenv("PAPERSIZE", savedSize.c_str(), 1);
}

TEST_F(Printing, PostScriptPrinterGetsEveryPageWithInkOnIt)
{
    ASSERT_EQ(cups.AddPrinter("Laser", kPostScriptDriver), "");
    std::vector<Row> rows;
    for (int n = 1; n <= 100; ++n)
        rows.push_back({"Строка " + std::to_string(n), "ёлка"});
    PrintReport("Laser", rows);
    const std::string printout = ReadFile(cups.OutputOf("Laser"));
    ASSERT_EQ(printout.rfind("%!PS-Adobe", 0), 0u) << "the printer did not get PostScript\n" << cups.LogTail();
    EXPECT_NE(printout.find("%%Title: (Print1: Printing)"), std::string::npos);
    // Ghostscript's bounding-box device gives one box per page; an empty page would give a zero box.
    std::string boxes;
    EXPECT_EQ(PrivateCups::Run(PrivateCups::Tool("gs") + " -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox " +
                                   cups.OutputOf("Laser").string(),
                               &boxes),
              "");
    const std::regex box(R"(%%BoundingBox: (\d+) (\d+) (\d+) (\d+))");
    std::vector<std::smatch> pages;
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), box); it != std::sregex_iterator(); ++it)
        pages.push_back(*it);
    ASSERT_EQ(pages.size(), 2u) << boxes;
    for (const std::smatch& page : pages)
        EXPECT_GT(std::stoi(page[3]), std::stoi(page[1])) << boxes;
}

TEST_F(Printing, NoPrinterMeansNoListNoDefaultNoContextAndNothingPrinted)
{
    EXPECT_TRUE(platform::LocalPrinterNames().empty());
    wchar_t device[80] = L"unchanged";
    EXPECT_EQ(GetProfileStringW(L"windows", L"device", L",,,", device, 80), 3u);
    EXPECT_EQ(std::wstring(device), L",,,");
    EXPECT_EQ(CreateDCW(nullptr, L"Nowhere", nullptr, nullptr), nullptr);

    // A null context fails every call, and the report on it prints nothing.
    const XmlDocument workbook = MakeWorkbook({{"Задание 1", "верно"}});
    EXPECT_FALSE(PrintWorkbook(Worksheet(workbook), nullptr, kHeader));
    DOCINFOW info;
    info.cbSize = sizeof info;
    info.lpszDocName = L"Print1: Printing";
    SIZE size;
    TEXTMETRICW tm;
    const std::vector<std::pair<const char*, bool>> calls = {
        {"GetDeviceCaps", GetDeviceCaps(nullptr, HORZRES) == 0},
        {"GetTextMetricsW", !GetTextMetricsW(nullptr, &tm)},
        {"TextOutW", !TextOutW(nullptr, 0, 0, L"a", 1)},
        {"TextOutA", !TextOutA(nullptr, 0, 0, "a", 1)},
        {"GetTextExtentPoint32W", !GetTextExtentPoint32W(nullptr, L"a", 1, &size)},
        {"GetTextExtentPoint32A", !GetTextExtentPoint32A(nullptr, "a", 1, &size)},
        {"StartDocW", StartDocW(nullptr, &info) <= 0},
        {"StartPage", StartPage(nullptr) <= 0},
        {"EndPage", EndPage(nullptr) <= 0},
        {"EndDoc", EndDoc(nullptr) <= 0},
        {"AbortDoc", AbortDoc(nullptr) <= 0},
        {"DeleteDC", !DeleteDC(nullptr)},
    };
    for (const auto& [call, failed] : calls)
        EXPECT_TRUE(failed) << call << " succeeded on a null context";
}

TEST_F(Printing, ListsPrintersInTheServersOrderAndNamesTheDefault)
{
    for (const char* name : {"Alpha", "Bravo", "Charlie"})
        ASSERT_EQ(cups.AddPrinter(name, ""), "");
    ASSERT_EQ(cups.SetDefault("Bravo"), "");

    EXPECT_EQ(platform::LocalPrinterNames(), (std::vector<std::wstring>{L"Alpha", L"Bravo", L"Charlie"}));
    wchar_t device[80] = {};
    ASSERT_GT(GetProfileStringW(L"windows", L"device", L",,,", device, 80), 0u);
    const std::wstring text = device;
    EXPECT_EQ(text.substr(0, text.find(L',')), L"Bravo") << platform::WideToUtf8(text);
    // A short buffer gets what fits and a terminating null.
    wchar_t shortBuffer[4] = {L'x', L'x', L'x', L'x'};
    EXPECT_EQ(GetProfileStringW(L"windows", L"device", L",,,", shortBuffer, 4), 3u);
    EXPECT_EQ(std::wstring(shortBuffer), L"Bra");
}

TEST_F(Printing, ContextDrawsOnTheSheetItReportsAndMeasuresWhatItDraws)
{
    ASSERT_EQ(cups.AddPrinter("Plain", kPdfDriver), "");
    HDC dc = CreateDCW(nullptr, L"Plain", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    const int width = GetDeviceCaps(dc, PHYSICALWIDTH);
    const int height = GetDeviceCaps(dc, PHYSICALHEIGHT);
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
    EXPECT_LE(GetDeviceCaps(dc, HORZRES) + GetDeviceCaps(dc, PHYSICALOFFSETX), width);
    EXPECT_LE(GetDeviceCaps(dc, VERTRES) + GetDeviceCaps(dc, PHYSICALOFFSETY), height);

    // The default font is about 10 points; the same text measures the same in UTF-16 and in Windows-1251.
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    EXPECT_NEAR(tm.tmHeight, 48, 2);
    EXPECT_GT(tm.tmAveCharWidth, 15);
    const std::wstring word = L"Ёжик и «ель»";
    const std::string bytes = platform::Windows1251FromWide(word);
    SIZE wide, narrow, doubled;
    ASSERT_TRUE(GetTextExtentPoint32W(dc, word.c_str(), static_cast<int>(word.size()), &wide));
    ASSERT_TRUE(GetTextExtentPoint32A(dc, bytes.c_str(), static_cast<int>(bytes.size()), &narrow));
    ASSERT_TRUE(GetTextExtentPoint32W(dc, (word + word).c_str(), static_cast<int>(2 * word.size()), &doubled));
    EXPECT_EQ(wide.cx, narrow.cx);
    EXPECT_EQ(wide.cy, tm.tmHeight);
    EXPECT_NEAR(doubled.cx, 2 * wide.cx, 1);

    // Drawing needs an open page, and a document takes one job at a time.
    EXPECT_FALSE(TextOutW(dc, 0, 0, L"x", 1));
    DOCINFOW info;
    info.cbSize = sizeof info;
    info.lpszDocName = L"Print1: Printing";
    const int job = StartDocW(dc, &info);
    ASSERT_GT(job, 0);
    EXPECT_LE(StartDocW(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_LE(StartPage(dc), 0);
    EXPECT_TRUE(TextOutA(dc, 100, 100, bytes.c_str(), static_cast<int>(bytes.size())));
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    ASSERT_TRUE(cups.WaitForJobs("Plain", 1)) << cups.LogTail();

    const std::string pdf = ReadFile(cups.OutputOf("Plain"));
    // The driver wraps the document in printer job language commands.
    ASSERT_NE(pdf.find("%PDF-"), std::string::npos) << "the printer did not get a PDF document";
    std::smatch box;
    ASSERT_TRUE(std::regex_search(pdf, box, std::regex(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+)\s*\])")));
    EXPECT_NEAR(std::stod(box[1]) * 300 / 72, width, 1);
    EXPECT_NEAR(std::stod(box[2]) * 300 / 72, height, 1);
    const std::vector<std::vector<std::string>> pages = PrintedPages(cups.OutputOf("Plain"));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 1u) << Joined(pages[0]);
    EXPECT_TRUE(HasInOrder(pages[0][0], {"Ёжик и «ель»"})) << pages[0][0];
}

}
