// The error raised when the program cannot start (no window, no device, no display mode), carried up to the
// entry point, which says it and ends with its status.
#pragma once

#include <stdexcept>
#include <string>

class EngineError : public std::runtime_error {
public:
    explicit EngineError(const std::string& utf8Message, int status = 1)
        : std::runtime_error(utf8Message), m_status(status != 0 ? status : 1)
    {}

    // The process's exit status for this failure; never 0, which would say the program succeeded.
    int Status() const { return m_status; }

private:
    int m_status;
};