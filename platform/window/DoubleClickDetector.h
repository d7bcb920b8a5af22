// Decides whether a button press completes a double click: same button, soon enough, close enough.
#pragma once

#include "platform/Win32Types.h"

#include <cstdint>
#include <optional>

namespace platform {

class DoubleClickDetector {
public:
    static constexpr UINT kIntervalMs = 500;
    static constexpr int kDistance = 4;

    // A press of `button` at `p` at `timeMs`; true when it is the second press of a double click.
    // The press after a double click starts over, so a third press is a plain one.
    bool Press(int button, POINT p, std::int64_t timeMs);
    void Reset() { m_last.reset(); }

private:
    struct PressRecord {
        int button;
        POINT position;
        std::int64_t timeMs;
    };
    std::optional<PressRecord> m_last;
};

}
