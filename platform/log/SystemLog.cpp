// The installed system log and the one-line form of an event.
#include "platform/log/SystemLog.h"

#include "platform/TextEncoding.h"
#include "platform/log/Syslog.h"

#include <clocale>
#include <cstring>
#include <locale.h>
#include <mutex>
#include <utility>

namespace platform {

namespace {
// LogEvent and InstallSystemLog both hold this lock around Installed(). LogEvent keeps it through
// the write, so a swap cannot destroy a log in use.
std::mutex g_logMutex;

std::unique_ptr<SystemLog>& Installed()
{
    static std::unique_ptr<SystemLog> log;
    return log;
}
}

void LogEvent(SystemLog::Severity severity, const std::wstring& text, const std::string& cause)
{
    std::string line;
    for (const char c : WideToUtf8(text) + (cause.empty() ? std::string() : " (" + cause + ")")) {
        const bool lineBreak = c == '\n' || c == '\r';
        // Line breaks at the start vanish and a run of them gives one blank: "a\r\nb" becomes "a
        // b".
        if (!lineBreak)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    std::lock_guard lock(g_logMutex);
    auto& log = Installed();
    // The slot is empty before the first event and after InstallSystemLog(nullptr).
    if (!log)
        log = std::make_unique<Syslog>();
    log->Write(severity, line);
}

std::string EnglishCause(int error)
{
    // Made once and kept; without it strerror follows the current locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c ? strerror_l(error, c) : std::strerror(error);
}

std::unique_ptr<SystemLog> InstallSystemLog(std::unique_ptr<SystemLog> log)
{
    std::lock_guard lock(g_logMutex);
    return std::exchange(Installed(), std::move(log));
}

}
