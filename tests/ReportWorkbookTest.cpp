// The results workbook on its own: the file it writes, sheets per student, the text it stores, saving
// elsewhere, damaged files and failed saves.
#include "exercise/ReportWorkbook.h"
#include "exercise/SharedFile.h"
#include "exercise/SheetNames.h"
#include "support/WorkbookFiles.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/dom/DOMProcessingInstruction.hpp>

#include <gmock/gmock.h>

#include <chrono>
#include <cwctype>
#include <locale.h>
#include <set>
#include <utility>

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;

// An element tree as compact XML: whitespace-only text left out, attributes in the DOM's (name) order.
std::wstring Compact(const xercesc::DOMNode* node)
{
    // Text that holds anything visible is returned whole, with its leading and trailing blanks,
    // and nothing is escaped. The result serves for comparing trees, not for parsing again.
    if (node->getNodeType() == xercesc::DOMNode::TEXT_NODE) {
        const std::wstring text = FromXmlString(node->getNodeValue());
        return text.find_first_not_of(L" \t\r\n") == std::wstring::npos ? L"" : text;
    }
    // Comments and processing instructions give an empty string, so the caller's loop over the
    // children passes over them and they cannot upset a comparison.
    if (node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE)
        return L"";
    std::wstring out = L"<" + FromXmlString(node->getNodeName());
    const xercesc::DOMNamedNodeMap* attributes = node->getAttributes();
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
        out += L" " + FromXmlString(attributes->item(i)->getNodeName()) + L"=\"" +
               FromXmlString(attributes->item(i)->getNodeValue()) + L"\"";
    std::wstring inner;
    for (const xercesc::DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        inner += Compact(child);
    // An element whose children all came out empty is written self-closed, so an element holding
    // only line breaks and one with no content at all compare equal.
    return out + (inner.empty() ? L"/>" : L">" + inner + L"</" + FromXmlString(node->getNodeName()) + L">");
}

std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// File() gives the wide path that a workbook takes, and folder is the same place as a filesystem
// path. The tests write through the first and look at the result through the second.
class ReportWorkbookTest : public WorkbookFolder {};

TEST_F(ReportWorkbookTest, ANewFileIsTheEmptyWorkbookWithTheStudentsSheet)
{
    ReportWorkbook workbook(File(L"r.xls"), L"Мила");
    workbook.AddRow(L"Время начала работы с упражнением", L"05-March-2026 10:00", L"String");
    workbook.AddRow(L"Количество дополнительных вызовов инструкций", L"2", L"Number");
    workbook.FinishRun();
    ASSERT_TRUE(workbook.Save(L""));

    const std::string text = Bytes(folder / "r.xls");
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"")) << text.substr(0, 80);
    // The line break after the 1 belongs to the search: without it a count of 10 or 12 would match
    // as well.
    EXPECT_NE(text.find("<!--dorvelin-runs 1\n"), std::string::npos) << "the workbook records the one run it holds";
    EXPECT_EQ(text, workbook.Text()) << "one program alone saves what it sees";

    const XmlParseResult parsed = SafeXmlParser().ParseFile(folder / "r.xls");
    ASSERT_TRUE(parsed.document);
    // The XML declaration is not a node in the DOM, so the document's first child is the
    // processing instruction that follows it.
    const xercesc::DOMNode* first = parsed.document.get()->getFirstChild();
    ASSERT_EQ(first->getNodeType(), xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE);
    EXPECT_EQ(FromXmlString(first->getNodeName()), L"mso-application");
    EXPECT_EQ(FromXmlString(first->getNodeValue()), L"progid=\"Excel.Sheet\"");
    // The overview comes first (its figures are the subject of a test of their own), then the pupil's sheet.
    std::wstring compact = Compact(parsed.document.Root());
    const std::size_t overview = compact.find(L"<Worksheet ss:Name=\"Класс\">");
    ASSERT_NE(overview, std::wstring::npos);
    // The 12 is the length of "</Worksheet>". The second argument of erase is a count, so the
    // overview's start is taken off again; without the 12 the closing tag would stay behind in the
    // text.
    compact.erase(overview, compact.find(L"</Worksheet>", overview) + 12 - overview);
    // The rest of the tree is pinned in full, so a change to a style, a column width or a window
    // setting shows up here. The empty row before the end of the table is what closes a run.
    EXPECT_EQ(compact,
              L"<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
              L" xmlns:html=\"http://www.w3.org/TR/REC-html40\""
              L" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
              L" xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""
              L" xmlns:x=\"urn:schemas-microsoft-com:office:excel\">"
              L"<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\"><Version>11.6360</Version>"
              L"</DocumentProperties>"
              L"<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">"
              L"<WindowHeight>10005</WindowHeight><WindowWidth>10005</WindowWidth><WindowTopX>120</WindowTopX>"
              L"<WindowTopY>135</WindowTopY><ProtectStructure>False</ProtectStructure>"
              L"<ProtectWindows>False</ProtectWindows></ExcelWorkbook>"
              L"<Styles><Style ss:ID=\"Default\" ss:Name=\"Normal\"><Alignment ss:Vertical=\"Bottom\"/><Borders/>"
              L"<Font ss:FontName=\"Arial Cyr\" x:CharSet=\"204\"/><Interior/><NumberFormat/><Protection/></Style>"
              L"<Style ss:ID=\"s21\"><NumberFormat ss:Format=\"Short Date\"/></Style>"
              L"<Style ss:ID=\"s22\"><NumberFormat ss:Format=\"Short Time\"/></Style></Styles>"
              L"<Worksheet ss:Name=\"Мила\"><Table>"
              L"<Column ss:AutoFitWidth=\"0\" ss:Width=\"240\"/><Column ss:AutoFitWidth=\"0\" ss:Width=\"96\"/>"
              L"<Row><Cell><Data ss:Type=\"String\">Время начала работы с упражнением</Data></Cell>"
              L"<Cell><Data ss:Type=\"String\">05-March-2026 10:00</Data></Cell></Row>"
              L"<Row><Cell><Data ss:Type=\"String\">Количество дополнительных вызовов инструкций</Data></Cell>"
              L"<Cell><Data ss:Type=\"Number\">2</Data></Cell></Row>"
              L"<Row/></Table></Worksheet></Workbook>");
}

