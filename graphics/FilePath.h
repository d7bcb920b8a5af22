// Wide file paths as the file system here wants them.
#pragma once

#include <optional>
#include <string>

namespace graphics {

// `path` in UTF-8; none when it holds something that is not a code point (a lone surrogate).
std::optional<std::string> NarrowPath(const std::wstring& path);

}
