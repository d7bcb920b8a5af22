// Compiling the results workbook from the run files: the record of the runs it holds, the workbook's text
// written directly (no document tree, so that a school year of runs compiles in a moment), and the rows of
// a workbook of the earlier version taken in as runs.
#include "exercise/ClassWorkbook.h"

#include "exercise/SheetNames.h"
#include "platform/TextEncoding.h"
#include "xml/SafeXmlParser.h"
#include "xml/XmlString.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include "exercise/WorkbookLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Each compiled workbook opens with this text. The marker comment inside it has to stay the same
// as kOurs, which is how a later compile recognises its own file.
constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?mso-application progid=\"Excel.Sheet\"?>\n"
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
    " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""
    " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n"
    // Inside the root: before it, the spreadsheet programs no longer see what kind of file this is.
    "<!--dorvelin workbook compiled from runs-->\n"
    "<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\"><Version>11.6360</Version>"
    "</DocumentProperties>\n"
    "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\"><WindowHeight>10005</WindowHeight>"
    "<WindowWidth>10005</WindowWidth><WindowTopX>120</WindowTopX><WindowTopY>135</WindowTopY>"
    "<ProtectStructure>False</ProtectStructure><ProtectWindows>False</ProtectWindows></ExcelWorkbook>\n"
    "<Styles><Style ss:ID=\"Default\" ss:Name=\"Normal\"><Alignment ss:Vertical=\"Bottom\"/><Borders/>"
    "<Font ss:FontName=\"Arial Cyr\" x:CharSet=\"204\"/><Interior/><NumberFormat/><Protection/></Style>"
    "<Style ss:ID=\"s21\"><NumberFormat ss:Format=\"Short Date\"/></Style>"
    "<Style ss:ID=\"s22\"><NumberFormat ss:Format=\"Short Time\"/></Style></Styles>\n";
// Searched for when the record of runs is lacking: with this marker the file is a damaged compiled
// workbook, without it the file is tried as one of the earlier version.
constexpr std::string_view kOurs = "<!--dorvelin workbook compiled from runs-->";
// Opens the record, an XML comment holding the number of runs and then one line for each. Cell
// text can't imitate it, since Escape turns its first character into an entity.
constexpr std::string_view kRecord = "<!--dorvelin-runs ";
// Closes the record and the root element. A file with a record that doesn't end in exactly these
// bytes was cut short or changed, and RunsOf refuses it.
constexpr std::string_view kTail = "-->\n</Workbook>\n";
constexpr const wchar_t* kSpreadsheetNamespace = L"urn:schemas-microsoft-com:office:spreadsheet";
// The captions are compared letter for letter with those stored in the runs, including the full
// stops, so rewording one makes the rows already saved go unnoticed.
constexpr const wchar_t* kNameCaption = L"Ученик";
constexpr const wchar_t* kStartCaption = L"Время начала работы с упражнением";
constexpr const wchar_t* kCallsCaption = L"Количество дополнительных вызовов инструкций";
constexpr const wchar_t* kTimeCaption = L"Общее время работы с упражнением. с.";
// How often Compile writes and checks the workbook before it gives up with EAGAIN.
constexpr int kRounds = 5;

