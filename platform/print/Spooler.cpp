// The print server calls on the CUPS client library: destinations, default, media and job submission.
#include "platform/print/Spooler.h"

#include "platform/TextEncoding.h"
#include "platform/text/FontLocator.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>

namespace platform {

namespace {

// Each thread sees its own last failure. A later success does not reset it, so a caller asking
// about one call must use ClearPrintProblem first.
thread_local PrintProblem lastProblem;

// Every failure goes to the trace with the service's own words; the screen says it from `failure` alone.
void Fails(PrintFailure failure, const std::string& reason, const std::string& what)
{
    TracePrinting(what + ": " + reason);
    lastProblem.failure = failure;
    lastProblem.reason = reason;
}

// The library keeps the system's words for a failed connection (strerror), and errno no longer holds their
// number once it has closed its sockets: the number whose words these are, 0 for none of the usual ones.
int ErrorNumberOf(const std::string& words)
{
    // The comparison holds as long as the library made its words in the same locale as strerror
    // uses here.
    for (const int error : {EHOSTDOWN, EHOSTUNREACH, ENETUNREACH, ENETDOWN, ETIMEDOUT, ECONNREFUSED})
        if (words == std::strerror(error))
            return error;
    return 0;
}

using Connection = std::unique_ptr<http_t, decltype(&httpClose)>;

// A fresh connection to the configured server, so no cached connection outlives a change of server.
Connection Connect()
{
    // Either address family, a blocking connection, and at most 30000 milliseconds of waiting.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!http) {
        const std::string reason = cupsLastErrorString() ? cupsLastErrorString() : "unknown error";
        PrintFailure failure = ConnectFailure(errno);
        // NoServer is also ConnectFailure's answer to an errno it does not know, so the library's
        // words get a second chance to name the cause. If they match nothing either, 0 leads back
        // to NoServer.
        if (failure == PrintFailure::NoServer)
            failure = ConnectFailure(ErrorNumberOf(reason));
        Fails(failure, reason,
              std::string("cannot reach the print server ") + cupsServer() + ":" + std::to_string(ippPort()));
    }
    // A null connection gives an empty pointer whose deleter does not run; callers test it and
    // return, the failure being recorded already.
    return Connection(http, &httpClose);
}

std::string LastError()
{
    // Copied into a string, because the library's text can change with its next call.
    return cupsLastErrorString() ? cupsLastErrorString() : "unknown error";
}

// The message a printer's operator left with its state ("out of paper", the reason given when it was made
// to reject jobs); empty when there is none.
std::string StateMessage(http_t* http, const std::string& printer)
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    const cups_dest_t* dest = cupsGetDest(printer.c_str(), nullptr, count, dests);
    // The address points into the destination list, so the list is freed only after the request
    // has been made.
    const char* uri = dest ? cupsGetOption("printer-uri-supported", dest->num_options, dest->options) : nullptr;
    std::string message;
    if (uri) {
        ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                     "printer-state-message");
        // cupsDoRequest frees the request itself, which leaves just the response to delete.
        // Without a response the attribute is not found and the message stays empty.
        ipp_t* response = cupsDoRequest(http, request, "/");
        if (ipp_attribute_t* attribute = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
            message = ippGetString(attribute, 0, nullptr) ? ippGetString(attribute, 0, nullptr) : "";
        ippDelete(response);
    }
    cupsFreeDests(count, dests);
    return message;
}

PaperSize PaperOf(const pwg_media_t& media)
{
    PaperSize paper;
    // PWG sizes are in hundredths of a millimetre, 2540 to the inch: 21000 becomes 595.28 points.
    // The margins keep PaperSize's defaults.
    paper.width = media.width * 72.0 / 2540.0;
    paper.height = media.length * 72.0 / 2540.0;
    paper.media = media.pwg ? media.pwg : "";
    return paper;
}

