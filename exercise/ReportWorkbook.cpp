// Reading, extending, merging and writing the results workbook.
#include "exercise/ReportWorkbook.h"

#include "exercise/AtomicFile.h"
#include "exercise/SheetNames.h"
#include "exercise/WorkbookLock.h"
#include "platform/files/FilePath.h"
#include "platform/TextEncoding.h"
#include "xml/SafeXmlParser.h"
#include "xml/XmlString.h"

#include <xercesc/dom/DOMConfiguration.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMErrorHandler.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementationLS.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/dom/DOMNodeList.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The built-in empty workbook; the runs of tabs and a blank between the elements carry no meaning.
constexpr std::string_view kTemplate =
    "<?xml version=\"1.0\"?>\t\t \n"
    "<?mso-application progid=\"Excel.Sheet\"?>\t\t \n"
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\""
    " xmlns:o=\"urn:schemas-microsoft-com:office:office\""
    " xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
    " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\""
    " xmlns:html=\"http://www.w3.org/TR/REC-html40\">\t\t "
    "<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\t\t\t "
    "<Version>11.6360</Version>\t\t "
    "</DocumentProperties>\t\t "
    "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\">\t\t\t "
    "<WindowHeight>10005</WindowHeight>\t\t\t "
    "<WindowWidth>10005</WindowWidth>\t\t\t "
    "<WindowTopX>120</WindowTopX>\t\t\t "
    "<WindowTopY>135</WindowTopY>\t\t\t "
    "<ProtectStructure>False</ProtectStructure>\t\t\t "
    "<ProtectWindows>False</ProtectWindows>\t\t "
    "</ExcelWorkbook>\t\t "
    "<Styles>\t\t\t "
    "<Style ss:ID=\"Default\" ss:Name=\"Normal\">\t\t\t\t "
    "<Alignment ss:Vertical=\"Bottom\"/>\t\t\t\t "
    "<Borders/>\t\t\t\t "
    "<Font ss:FontName=\"Arial Cyr\" x:CharSet=\"204\"/>\t\t\t\t "
    "<Interior/>\t\t\t\t "
    "<NumberFormat/>\t\t\t\t "
    "<Protection/>\t\t\t "
    "</Style>\t\t\t "
    "<Style ss:ID=\"s21\">\t\t\t\t "
    "<NumberFormat ss:Format=\"Short Date\"/>\t\t\t "
    "</Style>\t\t\t "
    "<Style ss:ID=\"s22\">\t\t\t\t "
    "<NumberFormat ss:Format=\"Short Time\"/>\t\t\t "
    "</Style>\t\t "
    "</Styles>\t "
    "</Workbook>";

constexpr const wchar_t* kSpreadsheetNamespace = L"urn:schemas-microsoft-com:office:spreadsheet";
// The caption of the row that names the student in a sheet whose name had to differ from the typed one.
constexpr const wchar_t* kNameCaption = L"Ученик";

// Wide text for a message on standard error, which takes UTF-8.
std::string Shown(const std::wstring& text) { return platform::WideToUtf8(text); }

std::wstring Attribute(const xercesc::DOMElement* element, const char16_t* name)
{
    return FromXmlString(element->getAttribute(name));
}

