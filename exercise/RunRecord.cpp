// The text form of a run: tab-separated fields with backslash escapes, the same in a run's file and in the
// record a compiled workbook keeps of the runs it holds.
#include "exercise/RunRecord.h"

#include "exercise/SharedFile.h"
#include "platform/TextEncoding.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace {

constexpr std::string_view kFileHeader = "dorvelin-run 1\n";

void Escaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '-':
            out += "\\m";
            break;
        default:
            out += c;
        }
    }
}

void Field(std::string& out, std::string_view text)
{
    if (!out.empty())
        out += '\t';
    Escaped(out, text);
}

void Field(std::string& out, const char* text)
{
    Field(out, std::string_view(text));
}

bool Plain(wchar_t c)
{
    const auto u = static_cast<std::uint32_t>(c);
    return u >= 0x20 && !(u >= 0xD800 && u <= 0xDFFF) && u != 0xFFFE && u != 0xFFFF && u <= 0x10FFFF;
}

// Wide text exactly as held, also what XML can't carry (a control character, half a surrogate pair):
// such a character is written as \u, its hexadecimal value and ';'.
void Field(std::string& out, const std::wstring& text)
{
    std::string utf8;
    std::wstring run;
    auto flush = [&] {
        Escaped(utf8, platform::WideToUtf8(run));
        run.clear();
    };
    for (const wchar_t c : text) {
        if (Plain(c) || c == L'\t' || c == L'\n' || c == L'\r') {
            run.push_back(c);
            continue;
        }
        flush();
        char code[16];
        std::snprintf(code, sizeof code, "\\u%x;", static_cast<unsigned>(c));
        utf8 += code;
    }
    flush();
    if (!out.empty())
        out += '\t';
    out += utf8;
}

std::optional<std::string> Unescaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Control characters are always written escaped: a bare one is no run's.
        if (static_cast<unsigned char>(text[i]) < 0x20)
            return std::nullopt;
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'm':
            out += '-';
            break;
        case 'u': {
            // Kept as the bytes \x01 'u' hex ';' for Wide, which turns them back into the character.
            const std::size_t end = text.find(';', i);
            if (end == std::string_view::npos || end == i + 1 || end > i + 7)
                return std::nullopt;
            for (std::size_t k = i + 1; k < end; ++k)
                if (!std::isxdigit(static_cast<unsigned char>(text[k])))
                    return std::nullopt;
            out += '\x01';
            out += text.substr(i, end - i + 1);
            i = end;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::wstring Wide(const std::string& utf8)
{
    std::wstring wide;
    std::size_t from = 0;
    for (;;) {
        // A bare \x01 can't be in the text (Unescaped refuses it): here it marks an escaped character.
        const std::size_t mark = utf8.find('\x01', from);
        for (const char32_t c :
             platform::DecodeUtf8(std::string_view(utf8).substr(from, mark == std::string::npos ? mark : mark - from)))
            wide.push_back(static_cast<wchar_t>(c));
        if (mark == std::string::npos)
            break;
        const std::size_t end = utf8.find(';', mark);
        wide.push_back(static_cast<wchar_t>(std::stoul(utf8.substr(mark + 2, end - mark - 2), nullptr, 16)));
        from = end + 1;
    }
    return wide;
}

template <class Number>
bool Parse(const std::string& text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string MachineName()
{
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::string name;
    for (const char c : std::string(host))
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_') ? c : '_';
    return name.empty() ? "host" : name.substr(0, 64);
}

}

std::string RunRecord::Line() const
{
    std::string out;
    Field(out, std::string_view(id));
    Field(out, std::string_view(std::to_string(start)));
    Field(out, finished ? "1" : "0");
    Field(out, name);
    Field(out, std::string_view(std::to_string(rows.size())));
    for (const Row& row : rows) {
        Field(out, row.type);
        Field(out, row.caption);
        Field(out, row.value);
    }
    return out;
}

std::optional<RunRecord> RunRecord::FromLine(std::string_view line)
{
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        const std::optional<std::string> field =
            Unescaped(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
        if (!field)
            return std::nullopt;
        fields.push_back(*field);
        if (tab == std::string_view::npos)
            break;
        from = tab + 1;
    }
    RunRecord run;
    std::size_t count = 0;
    if (fields.size() < 5 || fields[0].empty() || !Parse(fields[1], run.start) ||
        (fields[2] != "0" && fields[2] != "1") || !Parse(fields[4], count) || fields.size() != 5 + 3 * count)
        return std::nullopt;
    // An id names a file: only characters any file system takes, and no way out of the folder.
    for (const char c : fields[0])
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            return std::nullopt;
    if (fields[0].front() == '.')
        return std::nullopt;
    run.id = fields[0];
    run.finished = fields[2] == "1";
    run.name = Wide(fields[3]);
    run.rows.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        run.rows.push_back(Row{Wide(fields[6 + 3 * i]), Wide(fields[7 + 3 * i]), Wide(fields[5 + 3 * i])});
    return run;
}

std::string RunRecord::FileBytes() const
{
    return std::string(kFileHeader) + Line() + "\n";
}

std::optional<RunRecord> RunRecord::FromFile(std::string_view bytes)
{
    if (bytes.size() <= kFileHeader.size() || !bytes.starts_with(kFileHeader) || !bytes.ends_with('\n'))
        return std::nullopt;
    bytes.remove_prefix(kFileHeader.size());
    bytes.remove_suffix(1);
    if (bytes.find('\n') != std::string_view::npos)
        return std::nullopt;
    return FromLine(bytes);
}

std::string RunRecord::NewId(std::int64_t start)
{
    // After the start, the moment the id is made, so that runs started in the same second sort in the
    // order they were saved.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char time[64];
    std::snprintf(time, sizeof time, "%011lld-%010lld%09ld", static_cast<long long>(start),
                  static_cast<long long>(now.tv_sec), static_cast<long>(now.tv_nsec));
    return std::string(time) + "-" + MachineName() + "-" + std::to_string(getpid()) + "-" + SharedFile::RandomPart();
}