// The first word of a paper configuration file, without comments.
std::string PaperName(const std::string& file)
{
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // Without a '#' find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        const std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos)
            continue;
        // A word that runs to the line's end makes the length huge, which substr cuts to what is
        // there. "  a4 # office" gives "a4"; blank and comment lines are passed over.
        return line.substr(start, line.find_first_of(" \t\r", start) - start);
    }
    return {};
}

std::wstring WideFromUtf8(std::string_view text)
{
    std::wstring out;
    for (const char32_t c : DecodeUtf8(text))
        out += static_cast<wchar_t>(c);
    return out;
}

// The server's destinations, freed with the list.
class DestList {
public:
    // cupsGetDests2 fills m_dests while m_count is being initialised. This relies on m_dests being
    // declared first.
    explicit DestList(http_t* http) : m_count(cupsGetDests2(http, &m_dests)) {}
    ~DestList() { cupsFreeDests(m_count, m_dests); }
    // Not copyable, as two lists would free the same array.
    DestList(const DestList&) = delete;
    DestList& operator=(const DestList&) = delete;

    cups_dest_t* begin() const { return m_dests; }
    cups_dest_t* end() const { return m_dests + m_count; }
    // The entry found belongs to the list and may not be used after it. The null instance asks for
    // the printer itself, not one of its instances.
    cups_dest_t* Find(const std::string& name) const { return cupsGetDest(name.c_str(), nullptr, m_count, m_dests); }

private:
    // Must stay above m_count: members are initialised in this order, and the null here would
    // otherwise wipe out the pointer just fetched.
    cups_dest_t* m_dests = nullptr;
    int m_count = 0;
};

double PointsFromHundredthsOfMm(int value)
{
    return value * 72.0 / 2540.0;
}

}

PrintFailure ConnectFailure(int error)
{
    switch (error) {
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case ETIMEDOUT:
        return PrintFailure::ServerDown;
    case ECONNREFUSED:
        return PrintFailure::ServerRefused;
    // Takes in 0 as well, which is what ErrorNumberOf gives for unknown words.
    default:
        return PrintFailure::NoServer;
    }
}

PrintFailure StatusFailure(int ippStatus, PrintFailure otherwise)
{
    switch (static_cast<ipp_status_t>(ippStatus)) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return PrintFailure::NotAccepting;
    case IPP_STATUS_ERROR_NOT_FOUND:
        return PrintFailure::UnknownPrinter;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return PrintFailure::NotAuthorised;
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return PrintFailure::NoServer;
    // The caller chooses the meaning of the remaining codes: NoServer when listing printers,
    // JobFailed when making or sending a job.
    default:
        return otherwise;
    }
}

const PrintProblem& LastPrintProblem()
{
    return lastProblem;
}

void ClearPrintProblem()
{
    lastProblem = PrintProblem();
}

PaperSize SystemPaper()
{
    std::string name = std::getenv("PAPERSIZE") ? std::getenv("PAPERSIZE") : "";
    // PAPERSIZE holds a paper's name, whereas PAPERCONF holds the path of a file to read the name
    // from. A file that cannot be opened gives an empty name and so A4.
    if (name.empty())
        name = PaperName(std::getenv("PAPERCONF") ? std::getenv("PAPERCONF") : "/etc/papersize");
    if (!name.empty()) {
        // The paper file writes "a4", "letter"; the library's own table of such names finds nothing in some
        // versions, and its table of PPD names wants a capital ("A4", "Letter").
        std::string capital = name;
        // The name is not empty here, so there is a first character. The cast to unsigned char is
        // needed because toupper is undefined for negative values.
        capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
        pwg_media_t* media = pwgMediaForLegacy(name.c_str());
        // The first table that knows the name wins: legacy names, then PPD names as written and
        // capitalised, then PWG names such as "iso_a4_210x297mm".
        for (const std::string& candidate : {name, capital})
            if (!media)
                media = pwgMediaForPPD(candidate.c_str());
        if (!media)
            media = pwgMediaForPWG(name.c_str());
        if (media)
            return PaperOf(*media);
        TracePrinting("the system's paper \"" + name + "\" is not known; using A4");
    }
    const pwg_media_t* a4 = pwgMediaForPWG("iso_a4_210x297mm");
    return a4 ? PaperOf(*a4) : PaperSize();
}