TEST_F(ReportWorkbookTest, StudentsInTurnGetASheetEachAndAStudentAgainAddsToTheirs)
{
    const std::wstring file = File(L"r.xls");
    const std::vector<std::pair<std::wstring, std::wstring>> runs = {{L"Мила", L"1"}, {L"Петя", L"2"}, {L"Мила", L"3"}};
    // Each pass opens the file afresh with a new object, so whatever it knows of earlier runs has
    // to come from disk.
    for (const auto& [name, value] : runs) {
        ReportWorkbook workbook(file, name);
        workbook.AddRow(L"Начало", value, L"Number");
        workbook.FinishRun();
        ASSERT_TRUE(workbook.Save(L""));
        // Only the third run returns to a student who already has rows. Its in-memory sheet must
        // show run 1, the closing empty row, then run 3, and nothing of the other student's run 2.
        if (value == L"3") {
            EXPECT_THAT(Read(workbook.Sheet()).rows, ElementsAre(L"Начало|1|Number", L"", L"Начало|3|Number", L""))
                << "the sheet printing reads holds the earlier run too";
        }
    }
    // Sheets() leaves the overview sheet out, so index 0 is the first student. The sheets stand in
    // the order in which the students first appeared, and the third run adds none.
    const std::vector<Sheet> sheets = Sheets(folder / "r.xls");
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(sheets[0].name, L"Мила");
    EXPECT_THAT(sheets[0].rows, ElementsAre(L"Начало|1|Number", L"", L"Начало|3|Number", L""));
    EXPECT_EQ(sheets[1].name, L"Петя");
    EXPECT_THAT(sheets[1].rows, ElementsAre(L"Начало|2|Number", L""));
    EXPECT_THAT(Entries(), ElementsAre("r.runs", "r.xls")) << "no lock or temporary file stays behind";
    // Only extensions are collected, because directory_iterator promises no order. With three
    // equal values the order does not matter to ElementsAre.
    std::vector<std::string> runFiles;
    for (const auto& entry : fs::directory_iterator(folder / "r.runs"))
        runFiles.push_back(entry.path().extension().string());
    EXPECT_THAT(runFiles, ElementsAre(".run", ".run", ".run")) << "one file a run, nothing else";
}

