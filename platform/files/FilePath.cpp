// Wide paths to the UTF-8 the file system takes.
#include "platform/files/FilePath.h"

#include "platform/TextEncoding.h"

namespace platform {

std::optional<std::string> NarrowPath(const std::wstring& path)
{
    if (path.find(L'\0') != std::wstring::npos)
        return std::nullopt;
    return WideToUtf8(path);
}

}