// Every problem with the results is a line on standard error; none of them ends the exercise.
void Complain(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

enum class Found { Workbook, Missing, Damaged, Unreadable };

struct Loaded {
    Found found = Found::Missing;
    int cause = 0;
    XmlDocument document;
    std::string message;
};

XmlDocument ParseTemplate()
{
    XmlParseResult parsed = SafeXmlParser().ParseMemory(kTemplate, L"EmptyXML");
    if (!parsed.document)
        throw std::runtime_error("The built-in empty workbook does not parse: " + Shown(parsed.error));
    return std::move(parsed.document);
}

// The whole content of `file`, or nothing with errno set. Read with the system's calls: a stream would
// throw out of a read error (a folder at the path, an I/O error on a share) instead of saying so.
std::optional<std::string> ReadBytes(const fs::path& file)
{
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int cause = errno;
            close(fd);
            errno = cause;
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return bytes;
}

Loaded Load(const fs::path& file, const std::wstring& name)
{
    Loaded loaded;
    const std::optional<std::string> read = ReadBytes(file);
    if (!read) {
        const int cause = errno;
        if (cause == ENOENT) {
            loaded.found = Found::Missing;
        } else {
            loaded.found = Found::Unreadable;
            loaded.cause = cause;
            loaded.message = file.string() + ": can't read the workbook: " + std::strerror(cause);
        }
        return loaded;
    }
    const std::string& bytes = *read;
    XmlParseResult parsed = SafeXmlParser().ParseMemory(bytes, name);
    if (!parsed.document) {
        loaded.found = Found::Damaged;
        loaded.message = Shown(parsed.error) + " (the workbook does not parse)";
        return loaded;
    }
    if (FromXmlString(parsed.document.Root()->getTagName()) != L"Workbook") {
        loaded.found = Found::Damaged;
        loaded.message = file.string() + ": the file is no workbook (its root element is \"" +
            Shown(FromXmlString(parsed.document.Root()->getTagName())) + "\")";
        return loaded;
    }
    // Sheets are added as unprefixed elements with ss: attributes: a root that does not put both in the
    // spreadsheet namespace makes a file that the spreadsheet programs show empty, whatever is added to it.
    for (const char16_t* declaration : {u"xmlns", u"xmlns:ss"}) {
        if (Attribute(parsed.document.Root(), declaration) != kSpreadsheetNamespace) {
            loaded.found = Found::Damaged;
            loaded.message = file.string() + ": the file is no workbook (its root does not declare " +
                Shown(FromXmlString(declaration)) + "=\"" + Shown(kSpreadsheetNamespace) + "\")";
            return loaded;
        }
    }
    loaded.found = Found::Workbook;
    loaded.document = std::move(parsed.document);
    return loaded;
}

// Moves a damaged file out of the way under a name of its own, so that a person can still look into it.
void KeepAside(const fs::path& file, const std::string& why)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path aside = file.string() + ".damaged-" + stamp;
    for (int n = 2; fs::exists(fs::symlink_status(aside)); ++n)
        aside = file.string() + ".damaged-" + stamp + "-" + std::to_string(n);
    std::error_code error;
    fs::rename(file, aside, error);
    if (error) {
        Complain(why + "; it can't be kept aside (" + error.message() + "), so nothing is saved over it");
        throw std::system_error(error);
    }
    Complain(why + "; it is kept as " + aside.string() + " and a new workbook is started");
}

// The workbook in `file` as it is now, the empty one when there is none or a damaged one was moved aside;
// nothing, with `cause` set, when the file can be neither read nor moved aside. Call under the file's lock.
std::optional<XmlDocument> Current(const fs::path& file, const std::wstring& name, int& cause)
{
    Loaded loaded = Load(file, name);
    switch (loaded.found) {
    case Found::Workbook:
        return std::move(loaded.document);
    case Found::Missing:
        return ParseTemplate();
    case Found::Damaged:
        try {
            KeepAside(file, loaded.message);
        } catch (const std::system_error& e) {
            cause = e.code().value();
            return std::nullopt;
        }
        return ParseTemplate();
    case Found::Unreadable:
        break;
    }
    Complain(loaded.message);
    cause = loaded.cause;
    return std::nullopt;
}

xercesc::DOMElement* Element(xercesc::DOMDocument* document, const char16_t* name,
                             std::initializer_list<std::pair<const char16_t*, std::wstring>> attributes = {})
{
    xercesc::DOMElement* element = document->createElement(name);
    for (const auto& [attribute, value] : attributes)
        element->setAttribute(attribute, ToXmlString(value).c_str());
    return element;
}

