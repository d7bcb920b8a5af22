// The posted-message queue: filled from translated input and from PostMessageW on any thread.
#pragma once

#include "platform/window/Window.h"

#include <deque>
#include <mutex>

namespace platform {

class MessageQueue {
public:
    void Post(const MSG& msg);
    // A WM_PAINT is queued only when none is pending for that window, as paint requests merge.
    void PostPaint(HWND window);
    // Takes (or with `remove` false, copies) the first message for `window` (null: any) whose number is
    // within [filterMin, filterMax] (both 0: any number).
    bool Take(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove);
    bool Empty() const;
    void RemoveFor(HWND window);
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::deque<MSG> m_messages;
};

}