// Works byte by byte on UTF-8, which is sound because the bytes of a multi-byte character are all
// above the ASCII range and can't be taken for one of the escaped characters.
void Escape(std::string& out, const std::wstring& text)
{
    for (const char c : platform::WideToUtf8(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        // An XML parser turns a bare carriage return into a line feed; as a character reference it
        // survives reading.
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
}

// Accepts an optional minus and at least one digit: "-12" passes, while "", "-", "+5" and "1.5" do
// not. The length is not limited.
bool IsNumber(const std::wstring& text)
{
    std::size_t i = !text.empty() && text[0] == L'-' ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return true;
}

// The type is the spreadsheet's own word for the cell's content; Row writes anything but a valid
// "Number" as "String".
struct Cell {
    std::wstring type, text;
};

void Row(std::string& out, const std::vector<Cell>& cells)
{
    // An empty row is the border between two runs on a sheet; EarlierRuns splits the rows at such
    // places.
    if (cells.empty()) {
        out += "<Row/>\n";
        return;
    }
    out += "<Row>";
    for (const Cell& cell : cells) {
        // A run file is outside input: a number that is no number is written as text, and a character XML
        // can't carry is replaced.
        const bool number = cell.type == L"Number" && IsNumber(cell.text);
        out += number ? "<Cell><Data ss:Type=\"Number\">" : "<Cell><Data ss:Type=\"String\">";
        Escape(out, StoredText(cell.text));
        out += "</Data></Cell>";
    }
    out += "</Row>\n";
}

// Leaves the Worksheet and Table elements open: the caller adds the rows and then the closing
// tags. The widths belong to the columns from left to right.
void SheetStart(std::string& out, const std::wstring& name, std::initializer_list<int> widths)
{
    out += "<Worksheet ss:Name=\"";
    Escape(out, name);
    out += "\"><Table>";
    for (const int width : widths)
        out += "<Column ss:AutoFitWidth=\"0\" ss:Width=\"" + std::to_string(width) + "\"/>";
    out += "\n";
}

// Widens char by char, which is right for ASCII only; the date formats used here give nothing but
// digits, dots and colons.
std::wstring Ascii(const char* text)
{
    return std::wstring(text, text + std::strlen(text));
}

// A start of 0 means that the time is unknown and gives an empty text, not a day in 1970. Other
// times are shown in the time zone of the machine that compiles.
std::wstring Local(std::int64_t seconds, const char* format)
{
    if (seconds <= 0)
        return {};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64] = {};
    std::strftime(text, sizeof text, format, &local);
    return Ascii(text);
}

// Searches from the end, so the latest row with the caption wins. The pointer leads into the run's
// own rows and is good only while these stay unchanged; null means there is no such row.
const std::wstring* ValueOf(const RunRecord& run, const wchar_t* caption)
{
    for (auto row = run.rows.rbegin(); row != run.rows.rend(); ++row)
        if (row->caption == caption)
            return &row->value;
    return nullptr;
}

// An attribute that isn't there reads as an empty text, so callers can compare the result without
// testing for it.
std::wstring Attribute(const xercesc::DOMElement* element, const char16_t* name)
{
    return FromXmlString(element->getAttribute(name));
}

// The sum wraps modulo 2 to the 64th and depends on the order of the bytes. It is part of the ids
// that EarlierRuns makes, so another formula would give rows already taken in new ids and bring
// them in twice.
std::uint64_t Hash(const std::string& text)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : text) {
        // The cast keeps bytes above 127 from being sign-extended where char is signed, so the
        // hash is the same on every platform.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// The start time an earlier version wrote in its first start row, or 0.
std::int64_t StartFromText(const std::wstring& text)
{
    // Zeroed because the format names no seconds, which would otherwise be left undefined for
    // mktime.
    std::tm t{};
    const std::string narrow = platform::WideToUtf8(text);
    // The month is a name in the program's current locale, so a text written under another
    // language may not match and then counts as unknown.
    const char* end = strptime(narrow.c_str(), "%d-%B-%Y %H:%M", &t);
    if (end == nullptr || *end != '\0')
        return 0;
    // Lets mktime find out for itself whether summer time was in force on that day.
    t.tm_isdst = -1;
    const std::time_t seconds = mktime(&t);
    // mktime reports failure as -1, so failures and times before 1970 both come out as 0, the
    // unknown start.
    return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

// The rows of an earlier version's workbook as runs: each sheet's rows split at its empty rows.
bool EarlierRuns(std::string_view bytes, std::map<std::string, RunRecord>& runs)
{
    // Gives false for bytes that are no XML or whose root is not a spreadsheet workbook; a proper
    // workbook without rows gives true and adds nothing.
    XmlParseResult parsed = SafeXmlParser().ParseMemory(bytes, L"workbook");
    if (!parsed.document)
        return false;
    const xercesc::DOMElement* root = parsed.document.Root();
    if (FromXmlString(root->getTagName()) != L"Workbook" || Attribute(root, u"xmlns") != kSpreadsheetNamespace ||
        Attribute(root, u"xmlns:ss") != kSpreadsheetNamespace)
        return false;
    xercesc::DOMNodeList* sheets = parsed.document.get()->getElementsByTagName(u"Worksheet");
    int sequence = 0;
    for (XMLSize_t i = 0, count = sheets->getLength(); i < count; ++i) {
        const auto* sheet = static_cast<const xercesc::DOMElement*>(sheets->item(i));
        const xercesc::DOMElement* table = sheet->getFirstElementChild();
        // Other elements may stand before the table. A sheet without one leaves the pointer null,
        // and the row loop below then doesn't run.
        while (table && std::u16string_view(table->getTagName()) != u"Table")
            table = table->getNextElementSibling();
        // The sheet's name stands for the pupil's until a first row gives the name as it was
        // typed.
        std::wstring owner = Attribute(sheet, u"ss:Name");
        RunRecord run;
        bool first = true;
        // Ends the run gathered so far and starts a new one. An empty row calls it with true; the
        // end of the sheet calls it with false, which adds a run only when rows are left over.
        auto close = [&](bool finished) {
            if (run.rows.empty() && !finished)
                return;
            run.finished = finished;
            run.name = owner;
            const std::wstring* start = ValueOf(run, kStartCaption);
            // ValueOf gives the last start row, but the run began at its first, so this looks from
            // the front.
            for (const RunRecord::Row& row : run.rows)
                if (row.caption == kStartCaption) {
                    start = &row.value;
                    break;
                }
            run.start = start ? StartFromText(*start) : 0;
            char prefix[32];
            // The number runs on across all sheets, so two runs with the same rows still get
            // different ids. The same workbook read again gives the same ids, beginning
            // "earlier-000001-", so its runs aren't doubled.
            std::snprintf(prefix, sizeof prefix, "earlier-%06d-", ++sequence);
            std::string text = platform::WideToUtf8(owner);
            for (const RunRecord::Row& row : run.rows)
                text += "\t" + platform::WideToUtf8(row.caption) + "\t" + platform::WideToUtf8(row.value);
            // Sixteen hexadecimal digits and the closing zero.
            char hash[17];
            std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Hash(text)));
            run.id = prefix + std::string(hash);
            runs.emplace(run.id, run);
            run = RunRecord();
        };
        for (const xercesc::DOMElement* row = table ? table->getFirstElementChild() : nullptr; row;
             row = row->getNextElementSibling()) {
            if (std::u16string_view(row->getTagName()) != u"Row")
                continue;
            std::vector<std::wstring> texts;
            // The last cell that holds data sets the type, so a text caption followed by a numeric
            // value makes a "Number" row.
            std::wstring type = L"String";
            for (const auto* cell = row->getFirstElementChild(); cell; cell = cell->getNextElementSibling()) {
                const xercesc::DOMElement* data = cell->getFirstElementChild();
                texts.push_back(data ? FromXmlString(data->getTextContent()) : std::wstring());
                if (data)
                    type = Attribute(data, u"ss:Type");
            }
            if (texts.empty()) {
                close(true);
            } else if (first && texts.size() == 2 && texts[0] == kNameCaption) {
                // Only a sheet's first row can name the pupil; the same caption further down is
                // kept as an ordinary row.
                owner = texts[1];
            } else {
                run.rows.push_back(RunRecord::Row{texts[0], texts.size() > 1 ? texts[1] : std::wstring(), type});
            }
            first = false;
        }
        // Rows after the last empty one belong to a run that was never closed, so it is taken as
        // unfinished.
        close(false);
    }
    return true;
}

