// The reference count every device object of the platform layer carries: one reference at creation,
// deleted when the last is released.
#pragma once

#include "platform/Win32Types.h"

#include <atomic>
#include <cassert>

namespace platform {

template <class Interface>
class RefCounted : public Interface {
public:
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        assert(m_references > 0);
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    RefCounted() = default;
    ~RefCounted() override = default;

private:
    std::atomic<ULONG> m_references{1};
};

}
