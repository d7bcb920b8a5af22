// Conversions between the program's wide strings (UTF-32 wchar_t) and the XML library's UTF-16 strings.
#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <string>
#include <string_view>

// UTF-32 to UTF-16: characters above U+FFFF become surrogate pairs; values that are no Unicode scalar
// (surrogate code points, anything above U+10FFFF) become U+FFFD. The result's c_str() is a valid XMLCh*.
std::u16string ToXmlString(std::wstring_view text);

// UTF-16 to UTF-32: surrogate pairs are joined, a lone surrogate becomes U+FFFD; a null pointer gives "".
std::wstring FromXmlString(const XMLCh* text);

// UTF-16 to UTF-8, for exception messages; same replacement rules.
std::string NarrowForMessage(const XMLCh* text);
