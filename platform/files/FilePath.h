// Wide file paths as the file system here wants them.
#pragma once

#include <optional>
#include <string>

namespace platform {

// `path` in UTF-8 for opening; none when it holds a NUL, which would silently cut it short.
std::optional<std::string> NarrowPath(const std::wstring& path);

}