TEST_F(ReportWorkbookTest, TextIsStoredAsTypedOnlyWhatXmlCannotCarryReplaced)
{
    struct Case {
        std::wstring typed, stored;
    };
    // The z after \x01 and the y after \xD83D also end the hex escapes; a letter from a to f there
    // would be read as part of the number. The control character may not stand in XML 1.0 and
    // becomes U+FFFD, while the tab may and stays. The pair D83D DE00 joins as 0x10000 + 0x3D *
    // 0x400 + 0x200 = 0x1F600.
    const Case cases[] = {
        {L"Саша \"Мал\"", L"Саша \"Мал\""},
        {L"Ёлка №1 «ёж» — €…", L"Ёлка №1 «ёж» — €…"},
        {L"Łukasz 漢字 שרון", L"Łukasz 漢字 שרון"},
        {L"a\x01z\tend", L"a\xFFFDz\tend"},
        // A pair of UTF-16 units, as the name field holds it, is one character; a lone half is none.
        {L"Лиза \xD83D\xDE00", L"Лиза \x1F600"},
        {L"x\xD83Dy", L"x\xFFFDy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.typed));
        // The workbook and its folder of run files both have to go. Run files hold rows too, and
        // any left from the case before would come back into the sheet at the next save.
        fs::remove(folder / "t.xls");
        fs::remove_all(folder / "t.runs");
        {
            ReportWorkbook workbook(File(L"t.xls"), L"Мила");
            // The same text goes in as label and as value, so both cells are checked for the same
            // replacement.
            workbook.AddRow(c.typed, c.typed, L"String");
            ASSERT_TRUE(workbook.Save(L""));
        }
        const std::vector<Sheet> sheets = Sheets(folder / "t.xls");
        ASSERT_EQ(sheets.size(), 1u);
        EXPECT_THAT(sheets[0].rows, ElementsAre(c.stored + L"|" + c.stored + L"|String", L""));
    }
    // The file's name is the file system's, as given.
    ReportWorkbook named(File(L"Упр \"Д\" 漢.xls"), L"Мила");
    EXPECT_EQ(named.GetPath(), File(L"Упр \"Д\" 漢.xls"));
    ASSERT_TRUE(named.Save(L""));
    EXPECT_TRUE(fs::exists(folder / "Упр \"Д\" 漢.xls"));
}

// Sheet names follow the spreadsheet programs' rules; a name they do not take as it is gets a sheet name
// of its own, the same every time, and the sheet's first row names the student as typed.
TEST_F(ReportWorkbookTest, EveryNameGetsASheetOfItsOwnUnderAValidSheetName)
{
    const std::wstring file = File(L"s.xls");
    // Several of these are easily confused. Two differ only in case, two only in the second half
    // of a surrogate pair, and a\x01 and a\x02 are stored as the same text, yet each must keep a
    // sheet of its own. The others bring characters a sheet name may not hold, apostrophes at the
    // ends, blanks alone, and a name of 37 characters against the limit of 31.
    const std::vector<std::wstring> names = {
        L"Мила",
        L"мила",
        L"Маша: 2Б",
        L"Лиза \xD83D\xDE00",
        L"Лиза \xD83D\xDC31",
        L"שרון",
        L"דניאל",
        L"'Ёж'",
        L"Лиза ??",
        L"   ",
        L"[a]*b/c\\d?",
        L"Константин Константинопольский-Щедрин",
        L"a\x01",
        L"a\x02",
        L"Саша \"Мал\"",
    };
    // Twice round: the second time every name finds the sheet it got the first time.
    for (int round = 0; round < 2; ++round) {
        for (const std::wstring& name : names) {
            ReportWorkbook workbook(file, name);
            workbook.AddRow(L"Раунд", std::to_wstring(round), L"Number");
            ASSERT_TRUE(workbook.Save(L""));
        }
    }
    const std::vector<Sheet> sheets = Sheets(folder / "s.xls");
    // Names are first saved in list order, so sheet i belongs to name i. Equal sizes must be
    // certain before the loop indexes both lists.
    ASSERT_EQ(sheets.size(), names.size());
    std::set<std::wstring> folded;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::wstring& typed = names[i];
        const Sheet& sheet = sheets[i];
        SCOPED_TRACE(testing::PrintToString(typed) + " in " + testing::PrintToString(sheet.name));
        EXPECT_TRUE(IsValidSheetName(sheet.name));
        // The limit of 31 counts UTF-16 units, while a wchar_t here holds a whole character. The
        // name ending in U+1F600 has 6 characters but 7 units.
        std::size_t units = 0;
        for (const wchar_t c : sheet.name)
            units += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
        EXPECT_LE(units, 31u);
        // A UTF-8 character type makes towlower_l fold Cyrillic whatever locale the process runs
        // in. The locale is created once and kept until the process ends.
        static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        ASSERT_NE(unicode, static_cast<locale_t>(nullptr));
        std::wstring lower;
        for (const wchar_t c : sheet.name)
            lower.push_back(static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), unicode)));
        // insert reports false in second when the folded name is already in the set, which is how
        // two sheets that differ only in case are caught.
        EXPECT_TRUE(folded.insert(lower).second) << "two sheets differ only in letter case";
        // The name itself where it may be a sheet's name, else a row that gives it.
        std::vector<std::wstring> rows = sheet.rows;
        // The naming row is checked and then removed, so both kinds of sheet meet the same
        // expectation below. As only one such row is removed, that expectation also fails if the
        // second round were to write it again.
        if (sheet.name != StoredText(typed)) {
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.front(), L"Ученик|" + StoredText(typed) + L"|String");
            rows.erase(rows.begin());
        }
        EXPECT_THAT(rows, ElementsAre(L"Раунд|0|Number", L"", L"Раунд|1|Number", L""))
            << "each student's rows, and only theirs";
    }
    // Spot checks by position in the list: a plain name and a Hebrew one are used as they are, the
    // surrogate pair becomes one character, and the colon turns into an underscore with a suffix
    // whose text is left open.
    EXPECT_EQ(sheets[0].name, L"Мила");
    EXPECT_EQ(sheets[3].name, L"Лиза \x1F600");
    EXPECT_EQ(sheets[5].name, L"שרון");
    EXPECT_THAT(sheets[2].name, testing::StartsWith(L"Маша_ 2Б ~"));
}

