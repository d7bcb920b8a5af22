// The system log, where an administrator finds what went wrong on a lab's machines after the fact: a results
// save that failed, where the run went instead, a report that was not printed. One call is one line.
#pragma once

#include <memory>
#include <string>

namespace platform {

class SystemLog {
public:
    // Notice is for what an administrator may want to follow though nothing failed (runs forwarded after a wait).
    enum class Severity { Notice, Warning, Error };

    virtual ~SystemLog() = default;
    // Writes one event; `line` holds no line breaks.
    virtual void Write(Severity severity, const std::string& line) = 0;
};

// Records one event in the installed log (the system's syslog unless another was installed): the text as the
// program words it, then the cause in the system's words (UTF-8, usually English) in brackets when given. A
// line break becomes a blank, so that the event stays one line.
void LogEvent(SystemLog::Severity severity, const std::wstring& text, const std::string& cause = {});
// The English text of an errno value, whatever the user's language, for the cause an administrator reads.
std::string EnglishCause(int error);
// Installs a log (tests record the events) and gives back the one it replaces; null goes back to the system's.
std::unique_ptr<SystemLog> InstallSystemLog(std::unique_ptr<SystemLog> log);

}
