// Linear lookup is enough: the table has a few dozen entries and is read at screen set-up only.
#include "platform/EmbeddedResources.h"

namespace platform {

std::span<const std::uint8_t> FindEmbeddedResource(std::wstring_view name)
{
    for (const detail::EmbeddedRecord* r = detail::kEmbeddedRecords; r->name; ++r) {
        if (name == r->name)
            return {reinterpret_cast<const std::uint8_t*>(r->begin), static_cast<std::size_t>(r->end - r->begin)};
    }
    return {};
}

}