xercesc::DOMElement* FirstChildElement(const xercesc::DOMElement* parent, std::u16string_view name)
{
    for (xercesc::DOMElement* child = parent->getFirstElementChild(); child; child = child->getNextElementSibling())
        if (std::u16string_view(child->getTagName()) == name)
            return child;
    return nullptr;
}

xercesc::DOMElement* Cell(xercesc::DOMDocument* document, const std::wstring& type, const std::wstring& text);

// The typed name a sheet belongs to: the text of its naming row where the sheet name had to differ from it,
// else the sheet's name.
std::wstring Owner(const xercesc::DOMElement* sheet)
{
    const xercesc::DOMElement* table = FirstChildElement(sheet, u"Table");
    const xercesc::DOMElement* row = table ? FirstChildElement(table, u"Row") : nullptr;
    const xercesc::DOMElement* caption = row ? row->getFirstElementChild() : nullptr;
    const xercesc::DOMElement* value = caption ? caption->getNextElementSibling() : nullptr;
    if (value && caption->getFirstElementChild() && value->getFirstElementChild() &&
        FromXmlString(caption->getFirstElementChild()->getTextContent()) == kNameCaption)
        return FromXmlString(value->getFirstElementChild()->getTextContent());
    return Attribute(sheet, u"ss:Name");
}

// The student's sheet: the first of the names the student may get (SheetNameCandidate) that no sheet of
// another student takes, with the sheet found there or a new one appended to the workbook. A new sheet
// whose name is not the typed one starts with a row naming the student.
xercesc::DOMElement* SheetNamed(xercesc::DOMDocument* document, const std::wstring& name)
{
    std::vector<xercesc::DOMElement*> sheets;
    {
        xercesc::DOMNodeList* list = document->getElementsByTagName(u"Worksheet");
        // The list walks the whole document to count itself and restarts from the top when asked for an item
        // behind the one it counted to: counting once keeps a workbook of many students' sheets linear.
        const XMLSize_t count = list->getLength();
        sheets.reserve(count);
        for (XMLSize_t i = 0; i < count; ++i)
            sheets.push_back(static_cast<xercesc::DOMElement*>(list->item(i)));
    }
    const std::wstring stored = StoredText(name);
    std::wstring sheetName;
    for (int attempt = 0; sheetName.empty(); ++attempt) {
        const std::wstring candidate = SheetNameCandidate(name, attempt);
        if (attempt == 0 && !IsValidSheetName(candidate))
            continue;
        xercesc::DOMElement* taken = nullptr;
        for (xercesc::DOMElement* sheet : sheets) {
            if (SameSheetName(Attribute(sheet, u"ss:Name"), candidate)) {
                taken = sheet;
                break;
            }
        }
        if (!taken)
            sheetName = candidate;
        else if (Attribute(taken, u"ss:Name") == candidate && Owner(taken) == stored)
            return taken;
    }
    xercesc::DOMElement* sheet = Element(document, u"Worksheet", {{u"ss:Name", sheetName}});
    xercesc::DOMElement* table = Element(document, u"Table");
    table->appendChild(Element(document, u"Column", {{u"ss:AutoFitWidth", L"0"}, {u"ss:Width", L"240"}}));
    table->appendChild(Element(document, u"Column", {{u"ss:AutoFitWidth", L"0"}, {u"ss:Width", L"96"}}));
    if (sheetName != stored) {
        xercesc::DOMElement* row = Element(document, u"Row");
        row->appendChild(Cell(document, L"String", kNameCaption));
        row->appendChild(Cell(document, L"String", stored));
        table->appendChild(row);
    }
    sheet->appendChild(table);
    document->getDocumentElement()->appendChild(sheet);
    return sheet;
}

