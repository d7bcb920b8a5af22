// Header and resource-directory walking of PE images. All arithmetic on values from the image is done in
// 64 bits after a bounds check of the bytes read, so no sum can wrap and no read can leave the image.
#include "platform/resources/PeFile.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Finds numbered resources in a PE image without copying it. Parse walks the DOS, COFF and
// optional headers, notes where each section lies in memory and in the file, and cuts out the
// resource table. FindResource descends that table by type, number and language, and MapRange
// turns the address found there into a part of the image. Damage is worded through Fail, while a
// plain absence returns null and leaves the problem text alone.
constexpr std::uint64_t kDosHeaderSize = 0x40;
constexpr std::uint64_t kLfanewOffset = 0x3C;
constexpr std::uint64_t kCoffHeaderSize = 20;
constexpr std::uint64_t kSectionHeaderSize = 40;
// The Windows loader refuses images with more sections than this.
constexpr std::uint32_t kMaxSections = 96;
constexpr WORD kMagicPe32 = 0x10B;
constexpr WORD kMagicPe32Plus = 0x20B;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint64_t kDirectoryHeaderSize = 16;
constexpr std::uint64_t kDirectoryEntrySize = 8;
constexpr std::uint64_t kDataEntrySize = 16;
constexpr std::uint32_t kHighBit = 0x80000000u;

// Comparing size with what remains after offset avoids a sum that could wrap. With 100 bytes,
// offset 96 and size 8, only 4 remain and the range is refused.
bool Fits(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint64_t size)
{
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

// Little-endian reads; callers have checked the range with Fits.
WORD Read16(std::span<const std::uint8_t> bytes, std::uint64_t offset)
{
    // The low byte comes first: 0B 01 reads as 0x10B.
    return static_cast<WORD>(bytes[offset] | (bytes[offset + 1] << 8));
}

DWORD Read32(std::span<const std::uint8_t> bytes, std::uint64_t offset)
{
    // Each byte is widened to DWORD before shifting, so a top byte of 0x80 or more is not shifted
    // into the sign of an int.
    return static_cast<DWORD>(bytes[offset]) | (static_cast<DWORD>(bytes[offset + 1]) << 8) |
           (static_cast<DWORD>(bytes[offset + 2]) << 16) | (static_cast<DWORD>(bytes[offset + 3]) << 24);
}

// Returning nullopt_t lets one helper end functions with different optional result types.
std::nullopt_t Fail(std::string* problem, std::string text)
{
    if (problem)
        *problem = std::move(text);
    return std::nullopt;
}

std::string Hex(std::uint64_t value)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // The body runs at least once, so zero gives "0x0". Digits come out lowest first and are put
    // in front: 0x1F adds f, then 1.
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value);
    return "0x" + text;
}

// One level of the resource tree: where its entries start and how many of each kind there are.
struct Directory {
    std::uint64_t entries;
    std::uint32_t named;
    std::uint32_t ids;
};

std::optional<Directory> ReadDirectory(std::span<const std::uint8_t> table, std::uint64_t offset, std::string* problem)
{
    if (!Fits(table, offset, kDirectoryHeaderSize))
        return Fail(problem, "resource directory at " + Hex(offset) + " lies outside the table");
    // The two entry counts sit at bytes 12 and 14 of the 16-byte header, and the entries follow it
    // directly.
    Directory dir{offset + kDirectoryHeaderSize, Read16(table, offset + 12), Read16(table, offset + 14)};
    const std::uint64_t count = std::uint64_t{dir.named} + dir.ids;
    // Checking the whole array here is what allows FindIdEntry to read entries without checks of
    // its own.
    if (!Fits(table, dir.entries, count * kDirectoryEntrySize))
        return Fail(problem, "resource directory at " + Hex(offset) + " has more entries than the table holds");
    return dir;
}