TEST_F(ReportWorkbookTest, SaveAsWritesTheWholeWorkbookAndTheOwnFileFollowsLater)
{
    {
        // This student is saved first and so takes index 0; the sheet under test is at index 1 in
        // every check below.
        ReportWorkbook other(File(L"r.xls"), L"Петя");
        other.AddRow(L"Петя", L"1", L"Number");
        ASSERT_TRUE(other.Save(L""));
    }
    ReportWorkbook workbook(File(L"r.xls"), L"Мила");
    workbook.AddRow(L"a", L"1", L"Number");
    ASSERT_TRUE(workbook.Save(L""));
    workbook.AddRow(L"b", L"2", L"Number");
    // Row b goes only to the copy. Writing it there must not count as saving it, or the later save
    // to the own file would leave it out.
    ASSERT_TRUE(workbook.Save(File(L"copy.xls")));

    const std::vector<Sheet> copy = Sheets(folder / "copy.xls");
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[0].name, L"Петя");
    // A run saved part-way shows as two: the part saved, and the part since.
    EXPECT_THAT(copy[1].rows, ElementsAre(L"a|1|Number", L"", L"b|2|Number", L""));
    EXPECT_THAT(Sheets(folder / "r.xls")[1].rows, ElementsAre(L"a|1|Number", L"")) << "the own file is not saved yet";

    workbook.FinishRun();
    ASSERT_TRUE(workbook.Save(L""));
    EXPECT_THAT(Sheets(folder / "r.xls")[1].rows, ElementsAre(L"a|1|Number", L"", L"b|2|Number", L""));
    EXPECT_THAT(Sheets(folder / "copy.xls")[1].rows, ElementsAre(L"a|1|Number", L"", L"b|2|Number", L""));
    EXPECT_FALSE(fs::exists(folder / "copy.runs")) << "a copy is a view only";
    // Saving elsewhere does not move the workbook: its path stays the one it was opened with.
    EXPECT_EQ(workbook.GetPath(), File(L"r.xls"));
}