// The pointers lead into the map, which has to outlive the result and must not lose any of these
// entries meanwhile.
std::vector<const RunRecord*> Sorted(const std::map<std::string, RunRecord>& runs)
{
    std::vector<const RunRecord*> sorted;
    sorted.reserve(runs.size());
    for (const auto& [id, run] : runs)
        sorted.push_back(&run);
    std::sort(sorted.begin(), sorted.end(), [](const RunRecord* a, const RunRecord* b) { return a->Before(*b); });
    return sorted;
}

// The run files of `folder` not yet in `runs`, read and added; refusals noted. False with errno when the
// folder can't be listed.
bool TakeRuns(const fs::path& folder, std::map<std::string, RunRecord>& runs,
              std::vector<ClassWorkbook::Refused>& refused)
{
    // On failure errno is still that of opendir, which Compile uses to tell a missing folder from
    // one it can't read.
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    // The names are gathered first and the folder closed before any file is read. Only ids not yet
    // known are opened, so a compile with few new runs reads few files.
    std::vector<std::string> lacking;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with('.') || !name.ends_with(".run"))
            continue;
        // The file's name without its ending is the run's id: "abc.run" stands for the run "abc".
        const std::string id(name.substr(0, name.size() - 4));
        if (!runs.count(id))
            lacking.push_back(id);
    }
    closedir(dir);
    for (const std::string& id : lacking) {
        const fs::path file = folder / (id + ".run");
        const SharedFile::Read read = SharedFile::ReadWhole(file, ClassWorkbook::kRunLimit);
        // The file went away between listing and reading, which is no fault to report.
        if (read.refusal == SharedFile::Refusal::Missing)
            continue;
        if (read.refusal != SharedFile::Refusal::None) {
            refused.push_back({file, read.refusal, false});
            continue;
        }
        std::optional<RunRecord> run = RunRecord::FromFile(read.bytes);
        // The id inside must be that of the file name, as the map is keyed by the name while the
        // record is read back by the id inside; a difference would make the run seem lacking at
        // each compile.
        if (!run || run->id != id) {
            // No reading refusal, but true in the last field: the file could be read and its
            // content is not the run its name promises.
            refused.push_back({file, SharedFile::Refusal::None, true});
            continue;
        }
        runs.emplace(id, std::move(*run));
    }
    return true;
}

