// Wide paths to the UTF-8 the file system takes.
#include "graphics/FilePath.h"

#include "platform/TextEncoding.h"

namespace graphics {

std::optional<std::string> NarrowPath(const std::wstring& path)
{
    if (path.find(L'\0') != std::wstring::npos)
        return std::nullopt;
    return platform::WideToUtf8(path);
}

}
