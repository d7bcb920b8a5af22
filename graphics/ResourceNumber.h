// Names that stand for numbered resources of the program ("101", "118").
#pragma once

#include "platform/Win32Types.h"

#include <optional>
#include <string_view>

namespace graphics {

// The resource number `name` stands for when it is entirely a decimal integer (an optional sign, then one
// or more digits, nothing else): that integer's low 16 bits, as resource numbers are taken. None for every
// other name, which is then a file path.
std::optional<WORD> ResourceNumber(std::wstring_view name);

}
