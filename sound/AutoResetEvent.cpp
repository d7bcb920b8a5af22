// Auto-reset event over a mutex and a condition variable.
#include "sound/AutoResetEvent.h"

void AutoResetEvent::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    // Outside the lock, so the woken waiter need not block on the mutex.
    m_changed.notify_one();
}

void AutoResetEvent::Reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool AutoResetEvent::WaitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // The predicate ignores spurious wake-ups and returns at once for an earlier Set.
    if (!m_changed.wait_for(lock, timeout, [this] { return m_set; }))
        return false;
    m_set = false;
    return true;
}
