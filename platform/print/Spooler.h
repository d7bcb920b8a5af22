// The print server as the printing code needs it: the printers this machine knows, the default one, a
// printer's paper, and jobs that take one PDF document. Every call talks to the CUPS server the CUPS
// client settings name (the CUPS_SERVER variable, client.conf, else the local server), over a
// connection of its own, and reports any failure on standard error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A sheet and its printable area, in points (1/72 inch), and its name in the print service's terms
// ("iso_a4_210x297mm"; empty when it has none), which a job asks for.
struct PaperSize {
    double width = 595.28;   // A4
    double height = 841.89;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    std::string media;
};

// Why the last print server call of this thread failed, for the person at the printer.
enum class PrintFailure {
    None,
    NoServer,         // the print service cannot be reached, for no reason more particular below
    ServerDown,       // the computer of the print service is off or out of the network's reach
    ServerRefused,    // that computer answers, but no print service listens there
    UnknownPrinter,   // the service knows no printer by that name
    NotAuthorised,    // the service does not let this user print there, or asks for a password
    NotAccepting,     // the printer refuses new jobs
    JobFailed,        // the job or its document was not taken
};
struct PrintProblem {
    PrintFailure failure = PrintFailure::None;
    // The service's own words (its English error text, or the printer's state message where it gives one),
    // for the trace; what a person reads is made from `failure`.
    std::string reason;
};
// The failure a refused connection to the print service means, by the system's error number (errno).
PrintFailure ConnectFailure(int error);
// The failure the print service's answer `ippStatus` means, `otherwise` for one without a meaning of its own.
PrintFailure StatusFailure(int ippStatus, PrintFailure otherwise);
// The problem of the last failed call since ClearPrintProblem; failure None when there was none.
const PrintProblem& LastPrintProblem();
void ClearPrintProblem();

// The paper the system names when a printer names none: the PAPERSIZE variable, else the first word of
// the file PAPERCONF names or of /etc/papersize; A4 when none of them names a known size.
PaperSize SystemPaper();

// Trace of the printing layer (standard error).
void TracePrinting(std::string_view message);

// Talks to the server `hostAndPort` ("127.0.0.1:8631") from now on instead of the one the client settings
// name; an empty text returns to those settings.
void UsePrintServer(std::string_view hostAndPort);

// The names of the server's printers and classes, in the server's order (sorted by name); empty when
// there are none or the server cannot be reached.
std::vector<std::wstring> LocalPrinterNames();
// The default printer's name, from the user's and the server's settings; empty when there is none.
std::wstring DefaultPrinterName();
// The paper a known printer loads by default, with its margins (the system's paper, SystemPaper, when the
// printer names none); nothing when the server knows no printer by that name.
std::optional<PaperSize> PrinterPaper(std::wstring_view printer);

// A new job titled `title` on `printer` for paper `media` (none when empty): its id (> 0), or 0 when the
// server refuses it.
int CreatePrintJob(std::wstring_view printer, std::wstring_view title, const std::string& media = {});
// Sends `pdf` as the job's one and last document; false when the server does not take it all.
bool SendPrintDocument(std::wstring_view printer, int job, std::wstring_view documentName,
                       const std::vector<std::uint8_t>& pdf);
// Cancels a job that will get no document.
bool CancelPrintJob(std::wstring_view printer, int job);

}
