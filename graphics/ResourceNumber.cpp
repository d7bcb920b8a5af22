// Decimal names to resource numbers, modulo 2^16 so that any length of digits is well defined.
#include "graphics/ResourceNumber.h"

#include <cstdint>

namespace graphics {

std::optional<WORD> ResourceNumber(std::wstring_view name)
{
    bool negative = false;
    if (!name.empty() && (name.front() == L'+' || name.front() == L'-')) {
        negative = name.front() == L'-';
        name.remove_prefix(1);
    }
    if (name.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (const wchar_t c : name) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        value = (value * 10u + static_cast<std::uint32_t>(c - L'0')) & 0xFFFFu;
    }
    if (negative)
        value = (0x10000u - value) & 0xFFFFu;
    return static_cast<WORD>(value);
}

}
