// Code-unit conversions for strings that cross into and out of the XML library.
#include "xml/XmlString.h"

#include <type_traits>

static_assert(std::is_same_v<XMLCh, char16_t>, "the XML library is expected to use char16_t");
// The casts below treat one wchar_t as one whole code point; a 16-bit wchar_t would cut off
// characters above U+FFFF.
static_assert(sizeof(wchar_t) == 4, "wide strings are expected to hold UTF-32");

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Calls sink with each scalar value of a null-terminated UTF-16 string.
template <class Sink>
void DecodeUtf16(const XMLCh* text, Sink sink)
{
    if (text == nullptr)
        return;
    for (const XMLCh* p = text; *p != 0; ++p) {
        const char32_t c = *p;
        // Reading p[1] stays in bounds: *p is not the terminator, so p[1] is at worst the
        // terminator, which is no low surrogate.
        if (IsHighSurrogate(c) && IsLowSurrogate(p[1])) {
            // Each half carries ten bits. For D83D DE00, 0x3D << 10 is 0xF400, plus 0x200 and
            // 0x10000 gives U+1F600.
            sink(0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(p[1]) - 0xDC00));
            ++p;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            sink(kReplacement);
        } else {
            sink(c);
        }
    }
}

}

std::u16string ToXmlString(std::wstring_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (const wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        // Replacing before the split keeps c - 0x10000 within 20 bits, so both halves stay inside
        // their surrogate ranges.
        if (c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c))
            c = kReplacement;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            // An embedded zero is copied like any other character, so code reading c_str() as a
            // null-terminated string stops there.
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::wstring FromXmlString(const XMLCh* text)
{
    std::wstring out;
    DecodeUtf16(text, [&out](char32_t c) { out.push_back(static_cast<wchar_t>(c)); });
    return out;
}

std::string NarrowForMessage(const XMLCh* text)
{
    std::string out;
    DecodeUtf16(text, [&out](char32_t c) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // Two bytes hold 5 + 6 bits: U+00E9 becomes C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // Surrogates can't arrive here, as DecodeUtf16 has already joined or replaced them; a
            // replaced one is written as EF BF BD.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    });
    return out;
}
