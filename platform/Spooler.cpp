// The print server calls on the CUPS client library: destinations, default, media and job submission.
#include "platform/Spooler.h"

#include "platform/FontLocator.h"
#include "platform/TextEncoding.h"

#include <cups/cups.h>

#include <algorithm>
#include <iostream>
#include <memory>

namespace platform {

namespace {

using Connection = std::unique_ptr<http_t, decltype(&httpClose)>;

// A fresh connection to the configured server, so no cached connection outlives a change of server.
Connection Connect()
{
    // Connects in blocking mode over IPv4 or IPv6 and gives up after 30000 milliseconds.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!http)
        TracePrinting(std::string("cannot reach the print server ") + cupsServer() + ":" + std::to_string(ippPort()) +
                      ": " + cupsLastErrorString());
    // A failed connection is returned as null, which each caller tests; unique_ptr does not call
    // httpClose on null.
    return Connection(http, &httpClose);
}

// The fixed words stand in for a null message, from which no std::string can be built.
std::string LastError() { return cupsLastErrorString() ? cupsLastErrorString() : "unknown error"; }

// Stores one wchar_t per code point, so it relies on a 32-bit wchar_t, as on Linux and macOS.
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
    explicit DestList(http_t* http) : m_count(cupsGetDests2(http, &m_dests)) {}
    ~DestList() { cupsFreeDests(m_count, m_dests); }
    // A copy would free the same list twice.
    DestList(const DestList&) = delete;
    DestList& operator=(const DestList&) = delete;

    cups_dest_t* begin() const { return m_dests; }
    cups_dest_t* end() const { return m_dests + m_count; }
    // The result points into this list, so it must not be used after the list is gone; null when
    // no destination matches. The null instance asks for the printer itself.
    cups_dest_t* Find(const std::string& name) const
    {
        return cupsGetDest(name.c_str(), nullptr, m_count, m_dests);
    }

private:
    // Must stay declared before m_count: the call that initialises m_count fills this pointer, and
    // in the other order this null would then overwrite it.
    cups_dest_t* m_dests = nullptr;
    int m_count = 0;
};

// An inch is 2540 hundredths of a millimetre and 72 points, so A4's width of 21000 gives about
// 595.3.
double PointsFromHundredthsOfMm(int value) { return value * 72.0 / 2540.0; }

}

void TracePrinting(std::string_view message)
{
    std::cerr << "printing: " << message << '\n';
}

// Takes effect at the next Connect. CUPS keeps the setting per thread, so it belongs on the thread
// that makes the printing calls.
void UsePrintServer(std::string_view hostAndPort)
{
    // The view need not end in a null character, which CUPS requires. An empty name brings back
    // CUPS's default server.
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
    // An empty list is reported only when CUPS holds a real error: statuses up to OK_CONFLICTING
    // are successes, and not-found passes as a server without printers.
    if (names.empty() && cupsLastError() > IPP_STATUS_OK_CONFLICTING && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        TracePrinting("cannot list the printers: " + LastError());
    return names;
}

// Empty both when the server cannot be reached and when no destination is marked as default. If
// the default is an instance, its printer's name is returned.
std::wstring DefaultPrinterName()
{
    Connection http = Connect();
    if (!http)
        return {};
    const DestList dests(http.get());
    const auto found = std::find_if(dests.begin(), dests.end(), [](const cups_dest_t& d) { return d.is_default; });
    return found == dests.end() ? std::wstring() : WideFromUtf8(found->name);
}

// Nothing is returned when the server or the printer is not found. A known printer without a
// usable default size gives PaperSize's own initial values instead.
std::optional<PaperSize> PrinterPaper(std::wstring_view printer)
{
    Connection http = Connect();
    if (!http)
        return std::nullopt;
    const DestList dests(http.get());
    cups_dest_t* dest = dests.Find(Utf8FromWide(printer));
    if (!dest)
        return std::nullopt;
    PaperSize paper;
    std::unique_ptr<cups_dinfo_t, decltype(&cupsFreeDestInfo)> info(cupsCopyDestInfo(http.get(), dest),
                                                                     &cupsFreeDestInfo);
    cups_size_t size;
    // The order matters: size is uninitialised until the CUPS call succeeds, so its fields are
    // tested last.
    if (!info || !cupsGetDestMediaDefault(http.get(), dest, info.get(), CUPS_MEDIA_FLAGS_DEFAULT, &size) ||
        size.width <= 0 || size.length <= 0) {
        TracePrinting("printer " + std::string(dest->name) + " names no default paper; using A4");
        return paper;
    }
    paper.width = PointsFromHundredthsOfMm(size.width);
    paper.height = PointsFromHundredthsOfMm(size.length);
    paper.left = PointsFromHundredthsOfMm(size.left);
    paper.right = PointsFromHundredthsOfMm(size.right);
    paper.top = PointsFromHundredthsOfMm(size.top);
    paper.bottom = PointsFromHundredthsOfMm(size.bottom);
    // Margins of 10500 left and right on paper 21000 wide would leave no room to print, so all
    // four are dropped, even if only one direction is wrong.
    if (paper.left + paper.right >= paper.width || paper.top + paper.bottom >= paper.height) {
        TracePrinting("printer " + std::string(dest->name) + " reports margins wider than its paper; ignoring them");
        paper.left = paper.right = paper.top = paper.bottom = 0;
    }
    return paper;
}

// The first step of printing: the number returned goes to SendPrintDocument, or to CancelPrintJob
// to give the job up. 0 means there is no job.
int CreatePrintJob(std::wstring_view printer, std::wstring_view title)
{
    Connection http = Connect();
    if (!http)
        return 0;
    const std::string name = Utf8FromWide(printer);
    const int job = cupsCreateJob(http.get(), name.c_str(), Utf8FromWide(title).c_str(), 0, nullptr);
    if (job <= 0)
        TracePrinting("printer " + name + " refuses a new job: " + LastError());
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
    // Start, write and finish are parts of one request and must share this connection. The final 1
    // marks the job's last document, so each job takes a single PDF.
    if (cupsStartDocument(http.get(), name.c_str(), job, Utf8FromWide(documentName).c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        TracePrinting(where + " takes no document: " + LastError());
        return false;
    }
    constexpr std::size_t kChunk = 65536;
    bool written = true;
    // 150000 bytes go out as 65536, 65536 and 18928. The first failed write ends the loop.
    for (std::size_t offset = 0; written && offset < pdf.size(); offset += kChunk) {
        const std::size_t length = std::min(kChunk, pdf.size() - offset);
        written = cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(pdf.data() + offset), length) ==
                  HTTP_STATUS_CONTINUE;
    }
    // The request is finished even after a failed write, so the server ends it and says why.
    const ipp_status_t status = cupsFinishDocument(http.get(), name.c_str());
    // A failed write makes the whole call fail, whatever status the server gives at the end.
    if (!written || status > IPP_STATUS_OK_CONFLICTING) {
        TracePrinting(where + " did not take the document: " + LastError());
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
    // The last argument, 0, cancels the job without purging it.
    if (cupsCancelJob2(http.get(), name.c_str(), job, 0) > IPP_STATUS_OK_CONFLICTING) {
        TracePrinting("cannot cancel job " + std::to_string(job) + " on " + name + ": " + LastError());
        return false;
    }
    return true;
}

}
