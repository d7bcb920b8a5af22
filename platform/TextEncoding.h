// Conversions between the program's wide strings, UTF-8 (SDL, the terminal), UTF-16 code units (WM_CHAR) and
// the Windows-1251 code page of the program's 8-bit text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Wide text to UTF-8; invalid code points become U+FFFD.
std::string WideToUtf8(std::wstring_view text);
// Wide text to UTF-8, or nothing when it holds a value that is not a character (for file names).
std::optional<std::string> WideToUtf8Strict(std::wstring_view text);
// UTF-8 to Unicode code points; malformed sequences become U+FFFD, one per bad byte.
std::vector<char32_t> DecodeUtf8(std::string_view text);
// One code point as UTF-16 code units (a surrogate pair above U+FFFF).
std::vector<std::uint16_t> EncodeUtf16(char32_t codePoint);

// Windows-1251 bytes to wide text; the one unassigned byte (0x98) becomes U+FFFD.
std::wstring WideFromWindows1251(std::string_view text);
// Wide text to Windows-1251; a character the code page lacks becomes '?'.
std::string Windows1251FromWide(std::wstring_view text);

}