void TracePrinting(std::string_view message)
{
    std::cerr << "printing: " << message << '\n';
}

void UsePrintServer(std::string_view hostAndPort)
{
    // A view need not end in a null, which the library's call requires. An empty name passes null,
    // which returns CUPS to its configured server. Connect reads the setting afresh for each call.
    const std::string server(hostAndPort);
    cupsSetServer(server.empty() ? nullptr : server.c_str());
}

std::vector<std::wstring> LocalPrinterNames()
{
    std::vector<std::wstring> names;
    Connection http = Connect();
    if (!http)
        return names;
    const DestList dests(http.get());
    for (const cups_dest_t& dest : dests) {
        // Instances (lpoptions' name/instance) print on their printer, so each printer is listed once.
        if (!dest.instance)
            names.push_back(WideFromUtf8(dest.name));
    }
    // An empty list is a failure only if the library reports one. "Not found" is how a server
    // without printers answers, so that is left as an empty list.
    if (names.empty() && cupsLastError() > IPP_STATUS_OK_CONFLICTING && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        Fails(StatusFailure(cupsLastError(), PrintFailure::NoServer), LastError(), "cannot list the printers");
    return names;
}

std::wstring DefaultPrinterName()
{
    Connection http = Connect();
    if (!http)
        return {};
    const DestList dests(http.get());
    // The default may be an instance of a printer; the name alone is returned, which is the
    // printer's.
    const auto found = std::find_if(dests.begin(), dests.end(), [](const cups_dest_t& d) { return d.is_default; });
    return found == dests.end() ? std::wstring() : WideFromUtf8(found->name);
}

std::optional<PaperSize> PrinterPaper(std::wstring_view printer)
{
    Connection http = Connect();
    if (!http)
        return std::nullopt;
    const DestList dests(http.get());
    cups_dest_t* dest = dests.Find(Utf8FromWide(printer));
    if (!dest) {
        Fails(PrintFailure::UnknownPrinter, LastError(), "no printer " + Utf8FromWide(printer));
        return std::nullopt;
    }
    // Declared after the connection and the list, so it is freed before both. It may be null, in
    // which case no media is looked up and the system's paper is used.
    std::unique_ptr<cups_dinfo_t, decltype(&cupsFreeDestInfo)> info(cupsCopyDestInfo(http.get(), dest),
                                                                    &cupsFreeDestInfo);
    // The printer's own default paper; the library's "media default" would be US Letter for any printer
    // that has no media option of the user's.
    ipp_attribute_t* media = info ? cupsFindDestDefault(http.get(), dest, info.get(), "media") : nullptr;
    // The keyword belongs to `info`, so it is copied into the paper before this function returns.
    const char* keyword = media ? ippGetString(media, 0, nullptr) : nullptr;
    const pwg_media_t* known = keyword ? pwgMediaForPWG(keyword) : nullptr;
    if (!known) {
        PaperSize paper = SystemPaper();
        TracePrinting("printer " + std::string(dest->name) + " names no default paper; using the system's (" +
                      paper.media + ")");
        return paper;
    }
    PaperSize paper = PaperOf(*known);
    // The printer's own keyword replaces the table's name, since CreatePrintJob sends it back as
    // the job's media option.
    paper.media = keyword;
    cups_size_t size;
    // The printer's own entry gives the exact size and the margins. Without a usable one the size
    // from the keyword stands, with default margins.
    if (cupsGetDestMediaByName(http.get(), dest, info.get(), keyword, CUPS_MEDIA_FLAGS_DEFAULT, &size) &&
        size.width > 0 && size.length > 0) {
        paper.width = PointsFromHundredthsOfMm(size.width);
        paper.height = PointsFromHundredthsOfMm(size.length);
        paper.left = PointsFromHundredthsOfMm(size.left);
        paper.right = PointsFromHundredthsOfMm(size.right);
        paper.top = PointsFromHundredthsOfMm(size.top);
        paper.bottom = PointsFromHundredthsOfMm(size.bottom);
    }
    // Keeps the printable width and height above zero, as DeviceCaps subtracts the margins from
    // the sheet. On a 595-point sheet, margins of 300 each would leave -5.
    if (paper.left + paper.right >= paper.width || paper.top + paper.bottom >= paper.height) {
        TracePrinting("printer " + std::string(dest->name) + " reports margins wider than its paper; ignoring them");
        paper.left = paper.right = paper.top = paper.bottom = 0;
    }
    return paper;
}

int CreatePrintJob(std::wstring_view printer, std::wstring_view title, const std::string& media)
{
    Connection http = Connect();
    if (!http)
        return 0;
    const std::string name = Utf8FromWide(printer);
    cups_option_t* options = nullptr;
    // Without a media name the job carries no options and the printer's own settings decide.
    const int count = media.empty() ? 0 : cupsAddOption("media", media.c_str(), 0, &options);
    const int job = cupsCreateJob(http.get(), name.c_str(), Utf8FromWide(title).c_str(), count, options);
    cupsFreeOptions(count, options);
    if (job <= 0) {
        // Both are saved before StateMessage, whose own requests overwrite the library's last
        // error.
        const ipp_status_t status = cupsLastError();
        const std::string error = LastError();
        const std::string message = status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS ? StateMessage(http.get(), name) : "";
        Fails(StatusFailure(status, PrintFailure::JobFailed), message.empty() ? error : message,
              "printer " + name + " refuses a new job");
    }
    // Failure is 0 for the caller, whether the library gave zero or a negative number.
    return std::max(job, 0);
}

bool SendPrintDocument(std::wstring_view printer, int job, std::wstring_view documentName,
                       const std::vector<std::uint8_t>& pdf)
{
    Connection http = Connect();
    if (!http)
        return false;
    const std::string name = Utf8FromWide(printer);
    const std::string where = "job " + std::to_string(job) + " on " + name;
    // The closing 1 marks this as the job's last document, so the server need not wait for more.
    // HTTP_STATUS_CONTINUE means it is ready for the data.
    if (cupsStartDocument(http.get(), name.c_str(), job, Utf8FromWide(documentName).c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        Fails(StatusFailure(cupsLastError(), PrintFailure::JobFailed), LastError(), where + " takes no document");
        return false;
    }
    constexpr std::size_t kChunk = 65536;
    bool written = true;
    // 150000 bytes go out as 65536, 65536 and 18928. A failed write ends the loop.
    for (std::size_t offset = 0; written && offset < pdf.size(); offset += kChunk) {
        const std::size_t length = std::min(kChunk, pdf.size() - offset);
        written = cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(pdf.data() + offset), length) ==
                  HTTP_STATUS_CONTINUE;
    }
    // The request is finished even after a failed write, so the server ends it and says why.
    const ipp_status_t status = cupsFinishDocument(http.get(), name.c_str());
    // The IPP codes up to IPP_STATUS_OK_CONFLICTING are successes, some with remarks; this limit
    // serves as the test for failure throughout. A failed write counts even if the final status
    // looks good.
    if (!written || status > IPP_STATUS_OK_CONFLICTING) {
        Fails(StatusFailure(status, PrintFailure::JobFailed),
              written ? LastError() : "the document could not be sent: " + LastError(),
              where + " did not take the document");
        return false;
    }
    return true;
}

bool CancelPrintJob(std::wstring_view printer, int job)
{
    Connection http = Connect();
    if (!http)
        return false;
    const std::string name = Utf8FromWide(printer);
    // The 0 cancels without purging the job's record. A refusal is traced but not recorded with
    // Fails, so the problem that led to the cancellation, such as a failed send, stays readable in
    // LastPrintProblem.
    if (cupsCancelJob2(http.get(), name.c_str(), job, 0) > IPP_STATUS_OK_CONFLICTING) {
        TracePrinting("cannot cancel job " + std::to_string(job) + " on " + name + ": " + LastError());
        return false;
    }
    return true;
}

}
