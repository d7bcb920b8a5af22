// The system log as a test sees it: every event the program records, kept in order while this lives; the log
// it replaced comes back after it.
#pragma once

#include "platform/log/SystemLog.h"

#include <memory>
#include <string>
#include <vector>

class RecordedLog {
public:
    struct Event {
        platform::SystemLog::Severity severity;
        std::string line;
    };

    RecordedLog() : m_before(platform::InstallSystemLog(std::make_unique<Recorder>(m_events))) {}
    ~RecordedLog() { platform::InstallSystemLog(std::move(m_before)); }
    RecordedLog(const RecordedLog&) = delete;
    RecordedLog& operator=(const RecordedLog&) = delete;

    const std::vector<Event>& Events() const { return *m_events; }

private:
    class Recorder final : public platform::SystemLog {
    public:
        explicit Recorder(std::shared_ptr<std::vector<Event>> events) : m_events(std::move(events)) {}
        void Write(Severity severity, const std::string& line) override { m_events->push_back({severity, line}); }

    private:
        std::shared_ptr<std::vector<Event>> m_events;
    };

    std::shared_ptr<std::vector<Event>> m_events = std::make_shared<std::vector<Event>>();
    std::unique_ptr<platform::SystemLog> m_before;
};
