// Events into syslog(3): the identifier and the process id on each line, the user facility.
#include "platform/log/Syslog.h"

#include <syslog.h>

namespace platform {

Syslog::Syslog()
{
    openlog("dorvelin", LOG_PID, LOG_USER);
}

Syslog::~Syslog()
{
    closelog();
}

void Syslog::Write(Severity severity, const std::string& line)
{
    const int priority = severity == Severity::Error     ? LOG_ERR
                         : severity == Severity::Warning ? LOG_WARNING
                                                         : LOG_NOTICE;
    syslog(priority, "%s", line.c_str());
}

}
