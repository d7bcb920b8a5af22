// UTF-8, UTF-16 and Windows-1251 coding by hand: the few conversions the platform layer needs, with no locale
// involved.
#include "platform/TextEncoding.h"

namespace platform {

namespace {
// Stands for input that cannot be decoded. The table below also uses it for the unassigned byte,
// which is why Windows1251FromWide has to exclude it.
constexpr char32_t kReplacement = 0xFFFD;

// Windows-1251 bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr char16_t kWindows1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Surrogates are excluded because they are halves of UTF-16 pairs, not characters, and have no
// valid UTF-8 form.
bool IsScalar(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// The value's size picks one to four bytes, with six bits in each byte after the first: U+0416
// becomes D0 96, and U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (!IsScalar(c))
        c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}
}

// Checks everything before converting, so a result never contains a replacement made here; a
// U+FFFD already in the text passes.
std::optional<std::string> WideToUtf8Strict(std::wstring_view text)
{
    for (const wchar_t c : text) {
        if (!IsScalar(static_cast<char32_t>(c)))
            return std::nullopt;
    }
    return WideToUtf8(text);
}

std::string WideToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        // A 16-bit wchar_t carries surrogate pairs; join them.
        if constexpr (sizeof(wchar_t) == 2) {
            // An unpaired surrogate is left as it is, and AppendUtf8 then replaces it.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
                const char32_t low = static_cast<char32_t>(text[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::vector<char32_t> DecodeUtf8(std::string_view text)
{
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t c = 0;
        // Lead bytes C0 and C1 could only begin overlong forms, and F5 upwards would pass
        // U+10FFFF. They match no branch, like stray continuation bytes, and leave length at 0,
        // which means malformed.
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        }
        // Checking the length first keeps the loop from reading past the end of the text.
        bool ok = length > 0 && i + length <= text.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0) == 0x80;
            // For E2 82 AC, c goes from 2 to 0x82 and then to 0x20AC.
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogates are as malformed as truncated ones.
        static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // E0 80 80 has the right shape but decodes to 0, below the 0x800 that three bytes must
        // reach.
        if (ok && (c < kMinimum[length] || !IsScalar(c)))
            ok = false;
        if (ok) {
            out.push_back(c);
            i += static_cast<std::size_t>(length);
        } else {
            out.push_back(kReplacement);
            // Skips one byte only, so a good character after a broken sequence is kept: E2 82 41
            // gives U+FFFD twice and then "A".
            ++i;
        }
    }
    return out;
}

std::vector<std::uint16_t> EncodeUtf16(char32_t c)
{
    if (!IsScalar(c))
        c = kReplacement;
    if (c < 0x10000)
        return {static_cast<std::uint16_t>(c)};
    c -= 0x10000;
    // U+1F600 leaves 0xF600, whose upper ten bits are 0x3D and lower ten 0x200, giving D83D DE00.
    return {static_cast<std::uint16_t>(0xD800 + (c >> 10)), static_cast<std::uint16_t>(0xDC00 + (c & 0x3FF))};
}

std::wstring WideFromWindows1251(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and
        // pass as ASCII.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x80)
            out += static_cast<wchar_t>(byte);
        else if (byte < 0xC0)
            out += static_cast<wchar_t>(kWindows1251High[byte - 0x80]);
        else
            out += static_cast<wchar_t>(0x0410 + (byte - 0xC0));
    }
    return out;
}

// The reverse of WideFromWindows1251, one byte for each wchar_t: U+0436 becomes 0x410 less, 0x26,
// plus 0xC0, which is 0xE6.
std::string Windows1251FromWide(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const wchar_t ch : text) {
        const auto c = static_cast<char32_t>(ch);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c >= 0x0410 && c <= 0x044F) {
            out += static_cast<char>(0xC0 + (c - 0x0410));
        } else {
            char byte = '?';
            for (int i = 0; i < 64; ++i) {
                // Without the second test U+FFFD would match the unassigned entry and come out as
                // byte 0x98 instead of '?'.
                if (kWindows1251High[i] == c && c != kReplacement) {
                    byte = static_cast<char>(0x80 + i);
                    break;
                }
            }
            out += byte;
        }
    }
    return out;
}

}