void Complain(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

// Moves a file that is no workbook out of the way under a name of its own, for a person to look into.
bool KeepAside(const fs::path& file)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path aside = file.string() + ".damaged-" + stamp;
    std::error_code error;
    // symlink_status also sees a link that leads nowhere, so such a name counts as taken. Further
    // names end in -2, -3 and so on.
    for (int n = 2; fs::exists(fs::symlink_status(aside, error)); ++n)
        aside = file.string() + ".damaged-" + stamp + "-" + std::to_string(n);
    // When this fails, errno is left from the plain rename, and Compile passes it on as the cause.
    if (renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0 &&
        rename(file.c_str(), aside.c_str()) != 0)
        return false;
    Complain(file.string() + ": no workbook; it is kept as " + aside.string() + " and the workbook is compiled anew");
    return true;
}

// Waits `time` in small steps, letting the program keep its screen alive meanwhile.
void Wait(std::chrono::milliseconds time)
{
    // The steady clock is not moved by someone setting the computer's time, so the wait can't
    // become endless or be skipped.
    const auto start = std::chrono::steady_clock::now();
    for (auto waited = std::chrono::milliseconds(0); waited < time;) {
        // Steps are at most 50 ms and the last is shorter: a wait of 120 ms sleeps about 50, 50
        // and 20.
        std::this_thread::sleep_for(std::min(time - waited, std::chrono::milliseconds(50)));
        // Measured anew rather than added up, so the time spent in the callback counts as waiting
        // too.
        waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (WorkbookLock::whileWaiting)
            WorkbookLock::whileWaiting(waited);
    }
}

