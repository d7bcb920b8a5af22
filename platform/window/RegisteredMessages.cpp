// The registered-message table; it lives for the whole process, as registered numbers do on Windows.
#include "platform/window/RegisteredMessages.h"

namespace platform {

RegisteredMessages& RegisteredMessages::Instance()
{
    static RegisteredMessages instance;
    return instance;
}

UINT RegisteredMessages::Register(const std::wstring& name)
{
    std::lock_guard lock(m_mutex);
    if (const auto it = m_numbers.find(name); it != m_numbers.end())
        return it->second;
    const UINT number = kFirst + static_cast<UINT>(m_numbers.size());
    if (number > kLast)
        return 0;
    m_numbers.emplace(name, number);
    return number;
}

}
