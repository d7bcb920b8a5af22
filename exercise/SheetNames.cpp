// Stored texts and worksheet names of the results workbook.
#include "exercise/SheetNames.h"

#include <clocale>
#include <cstdint>
#include <cwctype>
#include <locale.h>

namespace {

constexpr wchar_t kReplacement = 0xFFFD;
// A sheet name's limit, in UTF-16 units, as the spreadsheet programs count it.
constexpr std::size_t kMaxSheetUnits = 31;
constexpr std::wstring_view kForbidden = L":\\/?*[]";
// What a name of nothing but forbidden characters and blanks keeps before its hash.
constexpr std::wstring_view kBlankName = L"Ученик";

bool IsHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The characters XML 1.0 allows: tab and line breaks are the only controls below 0x20, and
// surrogate halves are out.
bool XmlCarries(std::uint32_t c)
{
    if (c < 0x20)
        return c == L'\t' || c == L'\n' || c == L'\r';
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// The characters of `text`, surrogate pairs joined, nothing replaced.
std::wstring Joined(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            // Each half gives ten bits: D83D and DE00 become 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The result needs a wchar_t of 32 bits.
            out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else {
            // A lone half passes unchanged. StoredText replaces it later, while the hash still
            // sees the original value.
            out.push_back(c);
        }
    }
    return out;
}

std::size_t Units(wchar_t c)
{
    return static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
}

std::size_t Units(std::wstring_view text)
{
    std::size_t n = 0;
    for (const wchar_t c : text)
        n += Units(c);
    return n;
}

bool Blank(std::wstring_view text)
{
    return text.find_first_not_of(L" \t\r\n\x3000\xA0") == std::wstring_view::npos;
}

// 32-bit FNV-1a over the four bytes of each character, lowest first. The attempt is mixed in last,
// so that trying again gives another suffix for the same name.
std::uint32_t Hash(std::wstring_view name, int attempt)
{
    std::uint32_t h = 2166136261u;
    const auto mix = [&h](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            h ^= (value >> shift) & 0xFF;
            h *= 16777619u;
        }
    };
    for (const wchar_t c : name)
        mix(static_cast<std::uint32_t>(c));
    mix(static_cast<std::uint32_t>(attempt));
    return h;
}

// Lower case by the character tables of Unicode, whatever the program's own locale is.
wchar_t Folded(wchar_t c)
{
    // Made once and kept for the life of the program. If it cannot be made, the current locale's
    // tables are used.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return unicode ? static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), unicode))
                   : static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}

}

std::wstring StoredText(std::wstring_view text)
{
    std::wstring stored = Joined(text);
    for (wchar_t& c : stored)
        if (!XmlCarries(static_cast<std::uint32_t>(c)))
            c = kReplacement;
    return stored;
}

bool IsValidSheetName(std::wstring_view name)
{
    // Length counts in UTF-16 units: 16 characters above 0xFFFF make 32 and are refused.
    if (name.empty() || Units(name) > kMaxSheetUnits || Blank(name) || name.front() == L'\'' || name.back() == L'\'')
        return false;
    for (const wchar_t c : name)
        if (kForbidden.find(c) != std::wstring_view::npos || c == kReplacement || c < 0x20)
            return false;
    return true;
}

// Attempt 0 returns the stored name as it is, which may still fail IsValidSheetName. Later
// attempts build a name that fits, with a hash to tell it apart.
std::wstring SheetNameCandidate(std::wstring_view name, int attempt)
{
    std::wstring stored = StoredText(name);
    if (attempt == 0)
        return stored;
    for (wchar_t& c : stored)
        if (kForbidden.find(c) != std::wstring_view::npos || c == kReplacement || c < 0x20)
            c = L'_';
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring suffix = L" ~";
    // The hash is taken before replacement, so "A/B" and "A:B", both "A_B" by now, still normally
    // get different suffixes.
    const std::uint32_t h = Hash(Joined(name), attempt);
    // Six digits from the low 24 bits, highest first. With " ~" the suffix is always 8 units.
    for (int shift = 20; shift >= 0; shift -= 4)
        suffix.push_back(kDigits[(h >> shift) & 0xF]);

    std::wstring prefix;
    std::size_t units = 0;
    for (const wchar_t c : stored) {
        // Leaves at most 23 units for the beginning. A character of two units is kept whole or not
        // at all: after 22 units it would make 32, so the loop stops.
        if (units + Units(c) + suffix.size() > kMaxSheetUnits)
            break;
        prefix.push_back(c);
        units += Units(c);
    }
    // The beginning loses its outer blanks and apostrophes, which a sheet name may not begin with.
    const std::size_t first = prefix.find_first_not_of(L" '");
    prefix = first == std::wstring::npos ? std::wstring() : prefix.substr(first);
    // The suffix brings its own blank, so those the cut left at the end go.
    while (!prefix.empty() && prefix.back() == L' ')
        prefix.pop_back();
    if (prefix.empty())
        prefix = kBlankName;
    return prefix + suffix;
}

bool SameSheetName(std::wstring_view a, std::wstring_view b)
{
    // Folding maps one character to one, so names of different lengths cannot match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i]))
            return false;
    return true;
}