// Whether `folder` is on a network share, where other machines' compiles may be renamed over this one's a
// moment later, unseen by this machine's caches.
bool OnShare(const fs::path& folder)
{
    struct statfs s {};
    // A folder that can't be examined counts as local, and Compile then leaves out its extra wait.
    if (statfs(folder.c_str(), &s) != 0)
        return false;
    // The field is signed on some platforms; as unsigned, the values with the top bit set compare
    // equal there too.
    switch (static_cast<unsigned long>(s.f_type)) {
    case 0x65735546UL:   // FUSE (sshfs, a desktop's mount of a share)
    case 0x6969UL:       // NFS
    case 0x517BUL:       // SMB
    case 0xFF534D42UL:   // CIFS
    case 0xFE534D42UL:   // SMB2
    case 0x564C:         // NCP
    case 0x73757245UL:   // Coda
    case 0x5346414FUL:   // AFS
        return true;
    default:
        return false;
    }
}

// Goes by the ids alone: the content of runs is not compared, and further runs in `have` don't
// matter.
bool Holds(const std::map<std::string, RunRecord>& have, const std::map<std::string, RunRecord>& wanted)
{
    for (const auto& [id, run] : wanted)
        if (!have.count(id))
            return false;
    return true;
}

}

// The folder lies beside the workbook and only the last ending changes: "results.xml" has its runs
// in "results.runs".
fs::path ClassWorkbook::RunsFolderOf(const fs::path& workbook)
{
    fs::path folder = workbook;
    folder.replace_extension(".runs");
    return folder;
}

// Gives each typed name one sheet, in the order in which the names first occur in `runs`, so the
// order of the runs also decides who gets the plain name when two names clash.
std::vector<std::pair<std::wstring, std::wstring>> ClassWorkbook::SheetNames(const std::vector<const RunRecord*>& runs)
{
    std::vector<std::pair<std::wstring, std::wstring>> names;
    std::set<std::wstring> seen;
    for (const RunRecord* run : runs) {
        if (!seen.insert(run->name).second)
            continue;
        std::wstring sheet;
        for (int attempt = 0; sheet.empty(); ++attempt) {
            const std::wstring candidate = SheetNameCandidate(run->name, attempt);
            // The first candidate is used only if it is valid as a sheet name; otherwise the next
            // attempt's candidate is taken up.
            if (attempt == 0 && !IsValidSheetName(candidate))
                continue;
            // The overview sheet's name is reserved, so a pupil who typed it gets another one.
            // SameSheetName decides here what counts as equal, not a plain comparison.
            bool taken = SameSheetName(candidate, kOverview);
            for (const auto& [typed, name] : names)
                taken = taken || SameSheetName(name, candidate);
            if (!taken)
                sheet = candidate;
        }
        names.emplace_back(run->name, sheet);
    }
    return names;
}

