// Lookup of the data files linked into the program (pictures, sounds, videos, task texts) by name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

namespace detail {
struct EmbeddedRecord {
    const wchar_t* name;
    const unsigned char* begin;
    const unsigned char* end;
};
extern const EmbeddedRecord kEmbeddedRecords[];
}

// The bytes of the built-in file whose base name (without extension) is `name`;
// empty when the program holds no such file.
std::span<const std::uint8_t> FindEmbeddedResource(std::wstring_view name);

// Seam for tests: FindEmbeddedResource gives `bytes` (which must outlive their use) for `name` from now on;
// empty bytes bring the built-in file back.
void ReplaceEmbeddedResourceForTesting(std::wstring_view name, std::span<const std::uint8_t> bytes);

}