TEST_F(ReportWorkbookTest, AFileThatIsNoWorkbookIsKeptAsideAndANewOneStarts)
{
    // What reads as a short workbook is read again after a moment; no share's cache is at work here.
    const auto reread = std::exchange(ClassWorkbook::rereadAfter, std::chrono::milliseconds(5));
    // One of the cases names this file as an external entity. If the parser resolved it, this text
    // could end up in the sheet, which the last check of the loop looks for.
    Write(folder / "secret.txt", "SECRET-TEXT");
    const std::string secret = "file://" + (folder / "secret.txt").string();
    // The cases run from an empty file and plain text through a document cut off mid-row and a
    // foreign root to wrong namespaces. The one with the right default namespace still uses the ss
    // prefix without declaring it.
    const std::string cases[] = {
        "",
        "not xml at all",
        "<?xml version=\"1.0\"?><Workbook><Worksheet ss:Name=\"Мила\"><Table><Row>",
        "<?xml version=\"1.0\"?><html><body/></html>",
        // A workbook root outside the spreadsheet namespace: the spreadsheet programs show it empty.
        "<?xml version=\"1.0\"?><Workbook><Worksheet ss:Name=\"Мила\"><Table/></Worksheet></Workbook>",
        "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">"
        "<Worksheet ss:Name=\"Мила\"><Table/></Worksheet></Workbook>",
        "<?xml version=\"1.0\"?><!DOCTYPE Workbook [<!ENTITY leak SYSTEM \"" + secret +
            "\">]><Workbook><Worksheet ss:Name=\"Мила\"><Table><Row><Cell><Data ss:Type=\"String\">&leak;</Data>"
            "</Cell></Row></Table></Worksheet></Workbook>",
        // Nested so deeply that writing it back overflowed the stack, ending the program at the first save.
        "<Workbook><Worksheet ss:Name=\"Мила\">" + Repeated("<a>", 100000) + Repeated("</a>", 100000) +
            "</Worksheet></Workbook>",
    };
    for (const std::string& damaged : cases) {
        SCOPED_TRACE(damaged.substr(0, 160));
        // Each case starts from a folder holding only the secret file; a workbook, run files or a
        // kept-aside file from the case before would spoil the count of entries.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != "secret.txt")
                fs::remove_all(entry.path());
        Write(folder / "r.xls", damaged);
        // Capturing starts before the constructor, so the notice is caught whether opening or
        // saving prints it. It ends before the first ASSERT, because a failed one leaves the test
        // and an open capture would break the next.
        testing::internal::CaptureStderr();
        ReportWorkbook workbook(File(L"r.xls"), L"Мила");
        workbook.AddRow(L"a", L"1", L"Number");
        const bool saved = workbook.Save(L"");
        const std::string messages = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(saved);

        std::vector<std::string> entries = Entries();
        // The four are the run folder, the new workbook, the damaged file under its new name and
        // secret.txt. Once the first is erased, index 1 is the damaged file.
        ASSERT_EQ(entries.size(), 4u) << testing::PrintToString(entries);
        EXPECT_EQ(entries[0], "r.runs");
        EXPECT_EQ(entries[1], "r.xls");
        entries.erase(entries.begin());
        EXPECT_TRUE(entries[1].starts_with("r.xls.damaged-")) << entries[1];
        EXPECT_EQ(Bytes(folder / entries[1]), damaged) << "kept untouched";
        EXPECT_NE(messages.find("kept as " + (folder / entries[1]).string()), std::string::npos) << messages;
        const std::vector<Sheet> sheets = Sheets(folder / "r.xls");
        ASSERT_EQ(sheets.size(), 1u);
        // Nothing is salvaged from the damaged file: the new workbook holds only the row added
        // here and its closing empty row.
        EXPECT_THAT(sheets[0].rows, ElementsAre(L"a|1|Number", L""));
        EXPECT_EQ(Bytes(folder / "r.xls").find("SECRET"), std::string::npos);
    }
    // The delay is a static member shared by the whole test program, so the earlier value is put
    // back for the tests that run after this one.
    ClassWorkbook::rereadAfter = reread;
}

TEST_F(ReportWorkbookTest, AFailedSaveLeavesTheOldFileAndKeepsTheRowsForTheNext)
{
    ReportWorkbook workbook(File(L"r.xls"), L"Мила");
    workbook.AddRow(L"a", L"1", L"Number");
    ASSERT_TRUE(workbook.Save(L""));
    const std::string before = Bytes(folder / "r.xls");
    // These rows are added to the object that has already saved its first run, so they form a
    // second run, and that is the one the failing save has to hold on to.
    for (int i = 0; i < 400; ++i)
        workbook.AddRow(L"Время начала работы с упражнением", std::to_wstring(i), L"Number");

    // The disk fills up halfway through the temporary file.
    SharedFile::afterPieceForTesting = [](std::size_t written, std::size_t total) { return written < total / 2; };
    testing::internal::CaptureStderr();
    const bool saved = workbook.Save(L"");
    const std::string messages = testing::internal::GetCapturedStderr();
    // The hook is static as well and applies to every save, so it must be cleared before the one
    // below that has to succeed.
    SharedFile::afterPieceForTesting = nullptr;
    EXPECT_FALSE(saved);
    EXPECT_NE(messages.find("not saved"), std::string::npos) << messages;
    EXPECT_EQ(Bytes(folder / "r.xls"), before);
    EXPECT_THAT(Entries(), ElementsAre("r.runs", "r.xls"));

    // The next save reaches the folder and takes the run there: the first run, its empty row, the 400 rows
    // and theirs.
    ASSERT_TRUE(workbook.Save(L""));
    // 1 row of the first run, 1 empty row, 400 rows and 1 empty row make 403.
    EXPECT_EQ(Sheets(folder / "r.xls")[0].rows.size(), 403u);
}

