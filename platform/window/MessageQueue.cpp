// A locked first-in first-out queue of messages.
#include "platform/window/MessageQueue.h"

#include <algorithm>

namespace platform {

void MessageQueue::Post(const MSG& msg)
{
    std::lock_guard lock(m_mutex);
    m_messages.push_back(msg);
}

void MessageQueue::PostPaint(HWND window)
{
    // The search and the push share one lock, so two threads cannot both find no paint pending.
    // Calling Post here would lock the non-recursive mutex twice.
    std::lock_guard lock(m_mutex);
    const bool pending = std::any_of(m_messages.begin(), m_messages.end(),
                                     [&](const MSG& m) { return m.hwnd == window && m.message == WM_PAINT; });
    if (!pending)
        m_messages.push_back(MSG{window, WM_PAINT, 0, 0});
}

bool MessageQueue::Take(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    std::lock_guard lock(m_mutex);
    const bool anyNumber = filterMin == 0 && filterMax == 0;
    // The oldest match wins; earlier messages that do not match are skipped and keep their place.
    const auto it = std::find_if(m_messages.begin(), m_messages.end(), [&](const MSG& m) {
        // WM_QUIT belongs to the thread, so a window filter does not hide it.
        const bool windowMatches = window == nullptr || m.hwnd == window || m.message == WM_QUIT;
        return windowMatches && (anyNumber || (m.message >= filterMin && m.message <= filterMax));
    });
    // Returns at once without waiting, leaving *msg untouched.
    if (it == m_messages.end())
        return false;
    *msg = *it;
    if (remove)
        m_messages.erase(it);
    return true;
}

bool MessageQueue::Empty() const
{
    // Only a snapshot: another thread may post as soon as the lock is released.
    std::lock_guard lock(m_mutex);
    return m_messages.empty();
}

void MessageQueue::RemoveFor(HWND window)
{
    std::lock_guard lock(m_mutex);
    // Messages posted with a null window stay unless `window` is null too.
    std::erase_if(m_messages, [&](const MSG& m) { return m.hwnd == window; });
}

void MessageQueue::Clear()
{
    std::lock_guard lock(m_mutex);
    m_messages.clear();
}

}