xercesc::DOMElement* Cell(xercesc::DOMDocument* document, const std::wstring& type, const std::wstring& text)
{
    xercesc::DOMElement* cell = Element(document, u"Cell");
    xercesc::DOMElement* data = Element(document, u"Data", {{u"ss:Type", type}});
    data->appendChild(document->createTextNode(ToXmlString(text).c_str()));
    cell->appendChild(data);
    return cell;
}

template <class RowT>
void Append(xercesc::DOMElement* sheet, const RowT& row)
{
    xercesc::DOMDocument* document = sheet->getOwnerDocument();
    xercesc::DOMElement* table = FirstChildElement(sheet, u"Table");
    if (table == nullptr)
        table = static_cast<xercesc::DOMElement*>(sheet->appendChild(Element(document, u"Table")));
    xercesc::DOMElement* element = Element(document, u"Row");
    if (!row.closesRun) {
        element->appendChild(Cell(document, L"String", row.caption));
        element->appendChild(Cell(document, row.type, row.value));
    }
    table->appendChild(element);
}

// Keeps the first problem the writer reports.
class WriterErrors : public xercesc::DOMErrorHandler {
public:
    bool handleError(const xercesc::DOMError& error) override
    {
        if (message.empty())
            message = NarrowForMessage(error.getMessage());
        return error.getSeverity() == xercesc::DOMError::DOM_SEVERITY_WARNING;
    }
    std::string message;
};

struct SerializerReleaser {
    void operator()(xercesc::DOMLSSerializer* s) const { s->release(); }
};
struct OutputReleaser {
    void operator()(xercesc::DOMLSOutput* o) const { o->release(); }
};

// The document as the library's writer writes it, in UTF-8; nothing, with `error` set, when it fails.
std::optional<std::string> Serialize(xercesc::DOMImplementation* implementation, const xercesc::DOMDocument* document,
                                     std::string& error)
{
    try {
        WriterErrors errors;
        std::unique_ptr<xercesc::DOMLSSerializer, SerializerReleaser> serializer(
            static_cast<xercesc::DOMImplementationLS*>(implementation)->createLSSerializer());
        serializer->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMErrorHandler,
                                                 static_cast<xercesc::DOMErrorHandler*>(&errors));
        std::unique_ptr<xercesc::DOMLSOutput, OutputReleaser> output(
            static_cast<xercesc::DOMImplementationLS*>(implementation)->createLSOutput());
        xercesc::MemBufFormatTarget target;
        output->setByteStream(&target);
        output->setEncoding(u"UTF-8");
        if (!serializer->write(document, output.get())) {
            error = "the workbook can't be written: " + (errors.message.empty() ? "unknown error" : errors.message);
            return std::nullopt;
        }
        return std::string(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
    } catch (const xercesc::DOMException& e) {
        error = "the workbook can't be written: " + NarrowForMessage(e.getMessage());
    } catch (const xercesc::XMLException& e) {
        error = "the workbook can't be written: " + NarrowForMessage(e.getMessage());
    }
    return std::nullopt;
}

bool SameFile(const fs::path& a, const fs::path& b)
{
    if (a == b)
        return true;
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

}

ReportWorkbook::ReportWorkbook(const std::wstring& path, const std::wstring& sheetName)
    : implementation(platform.LsImplementation()), path(path), sheetName(sheetName)
{
    const std::optional<std::string> file = platform::NarrowPath(this->path);
    std::optional<XmlDocument> read;
    if (!file) {
        Complain(Shown(this->path) + ": the workbook's path can't be used");
    } else {
        WorkbookLock lock(*file);
        if (lock.Held()) {
            int cause = 0;
            read = Current(*file, this->path, cause);
        } else {
            // Without the claim nothing may be moved aside; but the file is only ever replaced whole, so it
            // can still be read for the student's earlier rows (a read-only folder, a lock held too long).
            Loaded loaded = Load(*file, this->path);
            if (loaded.found == Found::Workbook) {
                read = std::move(loaded.document);
                Complain(lock.Error() + "; the workbook is read without it");
            } else {
                Complain(lock.Error() + "; the workbook starts empty here");
            }
        }
    }
    document = read ? std::move(*read) : ParseTemplate();
    sheet = SheetNamed(document.get(), this->sheetName);
}