// A lab's workbook holds a sheet for every child who ever ran the exercise. An earlier version's workbook of
// 2 000 sheets is taken in once, each of its runs flushed into a file of its own (seconds on a slow disk);
// after that, finding the last sheet and saving takes a moment, where a search that walks the document once per
// sheet took eight seconds.
TEST_F(ReportWorkbookTest, TheLastOfTwoThousandSheetsIsFoundAndSavedInAMoment)
{
    {
        ReportWorkbook seed(File(L"r.xls"), L"s");
        seed.AddRow(L"a", L"1", L"Number");
        ASSERT_TRUE(seed.Save(L""));
    }
    // A workbook as the earlier version left it: sheets only, no record of runs.
    const std::string text = Bytes(folder / "r.xls");
    // Without the run files the workbook alone holds the rows, so they have to be taken in from
    // its sheets.
    fs::remove_all(folder / "r.runs");
    const std::size_t overview = text.find("<Worksheet");
    // The first worksheet is the overview. Searching from one character past its start finds the
    // student's sheet instead of the same tag again, and the 12 takes in the closing tag.
    const std::size_t begin = text.find("<Worksheet", overview + 1), end = text.find("</Worksheet>", begin) + 12;
    ASSERT_NE(begin, std::string::npos);
    const std::string sheet = text.substr(begin, end - begin);
    // Cutting at the overview keeps the declaration, the styles and the opening root tag and drops
    // everything after them. The closing root tag is therefore added again when the file is
    // written.
    std::string many = text.substr(0, overview);
    many.erase(many.find("<!--dorvelin workbook"),
               many.find("-->", many.find("<!--dorvelin workbook")) + 3 - many.find("<!--dorvelin workbook"));
    for (int i = 0; i < 2000; ++i) {
        // The quotes are part of the searched text, so only the complete name "s" matches. The
        // copies become s0 to s1999, each with the seed's row and its empty row.
        std::string copy = sheet;
        const std::string name = "ss:Name=\"s\"";
        copy.replace(copy.find(name), name.size(), "ss:Name=\"s" + std::to_string(i) + "\"");
        many += copy;
    }
    Write(folder / "r.xls", many + "</Workbook>\n");

    {
        // This first opening pays for taking in all the old sheets, so it stays outside the
        // measured time. It also leaves one new run, which the count at the end includes.
        ReportWorkbook workbook(File(L"r.xls"), L"s1998");
        workbook.AddRow(L"c", L"3", L"Number");
        ASSERT_TRUE(workbook.Save(L""));
    }
    // The measured block covers opening, finding the last sheet, adding a row and saving.
    // steady_clock is not affected by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    {
        ReportWorkbook workbook(File(L"r.xls"), L"s1999");
        workbook.AddRow(L"b", L"2", L"Number");
        ASSERT_TRUE(workbook.Save(L""));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // AllSheets() includes the overview, which the seed workbook had lost: saving has built it
    // again and put it first.
    EXPECT_EQ(AllSheets(folder / "r.xls").front().name, L"Класс");
    const std::vector<Sheet> sheets = Sheets(folder / "r.xls");
    ASSERT_EQ(sheets.size(), 2000u);
    EXPECT_EQ(sheets.back().name, L"s1999");
    EXPECT_THAT(sheets.back().rows, ElementsAre(L"a|1|Number", L"", L"b|2|Number", L""));
    EXPECT_THAT(sheets.front().rows, ElementsAre(L"a|1|Number", L""));
    // 2000 runs taken in from the old sheets plus one each for s1998 and s1999 make 2002. A
    // default-constructed directory_iterator is the end, so the distance counts the entries.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "r.runs"), fs::directory_iterator()), 2002)
        << "the earlier version's rows were taken in as runs, and the two new runs beside them";
}

}
