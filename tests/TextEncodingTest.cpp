// The Windows-1251 code page of the program's 8-bit text, both ways.
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Each sample pair is converted in both directions, so a mapping that is wrong one way only still
// fails.
TEST(TextEncoding, Windows1251MapsLettersAndSignsBothWays)
{
    const std::vector<std::pair<std::string, std::wstring>> table = {
        {"\xC0\xDF\xE0\xFF", L"АЯая"},
        {"\xA8\xB8", L"Ёё"},
        {"\xB9 \x88 \x96 \xAB\xBB", L"№ € – «»"},
        {"\x80\xA5\xB4\xA1", L"ЂҐґЎ"},
        {"plain 7-bit", L"plain 7-bit"},
    };
    for (const auto& [bytes, text] : table) {
        EXPECT_EQ(platform::WideFromWindows1251(bytes), text) << bytes;
        EXPECT_EQ(platform::Windows1251FromWide(text), bytes) << bytes;
    }
}

TEST(TextEncoding, Windows1251RoundTripsEveryAssignedByteAndMarksTheRest)
{
    std::string all;
    // Byte 0 is included, so both conversions must go by the string's length and not stop at a
    // NUL; `all` ends up 255 bytes long.
    for (int b = 0; b < 256; ++b) {
        if (b != 0x98)
            all += static_cast<char>(b);
    }
    EXPECT_EQ(platform::Windows1251FromWide(platform::WideFromWindows1251(all)), all);
    EXPECT_EQ(platform::WideFromWindows1251("\x98"), L"\xFFFD");
    // One question mark per character without a byte; U+FFFD does not turn back into 0x98, so the
    // round trip above has to skip that byte.
    EXPECT_EQ(platform::Windows1251FromWide(L"中\xFFFDé"), "???");
}
