// Numbers of registered window messages: one per name, from 0xC000 up, shared by all threads.
#pragma once

#include "platform/Win32Types.h"

#include <map>
#include <mutex>
#include <string>

namespace platform {

class RegisteredMessages {
public:
    static RegisteredMessages& Instance();
    // The number for `name`, the same for every call with that name; 0 when the range is used up.
    UINT Register(const std::wstring& name);

private:
    static constexpr UINT kFirst = 0xC000;
    static constexpr UINT kLast = 0xFFFF;
    std::mutex m_mutex;
    std::map<std::wstring, UINT> m_numbers;
};

}
