// Odd student names typed on the real start screen: ten thousand characters, control characters, emoji
// outside the Basic Multilingual Plane, only blanks, quotes, a colon. Each is taken as typed, the exercise
// starts, and the workbook stays one that our reader and LibreOffice both read, a sheet per name that
// LibreOffice keeps as it is named.
#include "support/CalcConversion.h"
#include "support/ExerciseProgram.h"
#include "support/WorkbookFiles.h"

#include "platform/TextEncoding.h"
#include "xml/SafeXmlParser.h"
#include "xml/XmlString.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

std::wstring Utf16Units(const std::string& utf8)
{
    std::wstring units;
    for (const char32_t c : platform::DecodeUtf8(utf8))
        for (const std::uint16_t unit : platform::EncodeUtf16(c))
            units.push_back(static_cast<wchar_t>(unit));
    return units;
}

std::string LongName()
{
    std::string name;
    for (int i = 0; name.size() < 20000; ++i)
        name += i % 2 ? "Ы" : "ж";   // two bytes each: ten thousand characters
    return name;
}

struct OddName {
    const char* what;
    std::string typed;
    std::wstring field;    // what the name field holds, in UTF-16 units
    std::wstring stored;   // the name as the workbook keeps it: characters joined, what XML cannot hold replaced
    bool ownSheetName;     // the sheet can be named after it as it is
};

const std::vector<OddName>& OddNames()
{
    static const std::vector<OddName> names{
        {"ten thousand characters", LongName(), Utf16Units(LongName()), Utf16Units(LongName()), false},
        // Tab, line feed and Escape are keys to the field, not characters; the other control characters go in.
        {"control characters", "Ваня\x01\x07\t\x0b\x1b\x1f\nКот", L"Ваня\x01\x07\x0b\x1fКот",
         L"Ваня\xFFFD\xFFFD\xFFFD\xFFFDКот", false},
        // Each emoji is a surrogate pair in the field, one character in the workbook.
        {"emoji", "Лиза \xF0\x9F\x98\x80\xF0\x9F\x90\xB1", L"Лиза \xD83D\xDE00\xD83D\xDC31", L"Лиза \x1F600\x1F431",
         true},
        {"only blanks", "   ", L"   ", L"   ", false},
        {"quotes", "Саша \"Мал\" 'Ёж' «Ок»", L"Саша \"Мал\" 'Ёж' «Ок»", L"Саша \"Мал\" 'Ёж' «Ок»", true},
        {"a class in the name", "Маша: 2Б", L"Маша: 2Б", L"Маша: 2Б", false},
    };
    return names;
}

class StudentName : public ExerciseProgram {};

TEST_F(StudentName, OddNamesAreTakenAsTypedAndTheWorkbookStaysReadable)
{
    for (const OddName& name : OddNames()) {
        SCOPED_TRACE(name.what);
        IMEditBar* field = Find<IMEditBar>([](IMEditBar*) { return true; });
        ASSERT_NE(field, nullptr) << "the start screen shows";
        Type(name.typed);
        EXPECT_EQ(field->GetText(), name.field);
        Pass();
        EXPECT_GT(platform::headless::PresentCount(), 0);
        Press(VK_RETURN);
        ASSERT_TRUE(app->instructionShowing) << "the exercise started";
        EXPECT_EQ(app->studentName, name.field);
        Press(VK_ESCAPE);
        ASSERT_NE(TaskScreen(), nullptr);
        // Again from the start screen, which saves this student's rows as the next one opens the workbook.
        Press(VK_F12);
        ASSERT_NE(Button(L"RetryButton"), nullptr);
        Click(Button(L"RetryButton"));
        Pass();
    }
    Press(VK_F12);
    ASSERT_NE(Button(L"CloseButton"), nullptr);
    Click(Button(L"CloseButton"));
    Passes(3);

    // Our reader: a sheet per name, named after it where a sheet may be, else starting with a row that
    // names the student; then the start of the first task.
    const fs::path file = resultsFolder / "03862 Упражнение «Дорвелин».xls";
    const std::vector<WorkbookFolder::Sheet> sheets = WorkbookFolder::Sheets(file);
    ASSERT_EQ(sheets.size(), OddNames().size());
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        const OddName& name = OddNames()[i];
        SCOPED_TRACE(name.what);
        std::vector<std::wstring> rows = sheets[i].rows;
        if (name.ownSheetName) {
            EXPECT_EQ(sheets[i].name, name.stored);
        } else {
            EXPECT_NE(sheets[i].name, name.stored);
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows[0], L"Ученик|" + name.stored + L"|String");
            rows.erase(rows.begin());
        }
        ASSERT_FALSE(rows.empty());
        EXPECT_THAT(rows[0], testing::StartsWith(L"Время начала работы с упражнением|"));
    }

    // LibreOffice opens it; written back as one flat document, every sheet keeps its name and its rows.
    const fs::path soffice = calc::OnPath("soffice");
    ASSERT_FALSE(soffice.empty()) << "LibreOffice (soffice) is not installed; "
                                     "tools/dev.sh installs the Debian package libreoffice-calc-nogui";
    ASSERT_EQ(calc::Convert(soffice, resultsFolder, file.filename().string(), "fods", resultsFolder / "calc"), "");
    XmlParseResult converted = SafeXmlParser().ParseFile(resultsFolder / "calc" / "03862 Упражнение «Дорвелин».fods");
    ASSERT_TRUE(converted.document) << testing::PrintToString(converted.error);
    xercesc::DOMNodeList* tables = converted.document.get()->getElementsByTagName(u"table:table");
    // The overview first, then a sheet per name.
    ASSERT_EQ(tables->getLength(), OddNames().size() + 1);
    EXPECT_EQ(FromXmlString(static_cast<xercesc::DOMElement*>(tables->item(0))->getAttribute(u"table:name")), L"Класс");
    for (XMLSize_t i = 0; i < OddNames().size(); ++i) {
        SCOPED_TRACE(OddNames()[i].what);
        auto* table = static_cast<xercesc::DOMElement*>(tables->item(i + 1));
        EXPECT_EQ(FromXmlString(table->getAttribute(u"table:name")), sheets[i].name) << "the sheet is not renamed";
        xercesc::DOMNodeList* paragraphs = table->getElementsByTagName(u"text:p");
        ASSERT_GT(paragraphs->getLength(), 0u);
        EXPECT_EQ(FromXmlString(paragraphs->item(0)->getTextContent()),
                  OddNames()[i].ownSheetName ? L"Время начала работы с упражнением" : L"Ученик");
    }
}

}
