// Double-click timing and distance, on whatever clock the caller reads.
#include "platform/window/DoubleClickDetector.h"

#include <cstdlib>

namespace platform {

bool DoubleClickDetector::Press(int button, POINT p, std::int64_t timeMs)
{
    // With no earlier press it is false. Both limits are inclusive: presses at 1000 and 1500 ms
    // pair, 1000 and 1501 do not. A clock that stepped back gives a negative difference, which
    // timeMs >= rejects.
    const bool isDouble = m_last && m_last->button == button && timeMs - m_last->timeMs <= kIntervalMs &&
                          timeMs >= m_last->timeMs && std::abs(p.x - m_last->position.x) <= kDistance &&
                          std::abs(p.y - m_last->position.y) <= kDistance;
    if (isDouble)
        m_last.reset();
    else
        m_last = PressRecord{button, p, timeMs};
    return isDouble;
}

}