ReportWorkbook::~ReportWorkbook()
{
    // The sheet belongs to the document, which goes before the library's initialisation held here.
    sheet = nullptr;
    document.Reset();
}

void ReportWorkbook::AddRow(const std::wstring& caption, const std::wstring& value, const std::wstring& type)
{
    Row row{false, StoredText(caption), StoredText(value), StoredText(type)};
    Append(sheet, row);
    unsaved.push_back(std::move(row));
}

void ReportWorkbook::FinishRun()
{
    Row row{true, {}, {}, {}};
    Append(sheet, row);
    unsaved.push_back(std::move(row));
}

bool ReportWorkbook::Merge(const std::string& file, const std::wstring& shown, bool replace, std::string& text,
                           std::string& error)
{
    WorkbookLock lock(file);
    if (!lock.Held()) {
        lastCause = lock.Cause();
        error = lock.Error();
        return false;
    }
    AtomicFile::RemoveLeftovers(file);
    int cause = 0;
    std::optional<XmlDocument> merged = Current(file, shown, cause);
    if (!merged) {
        lastCause = cause;
        error = "the file can't be read";
        return false;
    }
    xercesc::DOMElement* mergedSheet = SheetNamed(merged->get(), sheetName);
    for (const Row& row : unsaved)
        Append(mergedSheet, row);
    std::optional<std::string> serialized = Serialize(implementation, merged->get(), error);
    if (!serialized)
        return false;
    text = std::move(*serialized);
    if (replace && !AtomicFile::Replace(file, text, error, [&lock] { return lock.StillHeld(); })) {
        lastCause = errno;
        return false;
    }
    return true;
}

bool ReportWorkbook::Save(const std::wstring& target)
{
    lastCause = 0;
    const std::wstring targetPath = target.empty() ? path : target;
    const std::optional<std::string> ownFile = platform::NarrowPath(path);
    const std::optional<std::string> targetFile = platform::NarrowPath(targetPath);
    if (!ownFile || !targetFile) {
        lastCause = EINVAL;
        Complain(Shown(ownFile ? targetPath : path) + ": the path can't be used; the workbook is not saved");
        return false;
    }
    const bool own = SameFile(*ownFile, *targetFile);

    std::string error, text;
    bool saved = Merge(*ownFile, path, own, text, error);
    if (saved && !own) {
        // The copy's lock is taken only after the own file's is given back, so that no two programs can
        // wait for each other's.
        const WorkbookLock lock(*targetFile);
        if (!lock.Held()) {
            lastCause = lock.Cause();
            error = lock.Error();
            saved = false;
        } else if (!AtomicFile::Replace(*targetFile, text, error, [&lock] { return lock.StillHeld(); })) {
            lastCause = errno;
            saved = false;
        }
    }
    if (!saved) {
        Complain(Shown(targetPath) + ": the workbook is not saved: " + error);
        return false;
    }
    if (own)
        unsaved.clear();
    return true;
}

bool ReportWorkbook::SaveInstead(const std::wstring& file)
{
    lastCause = 0;
    const std::wstring& stored = file;
    const std::optional<std::string> narrow = platform::NarrowPath(stored);
    std::string error, text;
    if (!narrow) {
        lastCause = EINVAL;
        error = "the path can't be used";
    } else if (Merge(*narrow, stored, true, text, error)) {
        unsaved.clear();
        return true;
    }
    Complain(Shown(stored) + ": this run's rows are not saved here either: " + error);
    return false;
}

std::string ReportWorkbook::Text() const
{
    std::string error;
    std::optional<std::string> text = Serialize(implementation, document.get(), error);
    if (!text) {
        Complain(Shown(path) + ": " + error);
        return {};
    }
    return *text;
}
