// One entry of the root control's timer table.
#pragma once

#include "gui/IMControl.h"

#include <cstdint>

struct WindowTimer {
    std::uint32_t interval = 0;   // milliseconds
    std::int64_t lastTime = 0;    // performance counter at creation or last firing
    IMControl::EventSignal sigTimer;
};
