// Reads the built-in task trees through the program's own parser and compares each with the drive it should give.
#include "platform/resources/EmbeddedResources.h"
#include "support/TreeText.h"
#include "xml/SafeXmlParser.h"
#include "xml/XmlString.h"

#include <xercesc/dom/DOMNode.hpp>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// UTF-8, so that a failure shows the names as letters.
std::string Utf8(const std::wstring& text)
{
    // Goes through the XML string type because the message helper takes that; the temporary lives
    // until the call returns.
    return NarrowForMessage(ToXmlString(text).c_str());
}

struct TreeCase {
    const char* name;
    const wchar_t* dump;
};

// Typed letter by letter in Cyrillic; a Latin look-alike would make a file the child cannot match.
const TreeCase kTrees[] = {
    {"T1", L"C:{Бабочка.jpg Вертолет.jpg Вертолет.wav Весна.txt Весна2.png Времена года (Vivazodizo).mp3 Зима2.gif "
           L"Кузнечик.jpg Лето.jpg Мониторы.jpg Осень.jpg Про кузнечика.txt Сканер.tif Трамвай.jpg}"},
    {"T2", L"C:{Времена года{Зима2.gif Лето.jpg Осень.jpg Времена года (Vivazodizo).mp3 Весна2.png Весна.txt} "
           L"Насекомые{Бабочка.jpg Кузнечик.jpg Про кузнечика.txt} "
           L"Техника{Вертолет.jpg Мониторы.jpg Трамвай.jpg Сканер.tif Вертолет.wav}}"},
    {"T3", L"C:{Звуки{Вертолет.wav Времена года (Vivazodizo).mp3} "
           L"Картинки{Бабочка.jpg Вертолет.jpg Весна2.png Зима2.gif Кузнечик.jpg Мониторы.jpg Лето.jpg Осень.jpg "
           L"Сканер.tif Трамвай.jpg} "
           L"Тексты{Про кузнечика.txt Весна.txt}}"},
    {"T3a", L"C:{Звуки{Вертолет.wav Времена года (Vivazodizo).mp3} "
            L"Картинки{Бабочка.jpg Вертолет.jpg Весна2.png Зима2.gif Кузнечик.jpg Лето.jpg Осень.jpg Мониторы.jpg "
            L"Сканер.tif Трамвай.jpg} "
            L"Тексты{Про кузнечика.txt Весна.txt}}"},
    {"T4", L"C:{GIF{001.gif} JPG{001.jpg 002.jpg 003.jpg 004.jpg 005.jpg 006.jpg 007.jpg} MP3{001.mp3} PNG{001.png} "
           L"TIF{001.tif} TXT{001.txt 002.txt} WAV{001.wav}}"},
};

}   // namespace

TEST(TaskTrees, EachTreeDeclaresWindows1251AndGivesItsDrive)
{
    // Must match from the very first byte, so even a byte order mark in front would fail.
    constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>";
    for (const TreeCase& c : kTrees) {
        SCOPED_TRACE(c.name);
        const std::string_view name(c.name);
        // Widening char by char is enough here because the resource names are plain ASCII.
        const auto bytes = platform::FindEmbeddedResource(std::wstring(name.begin(), name.end()));
        ASSERT_FALSE(bytes.empty()) << "not built in";
        // A view over the resource's own bytes, with the length given because no terminating zero
        // is assumed.
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        EXPECT_EQ(text.substr(0, kDeclaration.size()), kDeclaration);
        const XmlParseResult result = SafeXmlParser().ParseMemory(bytes, L"BeginXML");
        ASSERT_TRUE(result.document) << std::string(result.error.begin(), result.error.end());
        // Both sides are converted alike, so equality still means equal names, and a mismatch
        // prints readable Cyrillic.
        EXPECT_EQ(Utf8(TreeText(result.document.Root())), Utf8(c.dump));
    }
}
