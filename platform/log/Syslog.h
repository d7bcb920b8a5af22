// The system's log through syslog(3), under the identifier "dorvelin", where journald or rsyslog keeps it.
#pragma once

#include "platform/log/SystemLog.h"

namespace platform {

class Syslog final : public SystemLog {
public:
    Syslog();
    ~Syslog() override;
    void Write(Severity severity, const std::string& line) override;
};

}