// The value of the entry with number `id` (id entries follow the named ones), or null when there is none.
std::optional<DWORD> FindIdEntry(std::span<const std::uint8_t> table, const Directory& dir, WORD id)
{
    // With 2 named and 3 numbered entries, indices 2, 3 and 4 are searched.
    for (std::uint32_t i = dir.named; i < dir.named + dir.ids; ++i) {
        const std::uint64_t entry = dir.entries + std::uint64_t{i} * kDirectoryEntrySize;
        const DWORD name = Read32(table, entry);
        // A set high bit marks the first field as the offset of a name string, not a number, so
        // such an entry cannot match.
        if (!(name & kHighBit) && (name & 0xFFFF) == id)
            return Read32(table, entry + 4);
    }
    return std::nullopt;
}

}

std::optional<PeFile> PeFile::Parse(std::span<const std::uint8_t> image, std::string* problem)
{
    if (!Fits(image, 0, kDosHeaderSize) || image[0] != 'M' || image[1] != 'Z')
        return Fail(problem, "no MZ header");
    const std::uint64_t peOffset = Read32(image, kLfanewOffset);
    if (!Fits(image, peOffset, 4 + kCoffHeaderSize))
        return Fail(problem, "PE header offset " + Hex(peOffset) + " lies outside the file");
    if (std::memcmp(image.data() + peOffset, "PE\0\0", 4) != 0)
        return Fail(problem, "no PE signature");

    const std::uint64_t coff = peOffset + 4;
    const std::uint32_t sectionCount = Read16(image, coff + 2);
    const std::uint32_t optionalSize = Read16(image, coff + 16);
    const std::uint64_t optional = coff + kCoffHeaderSize;
    if (sectionCount > kMaxSections)
        return Fail(problem, std::to_string(sectionCount) + " sections are more than allowed");
    // The two bytes of the magic must be there before the format can be told apart.
    if (optionalSize < 2 || !Fits(image, optional, optionalSize))
        return Fail(problem, "optional header lies outside the file");

    PeFile pe;
    pe.m_image = image;
    const WORD magic = Read16(image, optional);
    std::uint64_t countField = 0;
    if (magic == kMagicPe32) {
        countField = 92;
    } else if (magic == kMagicPe32Plus) {
        // Wider address fields in PE32+ push the directory count from byte 92 to byte 108 of the
        // optional header; the directories begin 4 bytes after it, at 96 or 112.
        countField = 108;
        pe.m_pe32Plus = true;
    } else {
        return Fail(problem, "unknown optional header magic " + Hex(magic));
    }
    const std::uint64_t directories = countField + 4;

    // The section table follows the optional header at its declared size, which may differ from
    // the size usual for the format.
    const std::uint64_t sectionTable = optional + optionalSize;
    if (!Fits(image, sectionTable, sectionCount * kSectionHeaderSize))
        return Fail(problem, "section table lies outside the file");
    pe.m_sections.reserve(sectionCount);
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        const std::uint64_t header = sectionTable + i * kSectionHeaderSize;
        const std::uint32_t virtualSize = Read32(image, header + 8);
        std::uint32_t rawSize = Read32(image, header + 16);
        // Only the part of the raw data that the loader maps is the section's content.
        if (virtualSize != 0 && virtualSize < rawSize)
            rawSize = virtualSize;
        // The order is that of Section: virtual address, size, file offset. Raw size 0x200 with
        // virtual size 0x180 is stored as 0x180; a virtual size of zero leaves the raw size as it
        // is.
        pe.m_sections.push_back({Read32(image, header + 12), rawSize, Read32(image, header + 20)});
    }

    // An image without a resource directory entry simply has no resources.
    const std::uint64_t entry = directories + kResourceDirectoryIndex * 8;
    // The tests run in this order so that the count is read only if the header reaches it. For
    // PE32 the entry lies at 96 + 2 * 8 = 112, so the header needs at least 120 bytes.
    if (optionalSize < countField + 4 || Read32(image, optional + countField) <= kResourceDirectoryIndex ||
        optionalSize < entry + 8)
        return pe;
    const std::uint32_t resourceRva = Read32(image, optional + entry);
    if (resourceRva == 0)
        return pe;
    for (const Section& s : pe.m_sections) {
        // The first test keeps the unsigned subtraction in the second from wrapping.
        if (resourceRva < s.virtualAddress || resourceRva - s.virtualAddress >= s.rawSize)
            continue;
        // For a section at address 0x3000 with file offset 0x800, a table at 0x3010 starts at byte
        // 0x810.
        const std::uint64_t start = std::uint64_t{s.rawOffset} + (resourceRva - s.virtualAddress);
        const std::uint64_t end = std::uint64_t{s.rawOffset} + s.rawSize;
        if (start >= image.size())
            break;
        // A section that claims more bytes than the file has is cut at the end of the file; later
        // offsets are checked against this shorter view.
        pe.m_resources = image.subspan(start, std::min<std::uint64_t>(end, image.size()) - start);
        return pe;
    }
    return Fail(problem, "resource table at " + Hex(resourceRva) + " lies outside the file");
}

