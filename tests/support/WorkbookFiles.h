// A fresh folder per test for results workbooks, and reading a saved workbook back as sheets of rows.
#pragma once

#include "platform/TextEncoding.h"
#include "xml/SafeXmlParser.h"
#include "xml/XmlString.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

class WorkbookFolder : public testing::Test {
public:
    // One sheet of a saved workbook: its name and its rows, each row's cell texts and value type joined as
    // "caption|value|type" ("" for the empty row that closes a run).
    struct Sheet {
        std::wstring name;
        std::vector<std::wstring> rows;
    };
    // The pupils' sheets of the workbook file in document order, without the overview «Класс» that comes
    // first; a file that does not parse fails the test.
    static std::vector<Sheet> Sheets(const std::filesystem::path& file)
    {
        std::vector<Sheet> sheets = AllSheets(file);
        EXPECT_TRUE(!sheets.empty() && sheets.front().name == L"Класс") << "the overview comes first";
        if (!sheets.empty() && sheets.front().name == L"Класс")
            sheets.erase(sheets.begin());
        return sheets;
    }
    // Every sheet of the workbook file in document order.
    static std::vector<Sheet> AllSheets(const std::filesystem::path& file)
    {
        std::vector<Sheet> sheets;
        XmlParseResult parsed = SafeXmlParser().ParseFile(file);
        EXPECT_TRUE(parsed.document) << testing::PrintToString(parsed.error);
        if (!parsed.document)
            return sheets;
        xercesc::DOMNodeList* list = parsed.document.get()->getElementsByTagName(u"Worksheet");
        // Counted once: the list recounts by walking the whole document.
        for (XMLSize_t i = 0, count = list->getLength(); i < count; ++i)
            sheets.push_back(Read(static_cast<xercesc::DOMElement*>(list->item(i))));
        return sheets;
    }
    static std::string Bytes(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // A sheet element's name and rows, as printing walks them.
    static Sheet Read(const xercesc::DOMElement* worksheet)
    {
        Sheet sheet{FromXmlString(worksheet->getAttribute(u"ss:Name")), {}};
        const xercesc::DOMElement* table = worksheet->getFirstElementChild();
        while (table && std::u16string_view(table->getTagName()) != u"Table")
            table = table->getNextElementSibling();
        if (!table)
            return sheet;
        for (auto* row = table->getFirstElementChild(); row; row = row->getNextElementSibling()) {
            if (std::u16string_view(row->getTagName()) != u"Row")
                continue;
            std::wstring text;
            for (auto* cell = row->getFirstElementChild(); cell; cell = cell->getNextElementSibling()) {
                const xercesc::DOMElement* data = cell->getFirstElementChild();
                text += (text.empty() ? L"" : L"|") + FromXmlString(data->getTextContent());
                if (!cell->getNextElementSibling())
                    text += L"|" + FromXmlString(data->getAttribute(u"ss:Type"));
            }
            sheet.rows.push_back(text);
        }
        return sheet;
    }

protected:
    void SetUp() override
    {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(DORVELIN_TEST_OUTPUT) / "workbooks" /
                 (std::string(info->test_suite_name()) + "." + info->name() + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // Runs that the folder can't take wait in an own folder of the test's, never in the account's.
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            dataHome = data;
        setenv("XDG_DATA_HOME", (folder / "own").c_str(), 1);
    }
    void TearDown() override
    {
        if (dataHome)
            setenv("XDG_DATA_HOME", dataHome->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        if (!HasFailure())
            std::filesystem::remove_all(folder);
    }
    std::optional<std::string> dataHome;

    // A file in the folder, as the wide path the workbook takes.
    std::wstring File(const std::wstring& name) const
    {
        std::wstring path;
        for (const char32_t c : platform::DecodeUtf8(folder.native()))
            path.push_back(static_cast<wchar_t>(c));
        return path + L"/" + name;
    }

    static void Write(const std::filesystem::path& file, const std::string& bytes)
    {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // The folder's entries, names only, without the own folder.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename() != "own")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path folder;
};
