// Linear lookup is enough: the table has a few dozen entries and is read at screen set-up only.
#include "platform/resources/EmbeddedResources.h"

#include <map>
#include <string>

namespace platform {

namespace {

// Looks a name up first among the replacements and then in the linked table, so a replacement
// hides the built-in file until it is erased.
std::map<std::wstring, std::span<const std::uint8_t>, std::less<>>& Replacements()
{
    static std::map<std::wstring, std::span<const std::uint8_t>, std::less<>> replacements;
    return replacements;
}

}

void ReplaceEmbeddedResourceForTesting(std::wstring_view name, std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        Replacements().erase(std::wstring(name));
    else
        Replacements()[std::wstring(name)] = bytes;
}

std::span<const std::uint8_t> FindEmbeddedResource(std::wstring_view name)
{
    if (const auto replaced = Replacements().find(name); replaced != Replacements().end())
        return replaced->second;
    // The table ends at a record with a null name. Since end points one past the last byte, end -
    // begin is the size.
    for (const detail::EmbeddedRecord* r = detail::kEmbeddedRecords; r->name; ++r) {
        if (name == r->name)
            return {reinterpret_cast<const std::uint8_t*>(r->begin), static_cast<std::size_t>(r->end - r->begin)};
    }
    return {};
}

}
