// Warnings and debugging traces on standard error.
#include "platform/Diagnostics.h"

#include "platform/TextEncoding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

// No line break is added, so the text must bring its own.
void Warn(const std::wstring& text)
{
    std::fputs(WideToUtf8(text).c_str(), stderr);
}

bool DebugTracesWanted()
{
    const char* value = std::getenv("DORVELIN_DEBUG");
    // Only exactly "1" counts; unset, empty or "true" leaves the traces off.
    return value && std::strcmp(value, "1") == 0;
}

}