// Builds the whole file: the overview, a sheet for each pupil, then the record from which RunsOf
// restores the runs. `runs` has to come sorted from oldest to newest, since the overview takes
// each pupil's last entry as the latest run.
std::string ClassWorkbook::Text(const std::vector<const RunRecord*>& runs)
{
    const auto names = SheetNames(runs);
    std::map<std::wstring, std::vector<const RunRecord*>> byName;
    for (const RunRecord* run : runs)
        byName[run->name].push_back(run);

    std::string out(kHead);
    // A rough guess at the final size that saves copying while the text grows; a wrong guess costs
    // only time.
    out.reserve(runs.size() * 1400 + 4096);
    SheetStart(out, kOverview, {200, 60, 110, 60, 90, 110, 100});
    Row(out, {{L"String", kNameCaption},
              {L"String", L"Запусков"},
              {L"String", L"День последнего запуска"},
              {L"String", L"Начало"},
              {L"String", L"Заданий выполнено"},
              {L"String", L"Вызовов инструкции (F1)"},
              {L"String", L"Общее время, с."}});
    for (const auto& [typed, sheet] : names) {
        // Not empty, because the names were taken from these same runs, so back() below has an
        // element.
        const std::vector<const RunRecord*>& own = byName[typed];
        const RunRecord& last = *own.back();
        // Each task adds a start row. In an unfinished run the last task started is not counted as
        // done: three start rows give 2, but 3 when the run is finished.
        long tasks = 0;
        for (const RunRecord::Row& row : last.rows)
            tasks += row.caption == kStartCaption;
        if (!last.finished && tasks > 0)
            --tasks;
        // A run cut short may lack these rows; the empty value then fails IsNumber and the cell is
        // written as an empty text.
        const std::wstring* calls = ValueOf(last, kCallsCaption);
        const std::wstring* time = ValueOf(last, kTimeCaption);
        Row(out, {{L"String", StoredText(typed)},
                  {L"Number", std::to_wstring(own.size())},
                  {L"String", Local(last.start, "%d.%m.%Y")},
                  {L"String", Local(last.start, "%H:%M")},
                  {L"Number", std::to_wstring(tasks)},
                  {L"Number", calls ? *calls : L""},
                  {L"Number", time ? *time : L""}});
    }
    out += "</Table></Worksheet>\n";
    for (const auto& [typed, sheet] : names) {
        SheetStart(out, sheet, {240, 96});
        // Where the sheet couldn't carry the name as typed, the first row keeps it, in the form
        // that EarlierRuns also understands.
        if (sheet != StoredText(typed))
            Row(out, {{L"String", kNameCaption}, {L"String", StoredText(typed)}});
        for (const RunRecord* run : byName[typed]) {
            for (const RunRecord::Row& row : run->rows)
                Row(out, {{L"String", row.caption}, {row.type, row.value}});
            Row(out, {});
        }
        out += "</Table></Worksheet>\n";
    }
    // The count comes first so that a reader notices missing lines. RunsOf splits at line feeds,
    // so Line() must give exactly one line, and being inside an XML comment it must not contain
    // two hyphens in a row.
    out += std::string(kRecord) + std::to_string(runs.size()) + "\n";
    for (const RunRecord* run : runs)
        out += run->Line() + "\n";
    out += kTail;
    return out;
}

// False means that the content can't be relied on; `runs` may then already hold some entries, so
// the caller has to clear it. `earlier` tells that the bytes have no record and were tried as a
// workbook of the earlier version.
bool ClassWorkbook::RunsOf(std::string_view bytes, std::map<std::string, RunRecord>& runs, bool& earlier)
{
    earlier = false;
    const std::size_t record = bytes.rfind(kRecord);
    if (record == std::string_view::npos) {
        // A compiled workbook without its record is damaged. Reading its sheets as earlier rows
        // would give its runs new ids and so double them.
        if (bytes.find(kOurs) != std::string_view::npos)
            return false;
        earlier = true;
        return EarlierRuns(bytes, runs);
    }
    if (!bytes.ends_with(kTail))
        return false;
    // What lies between the record's opening and the tail, such as a "2", a line feed and two
    // lines each with a line feed of its own.
    std::string_view body =
        bytes.substr(record + kRecord.size(), bytes.size() - kTail.size() - record - kRecord.size());
    const std::size_t newline = body.find('\n');
    if (newline == std::string_view::npos)
        return false;
    std::size_t count = 0;
    if (std::sscanf(std::string(body.substr(0, newline)).c_str(), "%zu", &count) != 1)
        return false;
    body.remove_prefix(newline + 1);
    std::size_t lines = 0;
    while (!body.empty()) {
        // The last line needs its line feed too, so a remainder without one makes the record
        // invalid.
        const std::size_t end = body.find('\n');
        if (end == std::string_view::npos)
            return false;
        std::optional<RunRecord> run = RunRecord::FromLine(body.substr(0, end));
        if (!run)
            return false;
        // Of two lines with the same id the first is kept, though both count as lines below.
        runs.emplace(run->id, std::move(*run));
        body.remove_prefix(end + 1);
        ++lines;
    }
    // A record that announces 3 runs and holds 2 lines is refused.
    return lines == count;
}