std::optional<std::span<const std::uint8_t>> PeFile::MapRange(std::uint32_t rva, std::uint32_t size) const
{
    for (const Section& s : m_sections) {
        if (rva < s.virtualAddress)
            continue;
        const std::uint64_t inSection = rva - s.virtualAddress;
        // The range must lie inside one section as a whole; a range that runs over its end is not
        // continued in the next.
        if (inSection > s.rawSize || size > s.rawSize - inSection)
            continue;
        const std::uint64_t offset = s.rawOffset + inSection;
        if (!Fits(m_image, offset, size))
            return std::nullopt;
        return m_image.subspan(offset, size);
    }
    return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> PeFile::FindResource(WORD type, WORD id, std::string* problem) const
{
    if (m_resources.empty())
        return std::nullopt;
    const std::string what = "resource " + std::to_string(id) + " of type " + std::to_string(type);

    // The tree has exactly three levels (type, number, language), so a loop in it cannot recurse.
    const std::optional<Directory> types = ReadDirectory(m_resources, 0, problem);
    if (!types)
        return std::nullopt;
    const std::optional<DWORD> typeEntry = FindIdEntry(m_resources, *types, type);
    if (!typeEntry)
        return std::nullopt;
    // A set high bit says that the entry leads to another directory; the other 31 bits are its
    // offset from the start of the table. 0x80000030 leads to the directory at 0x30.
    if (!(*typeEntry & kHighBit))
        return Fail(problem, "type " + std::to_string(type) + " is not a directory");

    const std::optional<Directory> numbers = ReadDirectory(m_resources, *typeEntry & ~kHighBit, problem);
    if (!numbers)
        return std::nullopt;
    const std::optional<DWORD> numberEntry = FindIdEntry(m_resources, *numbers, id);
    if (!numberEntry)
        return std::nullopt;
    if (!(*numberEntry & kHighBit))
        return Fail(problem, what + " is not a directory");

    const std::optional<Directory> languages = ReadDirectory(m_resources, *numberEntry & ~kHighBit, problem);
    if (!languages)
        return std::nullopt;
    // Needed before the next read, which takes the first entry without searching for it.
    if (languages->named + languages->ids == 0)
        return Fail(problem, what + " has no language");
    // The first 4 bytes of the entry name the language and are skipped, since whichever language
    // comes first is used.
    const DWORD dataOffset = Read32(m_resources, languages->entries + 4);
    if (dataOffset & kHighBit)
        return Fail(problem, what + " has a directory where its data should be");
    if (!Fits(m_resources, dataOffset, kDataEntrySize))
        return Fail(problem, "data entry of " + what + " lies outside the table");

    // Unlike the offsets above, this is an address in the loaded image and not a position in the
    // table, so it has to go through the sections.
    const DWORD dataRva = Read32(m_resources, std::uint64_t{dataOffset});
    const DWORD dataSize = Read32(m_resources, std::uint64_t{dataOffset} + 4);
    const std::optional<std::span<const std::uint8_t>> data = MapRange(dataRva, dataSize);
    if (!data)
        return Fail(problem,
                    "data of " + what + " (" + Hex(dataSize) + " bytes at " + Hex(dataRva) + ") lies outside the file");
    return data;
}

}
