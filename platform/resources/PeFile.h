// Reads resources out of a Windows PE image (PE32 or PE32+) held in memory, the format of the optional
// resource library. Every offset and size in the image is checked, so a damaged file only fails lookups.
#pragma once

#include "platform/Win32Types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

class PeFile {
public:
    // Checks the headers and section table of `image`, which must outlive the result.
    // Null when the image is not a PE file; `problem` then says why.
    static std::optional<PeFile> Parse(std::span<const std::uint8_t> image, std::string* problem = nullptr);

    bool IsPe32Plus() const { return m_pe32Plus; }

    // The data of resource `id` of type `type` in its first language, as a part of the image.
    // Null when there is no such resource; when the resource table is damaged `problem` also says why.
    std::optional<std::span<const std::uint8_t>> FindResource(WORD type, WORD id, std::string* problem = nullptr) const;

private:
    struct Section {
        std::uint32_t virtualAddress;
        std::uint32_t rawSize;
        std::uint32_t rawOffset;
    };

    PeFile() = default;
    // The bytes of the image that the address range [rva, rva + size) occupies, if one section holds it all.
    std::optional<std::span<const std::uint8_t>> MapRange(std::uint32_t rva, std::uint32_t size) const;

    std::span<const std::uint8_t> m_image;
    std::vector<Section> m_sections;
    bool m_pe32Plus = false;
    // The resource table from its start to the end of its section's bytes; empty when the image has none.
    std::span<const std::uint8_t> m_resources;
};

}
