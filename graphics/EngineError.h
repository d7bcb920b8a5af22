// The error raised when the program cannot start (no device, no display mode).
#pragma once

#include <stdexcept>
#include <string>

class EngineError : public std::runtime_error {
public:
    explicit EngineError(const std::string& utf8Message) : std::runtime_error(utf8Message) {}
};