// Each round reads the workbook's record, adds the known runs and the run files it lacks, writes
// the result if anything changed, and reads it back to see that nothing was lost to another
// program. With `into` given, the workbook is only read, the result goes to `into`, and there is
// one round without reading back.
ClassWorkbook::Outcome ClassWorkbook::Compile(const fs::path& workbook, const std::vector<fs::path>& runFolders,
                                              const std::vector<RunRecord>& known, const fs::path& into)
{
    Outcome outcome;
    if (into.empty()) {
        SharedFile::RemoveLeftovers(workbook.parent_path());
        for (const fs::path& folder : runFolders)
            SharedFile::RemoveLeftovers(folder);
    }
    // Seeded differently in each program, so that several saving at the same moment don't wait
    // equally long and collide again.
    std::minstd_rand random(static_cast<unsigned>(std::hash<std::string>()(SharedFile::RandomPart())));
    bool settled = false;
    for (int round = 0; round < kRounds; ++round) {
        // Between 20 and 219 ms.
        if (round > 0)
            Wait(std::chrono::milliseconds(20 + random() % 200));
        std::map<std::string, RunRecord> recorded;
        bool earlier = false, valid = false;
        SharedFile::Read read = SharedFile::ReadWhole(workbook, kWorkbookLimit);
        if (read.refusal == SharedFile::Refusal::None) {
            valid = RunsOf(read.bytes, recorded, earlier);
            if (!valid && read.bytes.find("<Workbook") != std::string::npos) {
                // A share may still show the size the file had before another machine replaced it, and so
                // give a short read for a while: the file is read once more before it counts as damaged.
                Wait(rereadAfter);
                // The failed reading may have added the lines before the broken one.
                recorded.clear();
                read = SharedFile::ReadWhole(workbook, kWorkbookLimit);
                valid = read.refusal == SharedFile::Refusal::None && RunsOf(read.bytes, recorded, earlier);
            }
            if (!valid && read.refusal == SharedFile::Refusal::None) {
                recorded.clear();
                // A damaged compiled workbook is simply replaced, as its runs come from the run
                // files. Any other unreadable file may be someone's own, so it is moved aside, and
                // if that fails the compile stops before overwriting it.
                const bool ours = read.bytes.find(kOurs) != std::string::npos;
                if (ours) {
                    Complain(workbook.string() + ": the workbook reads incomplete; it is compiled anew from the runs");
                } else if (into.empty() && !KeepAside(workbook)) {
                    outcome.cause = errno;
                    outcome.error =
                        workbook.string() + ": no workbook, and it can't be kept aside: " + std::strerror(errno);
                    return outcome;
                }
            }
        }
        if (read.refusal != SharedFile::Refusal::None && read.refusal != SharedFile::Refusal::Missing) {
            // Noted in the first round only, so that repeated rounds don't list the same refusal
            // again. A missing workbook is no refusal: the first compile starts from nothing.
            if (round == 0)
                outcome.refused.push_back({workbook, read.refusal, false});
            recorded.clear();
            valid = false;
        }
        if (earlier && !runFolders.empty() && into.empty()) {
            // Taken in once: from now on the rows live as runs of their own, whatever becomes of this file.
            std::error_code error;
            // The result isn't looked at: the folder may exist already, and if it can't be made
            // the files below fail and are reported.
            fs::create_directory(runFolders.front(), error);
            for (const auto& [id, run] : recorded) {
                const fs::path file = runFolders.front() / (id + ".run");
                // EEXIST is passed over, because the ids come out the same each time and the run
                // was therefore kept by an earlier compile.
                if (!SharedFile::CreateNew(file, run.FileBytes(),
                                           SharedFile::ModeFollowingFolder(runFolders.front())) &&
                    errno != EEXIST)
                    Complain(file.string() + ": an earlier run can't be kept as a run file: " + std::strerror(errno));
            }
        }
        // Filled in the order record, known runs, run files; a run already present is not replaced
        // by a later one with its id.
        std::map<std::string, RunRecord> all = recorded;
        for (const RunRecord& run : known)
            all.emplace(run.id, run);
        std::vector<Refused> refused;
        for (const fs::path& folder : runFolders) {
            // A folder that doesn't exist yet just has no runs. Only the first folder's failure is
            // reported, and the compile goes on with the runs at hand.
            if (!TakeRuns(folder, all, refused) && errno != ENOENT && folder == runFolders.front()) {
                outcome.cause = errno;
                outcome.error = folder.string() + ": the runs can't be listed: " + std::strerror(errno);
            }
        }
        if (round == 0)
            outcome.refused.insert(outcome.refused.end(), refused.begin(), refused.end());
        // `all` began as a copy of `recorded` and only grew, so comparing sizes is enough: 40
        // recorded and 2 new files make 42, and the workbook is written.
        const bool changed = earlier || !valid || all.size() != recorded.size();
        const fs::path target = into.empty() ? workbook : into;
        // With nothing new the file is left untouched, which also gives other programs no reason
        // to compile again.
        if (!changed && into.empty()) {
            outcome.written = true;
            outcome.runs = std::move(all);
            return outcome;
        }
        if (into.empty()) {
            // What another program compiled meanwhile is taken in too, so that replacing it loses nothing.
            std::map<std::string, RunRecord> meanwhile;
            bool meanwhileEarlier = false;
            const SharedFile::Read now = SharedFile::ReadWhole(workbook, kWorkbookLimit);
            // A file that is no valid compiled workbook adds nothing here, and merge leaves the
            // entries that `all` already has as they are.
            if (now.refusal == SharedFile::Refusal::None && RunsOf(now.bytes, meanwhile, meanwhileEarlier) &&
                !meanwhileEarlier)
                all.merge(meanwhile);
        }
        const std::string text = Text(Sorted(all));
        // A failed write ends the compile without another round; the gathered runs are still
        // handed back to the caller.
        if (!SharedFile::Replace(target, text, SharedFile::ModeFollowingFolder(target.parent_path()))) {
            outcome.cause = errno;
            outcome.error = target.string() + ": the workbook can't be written: " + std::strerror(errno);
            outcome.runs = std::move(all);
            return outcome;
        }
        // Copied, not moved, as `all` is needed for the check below.
        outcome.runs = all;
        if (!into.empty()) {
            outcome.written = true;
            return outcome;
        }
        // Another program's compile may have been renamed over this one with fewer runs, or a run may have
        // come since: then once more.
        std::map<std::string, RunRecord> now;
        bool nowEarlier = false;
        const SharedFile::Read after = SharedFile::ReadWhole(workbook, kWorkbookLimit);
        // Starts from the runs just written, so only files that arrived since are opened. Refusals
        // are dropped here, as the first round has noted them.
        std::map<std::string, RunRecord> listed = all;
        std::vector<Refused> ignored;
        for (const fs::path& folder : runFolders)
            TakeRuns(folder, listed, ignored);
        // The workbook read back must hold the runs written and those that arrived since;
        // otherwise the next round starts from what is there now.
        if (after.refusal == SharedFile::Refusal::None && RunsOf(after.bytes, now, nowEarlier) && !nowEarlier &&
            Holds(now, listed)) {
            // On a share, a compile of the same moment may still be renamed over this one: once the others
            // have had time to finish, the workbook must still hold every run of this one.
            if (!settled && OnShare(workbook.parent_path())) {
                // Set before the wait, so that this long pause happens at most once however many
                // rounds follow.
                settled = true;
                Wait(settleAfter);
                // Reading only adds to the map, so the runs of the first check would otherwise
                // hide that they are gone from the file.
                now.clear();
                const SharedFile::Read later = SharedFile::ReadWhole(workbook, kWorkbookLimit);
                if (later.refusal != SharedFile::Refusal::None || !RunsOf(later.bytes, now, nowEarlier) ||
                    !Holds(now, all))
                    continue;
            }
            outcome.written = true;
            // Clears what an earlier step or round may have noted, such as a runs folder that
            // couldn't be listed.
            outcome.cause = 0;
            outcome.error.clear();
            return outcome;
        }
    }
    // Reached when every round wrote the workbook and then found it lacking runs or unreadable;
    // EAGAIN tells the caller that a later try may succeed.
    outcome.cause = EAGAIN;
    outcome.error = workbook.string() +
                    ": other programs kept replacing the workbook; the runs are kept and the next save compiles them";
    return outcome;
}
