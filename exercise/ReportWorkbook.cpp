// Saving runs as files of their own, forwarding those that had to wait, compiling the workbook, and the
// pupil's sheet for printing.
#include "exercise/ReportWorkbook.h"

#include "exercise/ResultsLocation.h"
#include "exercise/SharedFile.h"
#include "exercise/SheetNames.h"
#include "platform/Clock.h"
#include "platform/TextEncoding.h"
#include "platform/files/FilePath.h"
#include "xml/SafeXmlParser.h"
#include "xml/XmlString.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The number of names WriteRun tries for one run before it gives up with EEXIST.
constexpr int kTries = 5;

std::string Shown(const std::wstring& text)
{
    return platform::WideToUtf8(text);
}

void Complain(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
}

// One wchar_t for each code point of the path's UTF-8; no surrogate pairs are made.
std::wstring Wide(const fs::path& path)
{
    std::wstring wide;
    for (const char32_t c : platform::DecodeUtf8(path.string()))
        wide.push_back(static_cast<wchar_t>(c));
    return wide;
}

// Orders the pointers by RunRecord::Before and copies no record, so the runs pointed to must
// outlive the result.
std::vector<const RunRecord*> Sorted(std::vector<const RunRecord*> runs)
{
    std::sort(runs.begin(), runs.end(), [](const RunRecord* a, const RunRecord* b) { return a->Before(*b); });
    return runs;
}

// A folder for runs, made with the permissions of the folder it is in (its group, its sticky bit), whatever
// the umask. False with errno set when it is not there and can't be made.
bool MakeRunsFolder(const fs::path& folder)
{
    struct stat s {};
    // lstat does not follow links: a symbolic link in this place is refused with ENOTDIR even when
    // it leads to a folder.
    if (lstat(folder.c_str(), &s) == 0) {
        if (S_ISDIR(s.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    struct stat parent {};
    if (stat(folder.parent_path().c_str(), &parent) != 0)
        return false;
    // Another program may make the folder between the lstat above and this call; EEXIST therefore
    // counts as success.
    if (mkdir(folder.c_str(), 0700) != 0)
        return errno == EEXIST;
    // mkdir's mode is cut by the umask and chmod's is not, hence the second step. The owner keeps
    // full access whatever the parent has: a parent of 02050 gives 02750.
    chmod(folder.c_str(), static_cast<mode_t>((parent.st_mode & 07777) | 0700));
    return true;
}

// Writes `run` into `folder` as a new file; a name already taken (by chance or by a planted file) gets the
// run a new id. False with errno set.
bool WriteRun(const fs::path& folder, RunRecord& run, unsigned mode, bool keepId)
{
    // A new id is stored in the caller's `run`, so that the record and its file name still agree
    // afterwards. Only a taken name leads to another try; any other error ends the loop at once
    // with its errno.
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (SharedFile::CreateNew(folder / (run.id + ".run"), run.FileBytes(), mode))
            return true;
        if (errno != EEXIST)
            return false;
        if (keepId) {
            // The same run, forwarded before by a save that did not live to take it off the list.
            const SharedFile::Read there = SharedFile::ReadWhole(folder / (run.id + ".run"), ClassWorkbook::kRunLimit);
            if (there.refusal == SharedFile::Refusal::None && there.bytes == run.FileBytes())
                return true;
        }
        Complain((folder / (run.id + ".run")).string() + ": the name is taken; the run gets another");
        run.id = RunRecord::NewId(run.start);
    }
    // Set anew, because the complaint and the new id may have changed errno since the last
    // attempt.
    errno = EEXIST;
    return false;
}

// The paths of the run files in `folder`, sorted by name because readdir promises no order. Names
// beginning with a dot are passed over, and a folder that can't be opened gives an empty list.
std::vector<fs::path> RunFilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (!name.starts_with('.') && name.ends_with(".run"))
                files.push_back(folder / std::string(name));
        }
        closedir(dir);
    }
    std::sort(files.begin(), files.end());
    return files;
}

}

ReportWorkbook::ReportWorkbook(const std::wstring& path, const std::wstring& sheetName)
    : implementation(platform.LsImplementation()), path(path), sheetName(sheetName)
{
    // For a path without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is
    // the file name.
    fileName = path.substr(path.rfind(L'/') + 1);
    ownFolder = ResultsLocation::OwnFolder();
    current.name = this->sheetName;
    if (const std::optional<std::string> file = platform::NarrowPath(path)) {
        const SharedFile::Read read = SharedFile::ReadWhole(*file, ClassWorkbook::kWorkbookLimit);
        bool earlier = false;
        std::map<std::string, RunRecord> runs;
        // A workbook that can't be read or understood leaves `known` empty; the Rebuild below
        // still makes a document to show.
        if (read.refusal == SharedFile::Refusal::None && ClassWorkbook::RunsOf(read.bytes, runs, earlier))
            known = std::move(runs);
    }
    Rebuild();
}

ReportWorkbook::~ReportWorkbook()
{
    // The sheet belongs to the document, which goes before the library's initialisation held here.
    sheet = nullptr;
    document.Reset();
}

void ReportWorkbook::AddRow(const std::wstring& caption, const std::wstring& value, const std::wstring& type)
{
    // A run starts with its first row, not when the object was made or the previous run sealed.
    if (current.rows.empty())
        current.start = platform::CurrentClock().CalendarSeconds();
    current.rows.push_back(RunRecord::Row{StoredText(caption), StoredText(value), StoredText(type)});
    // Replaces the whole document, so a sheet pointer taken before this call is no longer valid
    // after it.
    Rebuild();
}

void ReportWorkbook::FinishRun()
{
    // A run finished without a row has no start time yet and gets the present one; being finished,
    // it passes Seal's test and is kept although empty.
    if (current.rows.empty())
        current.start = platform::CurrentClock().CalendarSeconds();
    current.finished = true;
    Seal();
    Rebuild();
}

// Moves the open run to `pending` under a fresh id and opens an empty one for the same sheet.
// Without rows and not finished there is nothing to move, so repeated calls add no empty runs.
void ReportWorkbook::Seal()
{
    if (current.rows.empty() && !current.finished)
        return;
    current.id = RunRecord::NewId(current.start);
    pending.push_back(std::move(current));
    current = RunRecord();
    current.name = sheetName;
}

// Compiles this pupil's runs (known ones of the same name, pending ones and the open one) to text
// and parses that into the document the sheet is taken from. Throws std::runtime_error when the
// text does not parse; sheet and document are then empty.
void ReportWorkbook::Rebuild()
{
    std::vector<const RunRecord*> mine;
    for (const auto& [id, run] : known)
        if (run.name == sheetName)
            mine.push_back(&run);
    for (const RunRecord& run : pending)
        mine.push_back(&run);
    RunRecord open = current;
    if (!open.rows.empty()) {
        open.id = "~";
        mine.push_back(&open);
    }
    std::vector<const RunRecord*> sorted = Sorted(mine);
    // With no run at all, the empty open record still goes in, so that the text has a sheet under
    // the pupil's name.
    if (sorted.empty()) {
        open.id = "~";
        sorted.push_back(&open);
    }
    const std::string text = ClassWorkbook::Text(sorted);
    // The pointer leads into the old document and must be dropped before that is released.
    sheet = nullptr;
    document.Reset();
    XmlParseResult parsed = SafeXmlParser().ParseMemory(text, L"workbook");
    if (!parsed.document)
        throw std::runtime_error("the compiled workbook does not parse: " + Shown(parsed.error));
    document = std::move(parsed.document);
    xercesc::DOMNodeList* sheets = document.get()->getElementsByTagName(u"Worksheet");
    // The overview comes first; the pupil's sheet is the only other one.
    sheet = static_cast<xercesc::DOMElement*>(sheets->item(1));
    if (open.rows.empty() && known.empty() && pending.empty() && sheet) {
        // No run yet: the sheet shows no rows but the naming one.
        xercesc::DOMElement* table = sheet->getFirstElementChild();
        // Goes from the last row to the first and takes each row's neighbour before the row is
        // released, since a released node can't be asked for it.
        for (xercesc::DOMElement* row = table ? table->getLastElementChild() : nullptr; row;) {
            xercesc::DOMElement* before = row->getPreviousElementSibling();
            if (std::u16string_view(row->getTagName()) == u"Row" && !row->getFirstElementChild())
                table->removeChild(row)->release();
            row = before;
        }
    }
}

// With a target, only writes a copy of the workbook there and seals nothing. Without one, seals
// the open run, writes the pending runs to the results folder, or failing that to the own folder,
// and compiles the workbook. True only when the runs reached the results folder or a drop folder;
// `outcome` tells the rest.
bool ReportWorkbook::Save(const std::wstring& target)
{
    lastCause = 0;
    if (!target.empty()) {
        const std::optional<std::string> file = platform::NarrowPath(target);
        if (!file || !SharedFile::Replace(*file, Text(), 0644)) {
            lastCause = file ? errno : EINVAL;
            Complain(Shown(target) + ": the workbook is not saved there: " + std::strerror(lastCause));
            return false;
        }
        return true;
    }

    outcome = Outcome();
    Seal();
    if (followChosen)
        path = Wide(ResultsLocation::Folder() / platform::WideToUtf8(fileName));
    const fs::path lab = platform::WideToUtf8(path);
    const fs::path own = ownFolder / platform::WideToUtf8(fileName);
    outcome.workbook = path;
    outcome.ownWorkbook = Wide(own);
    // Beside the own workbook: for "a.xml" the waiting folder is "a.waiting".
    const fs::path ownWaiting = fs::path(own).replace_extension(".waiting");
    const bool separate = lab.parent_path() != own.parent_path();

    // The results folder is looked for now, not when the name was typed: a share back by now is used.
    std::error_code error;
    // The error is not looked at here: if the folder is still missing, making the runs folder or
    // writing a run fails below and gives the cause.
    if (followChosen && ResultsLocation::MayMakeFolder())
        fs::create_directories(lab.parent_path(), error);
    // In a drop folder the run files go straight into the folder itself, and no workbook is
    // compiled there.
    const bool drop = SharedFile::IsDropFolder(lab.parent_path());
    const fs::path runs = drop ? lab.parent_path() : ClassWorkbook::RunsFolderOf(lab);
    int cause = 0;
    std::vector<RunRecord> written;
    if (!drop && !MakeRunsFolder(runs))
        cause = errno;
    const unsigned mode = drop ? 0644 : SharedFile::ModeFollowingFolder(runs);
    // Each run leaves `pending` as soon as its file exists, so a later failure leaves there just
    // the runs still to be written. With nothing pending the loop is passed over, and forwarding
    // and compiling still take place.
    while (cause == 0 && !pending.empty()) {
        if (!WriteRun(runs, pending.front(), mode, false)) {
            cause = errno;
            break;
        }
        written.push_back(std::move(pending.front()));
        pending.erase(pending.begin());
    }

    if (cause == 0) {
        outcome.where = drop ? Outcome::Where::Drop : Outcome::Where::Results;
        // Store and forward: what had to wait in the own folder goes where the teacher looks now.
        if (separate) {
            for (const fs::path& file : RunFilesIn(ownWaiting)) {
                const SharedFile::Read read = SharedFile::ReadWhole(file, ClassWorkbook::kRunLimit);
                std::optional<RunRecord> run =
                    read.refusal == SharedFile::Refusal::None ? RunRecord::FromFile(read.bytes) : std::nullopt;
                // A waiting file that can't be read as a run stays where it is and is counted, and
                // the others are still forwarded.
                if (!run) {
                    ++outcome.waiting;
                    continue;
                }
                if (!WriteRun(runs, *run, mode, true)) {
                    ++outcome.waiting;
                    continue;
                }
                // Removed only after the run is written. If the program stops between the two, the
                // next save finds the same bytes under the same id and takes the run as forwarded.
                unlink(file.c_str());
                ++outcome.forwarded;
                written.push_back(std::move(*run));
            }
        }
        if (!drop) {
            ClassWorkbook::Outcome compiled = ClassWorkbook::Compile(lab, {runs}, written);
            outcome.compiled = compiled.written;
            outcome.refused = std::move(compiled.refused);
            // The save still counts as done, since the runs have their own files by now; the cause
            // is reported in `outcome`.
            if (!compiled.written) {
                outcome.cause = compiled.cause;
                Complain(compiled.error);
            }
            known = std::move(compiled.runs);
        } else {
            // No compiled result to take over here, so the written runs are added to those already
            // known.
            for (RunRecord& run : written)
                known.emplace(run.id, std::move(run));
        }
        Rebuild();
        return true;
    }

    Complain(lab.string() + ": the workbook is not saved: the run can't be written into " + runs.string() + ": " +
             std::strerror(cause));
    lastCause = cause;
    outcome.cause = cause;
    outcome.where = Outcome::Where::Nowhere;
    // The own folder is the same one that has just failed. The runs not written stay in `pending`
    // for the next save.
    if (!separate)
        return false;
    // Kept in the own folder, where the pupil's own workbook shows it, and a copy waits to be forwarded.
    const fs::path ownRuns = ClassWorkbook::RunsFolderOf(own);
    fs::create_directories(own.parent_path(), error);
    if (error || !MakeRunsFolder(ownRuns) || !MakeRunsFolder(ownWaiting)) {
        Complain(own.parent_path().string() + ": the own folder can't be used either");
        return false;
    }
    std::vector<RunRecord> kept;
    bool all = true;
    for (RunRecord& run : pending) {
        if (!WriteRun(ownRuns, run, 0600, false)) {
            all = false;
            break;
        }
        // Written under the id it has in the own folder. A failure here is only reported, because
        // the run itself is already kept.
        if (!WriteRun(ownWaiting, run, 0600, true))
            Complain(ownWaiting.string() + ": the run can't wait to be forwarded: " + std::strerror(errno));
        kept.push_back(run);
    }
    // The loop stops at the first failure, so the kept runs are the first ones in `pending`: with
    // two of three kept, the first two go.
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(kept.size()));
    if (!all) {
        Complain(ownRuns.string() + ": the run is not saved here either: " + std::strerror(errno));
        return false;
    }
    outcome.where = Outcome::Where::Own;
    outcome.waiting = static_cast<int>(RunFilesIn(ownWaiting).size());
    const ClassWorkbook::Outcome compiled = ClassWorkbook::Compile(own, {ownRuns}, kept);
    if (!compiled.written)
        Complain(compiled.error);
    for (RunRecord& run : kept)
        known.emplace(run.id, std::move(run));
    Rebuild();
    // False although the runs are kept, because they did not reach the results folder;
    // Outcome::Where::Own tells this case from a complete failure.
    return false;
}

std::string ReportWorkbook::Text() const
{
    std::vector<const RunRecord*> runs;
    for (const auto& [id, run] : known)
        runs.push_back(&run);
    for (const RunRecord& run : pending)
        runs.push_back(&run);
    RunRecord open = current;
    open.id = "~";
    if (!open.rows.empty())
        runs.push_back(&open);
    return ClassWorkbook::Text(Sorted(runs));
}
