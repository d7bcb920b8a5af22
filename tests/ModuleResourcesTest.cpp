// Module resources: the program's built-in files by number, and resource libraries (PE32+ and PE32 test
// libraries made by tools/pe/make_fixture.sh) including truncated and deliberately damaged copies.
#include "platform/resources/ModuleResources.h"
#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/PeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Resources are keyed by type and then id, and both must match. The fixture holds id 101 under
// kRcData and under kOtherType with different bytes, while nothing in it is filed under kBitmap,
// so a lookup that ignored the type would give itself away.
constexpr WORD kRcData = 10;
constexpr WORD kOtherType = 300;
constexpr WORD kBitmap = 2;

// Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty vector, not
// an error.
Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncation matters because paths are reused: a shorter image written over a longer one must not
// keep the old tail.
void WriteAll(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

fs::path Fixture(const char* name)
{
    return fs::path(DORVELIN_TEST_DATA) / "pe" / name;
}

// The PE32 and PE32+ runs share this directory, so file names built on it carry the test parameter
// to keep the two apart. An existing directory is accepted as it is.
fs::path OutputDir()
{
    const fs::path dir = fs::path(DORVELIN_TEST_OUTPUT) / "module-resources";
    fs::create_directories(dir);
    return dir;
}

// The terminating NUL is not included, so the expected size is the number of characters alone.
Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// Being 256 different bytes, this run is easy to find in an image by content. Layout relies on
// that, and on the length of 256, to locate the data entry of resource 101.
Bytes AllByteValues()
{
    Bytes b(256);
    for (int i = 0; i < 256; ++i)
        b[i] = static_cast<std::uint8_t>(i);
    return b;
}

// What the test libraries hold (see tools/pe/fixture.rc); null: must not be found.
struct Expected {
    WORD type;
    WORD id;
    std::optional<Bytes> data;
};

// An empty Bytes and nullopt mean different things here: 303 must be found with size 0, while 9999
// must not be found. The other absent pairs reuse numbers that do occur: 101 exists under other
// types, 7777 under kRcData alone, and 10 is a type number, not an id.
const std::vector<Expected>& FixtureContents()
{
    static const std::vector<Expected> contents = {
        {kRcData, 101, AllByteValues()},  {kRcData, 7777, Text("Animation resource 7777\n")},
        {kRcData, 202, Text("en")},   // of the two languages the first in the table
        {kOtherType, 101, Text("other")}, {kRcData, 303, Bytes{}},
        {kRcData, 9999, std::nullopt},    {kRcData, 10, std::nullopt},
        {kBitmap, 101, std::nullopt},     {kOtherType, 7777, std::nullopt},
    };
    return contents;
}

// Copies the resource out, so the result stays valid after FreeLibrary. A resource of size 0 comes
// back as an empty vector, which requires LockResource to give a non-null pointer even then; a
// null one is recorded as a failure and reported as not found.
std::optional<Bytes> Lookup(HMODULE module, WORD type, WORD id)
{
    const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    if (!resource)
        return std::nullopt;
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(module, resource)));
    EXPECT_NE(data, nullptr);
    if (!data)
        return std::nullopt;
    return Bytes(data, data + SizeofResource(module, resource));
}

// A non-null result has to be given back with FreeLibrary by the caller.
HMODULE LoadData(const fs::path& path)
{
    return LoadLibraryExW(path.wstring().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// Little-endian read without a bounds check, so at + 3 must lie inside b. The top byte is widened
// to unsigned before its shift, because 0x80 << 24 does not fit a signed int.
std::uint32_t Get32(const Bytes& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

// Writes the low byte first: 0x80000010 is stored as 10 00 00 80. The four bytes must already
// exist, since nothing grows the vector.
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Gives the offset of the first match, or haystack.size() if there is none. A caller that adds the
// needle's length then gets an end beyond the image, which is what the ASSERT_LE checks in the
// truncation test catch.
std::size_t Find(const Bytes& haystack, const Bytes& needle)
{
    return static_cast<std::size_t>(std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) -
                                    haystack.begin());
}

// File offsets of the structures the damage cases write to, read from an intact test library.
struct Layout {
    std::size_t lfanew = 0x3C;
    std::size_t coff;
    std::size_t optional;
    std::size_t rvaCount;
    std::size_t resourceEntry;
    std::size_t rsrcHeader;    // section header of the section holding the resource table
    std::size_t table;         // resource table
    std::size_t typeEntry;     // root entry of RT_RCDATA
    std::size_t languageDir;   // language directory of RT_RCDATA 101
    std::size_t dataEntry;     // data entry of RT_RCDATA 101

    // Must be given an intact library: the searches below run until they hit their target and have
    // no end check. The offsets stay usable on damaged copies because those keep the same
    // arrangement of bytes.
    explicit Layout(const Bytes& b)
    {
        // The field at 0x3C holds the offset of the 4-byte PE signature; the COFF header follows
        // it and is 20 bytes long.
        coff = Get32(b, lfanew) + 4;
        optional = coff + 20;
        const bool plus = (b[optional] | (b[optional + 1] << 8)) == 0x20B;
        // PE32+ has wider fields in its optional header, which moves the directory count from
        // offset 92 to 108. The directories follow the count at 8 bytes apiece, and the resource
        // table is number 2, hence the skip of 4 + 2 * 8.
        rvaCount = optional + (plus ? 108 : 92);
        resourceEntry = rvaCount + 4 + 2 * 8;
        const std::uint32_t rva = Get32(b, resourceEntry);
        // The section headers start after the optional header, whose size is read from the COFF
        // header and not assumed.
        const std::size_t sections = optional + (b[coff + 16] | (b[coff + 17] << 8));
        const int count = b[coff + 2] | (b[coff + 3] << 8);
        for (int i = 0; i < count; ++i) {
            const std::size_t h = sections + 40 * i;
            // In a 40-byte section header, +12 is the address, +16 the raw size and +20 the file
            // offset. A table at address 0x3010 in a section at 0x3000 with file offset 0x600
            // therefore lies at 0x610 in the file.
            if (rva >= Get32(b, h + 12) && rva < Get32(b, h + 12) + Get32(b, h + 16)) {
                rsrcHeader = h;
                table = Get32(b, h + 20) + (rva - Get32(b, h + 12));
            }
        }
        const std::uint32_t va = Get32(b, rsrcHeader + 12);
        const std::uint32_t raw = Get32(b, rsrcHeader + 20);
        // A resource directory is a 16-byte header followed by 8-byte entries: the id, then the
        // offset of what it leads to, counted from the start of the table.
        typeEntry = table + 16;
        while (Get32(b, typeEntry) != kRcData)
            typeEntry += 8;
        // The data entry is the record (address, 256) of the 256 byte values; its language entry points to it.
        const std::uint32_t dataRva = static_cast<std::uint32_t>(Find(b, AllByteValues()) - raw + va);
        // Data entries hold addresses, not file offsets, so the position of the bytes was
        // converted first. Comparing the size as well keeps a chance match of the address alone
        // from being taken for the entry.
        dataEntry = table;
        while (Get32(b, dataEntry) != dataRva || Get32(b, dataEntry + 4) != 256)
            dataEntry += 4;
        // Directory sizes are multiples of 8, so stepping by 8 from the first root entry stays in
        // line with the entries of later directories. A leaf's offset has its top bit clear and
        // can be compared directly.
        std::size_t languageEntry = table + 16;
        while (Get32(b, languageEntry + 4) != dataEntry - table)
            languageEntry += 8;
        // Stepping back over one header is right because the language entry is the first in its
        // directory.
        languageDir = languageEntry - 16;
    }
};

class ResourceLibrary : public testing::TestWithParam<const char*> {
protected:
    // Reads the fixture afresh on each call, so a test may alter its copy without affecting
    // another.
    Bytes Image() const { return ReadAll(Fixture(GetParam())); }
};

TEST(ModuleResources, ProgramResourcesAreTheBuiltInFilesByNumber)
{
    int found = 0;
    // The counter is wider than WORD on purpose: a 16-bit one would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (std::uint32_t id = 0; id <= 0xFFFF; ++id) {
        const std::span<const std::uint8_t> file = platform::FindEmbeddedResource(std::to_wstring(id));
        const HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
        // An empty span stands for "no such file", so resource and file must be present or absent
        // together for each number.
        ASSERT_EQ(resource != nullptr, !file.empty()) << id;
        EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(kBitmap)), nullptr) << id;
        if (!resource)
            continue;
        ++found;
        // The same address is expected, not just equal bytes: the program's resources are handed
        // out in place.
        EXPECT_EQ(LockResource(LoadResource(nullptr, resource)), file.data()) << id;
        EXPECT_EQ(SizeofResource(nullptr, resource), file.size()) << id;
        EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA), resource) << id;
    }
    // The texture loader takes the low 16 bits of a resource number.
    EXPECT_EQ(MAKEINTRESOURCEW(0x10000 + 101), MAKEINTRESOURCEW(101));
    // All bits set is cut down to 0xFFFF, the highest number the loop above tried.
    EXPECT_EQ(MAKEINTRESOURCEW(static_cast<std::uintptr_t>(-1)).value, 0xFFFF);
    RecordProperty("built-in numbered resources", found);
}

TEST_P(ResourceLibrary, HoldsItsResourcesWithExactBytes)
{
    const HMODULE module = LoadData(Fixture(GetParam()));
    ASSERT_NE(module, nullptr);
    for (const Expected& e : FixtureContents()) {
        // Comparing the optionals checks presence, length and content at once, for the absent
        // entries too.
        const std::optional<Bytes> got = Lookup(module, e.type, e.id);
        EXPECT_EQ(got, e.data) << "type " << e.type << " id " << e.id;
    }
    // Handles are stable, and belong to their module only.
    const HRSRC r101 = FindResourceW(module, MAKEINTRESOURCEW(101), RT_RCDATA);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(101), RT_RCDATA), r101);
    // The null module means the program itself, so a library's handle passed with it must give no
    // data and size 0.
    EXPECT_EQ(LoadResource(nullptr, r101), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, r101), 0u);
    EXPECT_EQ(LockResource(nullptr), nullptr);

    EXPECT_EQ(FreeLibrary(module), TRUE);
    // One load is balanced by one free; after that the handle no longer counts as a module.
    EXPECT_EQ(FreeLibrary(module), FALSE);
    EXPECT_EQ(FreeLibrary(nullptr), FALSE);
}

TEST_P(ResourceLibrary, IsReadAsItsPeFlavour)
{
    const Bytes image = Image();
    const std::optional<platform::PeFile> pe = platform::PeFile::Parse(image);
    ASSERT_TRUE(pe);
    EXPECT_EQ(pe->IsPe32Plus(), std::string(GetParam()) == "resources64.dll");
}

TEST_P(ResourceLibrary, RelativeNameIsLookedUpBesideTheExecutable)
{
    char exe[4096] = {};
    // readlink writes no terminator, so the zero-filled buffer and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    // The process id keeps test runs going on at the same time from overwriting or removing one
    // another's copy.
    const std::string name = "module-resources-" + std::to_string(getpid()) + "-" + GetParam();
    const fs::path copy = fs::path(exe).parent_path() / name;
    fs::copy_file(Fixture(GetParam()), copy, fs::copy_options::overwrite_existing);

    const HMODULE module =
        LoadLibraryExW(std::wstring(name.begin(), name.end()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // Not an ASSERT, which would return at once and leave the copy beside the executable.
    EXPECT_NE(module, nullptr);
    if (module) {
        EXPECT_EQ(Lookup(module, kRcData, 101), AllByteValues());
        FreeLibrary(module);
    }
    fs::remove(copy);
}

// Every prefix of the file, each in a buffer of exactly its size so that a read past it is caught under ASan:
// a resource is found exactly when the prefix holds its bytes, and then with the right bytes.
TEST_P(ResourceLibrary, EveryTruncationFailsCleanly)
{
    const Bytes image = Image();
    const Bytes bytes101 = AllByteValues();
    const Bytes text7777 = Text("Animation resource 7777\n");
    // These ends are exclusive: with n == end101 the last byte of the resource is at n - 1, so
    // that is the shortest prefix in which it must be found.
    const std::size_t end101 = Find(image, bytes101) + bytes101.size();
    const std::size_t end7777 = Find(image, text7777) + text7777.size();
    ASSERT_LE(end101, image.size());
    ASSERT_LE(end7777, image.size());

    for (std::size_t n = 0; n <= image.size(); ++n) {
        const Bytes prefix(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n));
        const std::optional<platform::PeFile> pe = platform::PeFile::Parse(prefix);
        if (!pe) {
            // A refusal is acceptable just while the resource is still incomplete; from end101 on,
            // the prefix must parse although the file is cut short.
            EXPECT_LT(n, end101) << n;
            continue;
        }
        for (const Expected& e : FixtureContents()) {
            const auto got = pe->FindResource(e.type, e.id);
            if (!got)
                continue;
            ASSERT_TRUE(e.data) << n << ": found " << e.id;
            // The four-iterator form of equal also compares lengths, so a shortened result fails.
            EXPECT_TRUE(std::equal(got->begin(), got->end(), e.data->begin(), e.data->end())) << n;
            // Results point into the parsed buffer and are no copies, so prefix has to outlive pe
            // and whatever it returned.
            EXPECT_GE(got->data(), prefix.data());
            EXPECT_LE(got->data() + got->size(), prefix.data() + prefix.size());
        }
        EXPECT_EQ(pe->FindResource(kRcData, 101).has_value(), n >= end101) << n;
        EXPECT_EQ(pe->FindResource(kRcData, 7777).has_value(), n >= end7777) << n;
    }
}

// Cuts at the header boundaries, through the file interface.
TEST_P(ResourceLibrary, TruncatedFilesAreRefusedOrFailLookups)
{
    const Bytes image = Image();
    const Layout at(image);
    const std::size_t end101 = Find(image, AllByteValues()) + 256;
    // The cuts fall around the structures: 0x3C ends just before the PE offset field and 0x40 just
    // after it, at.coff - 4 ends before the signature, and end101 - 1 and end101 lie on either
    // side of the point where resource 101 becomes complete.
    const std::vector<std::size_t> cuts = {0,
                                           1,
                                           2,
                                           0x3C,
                                           0x40,
                                           at.coff - 4,
                                           at.coff,
                                           at.optional,
                                           at.rvaCount,
                                           at.resourceEntry + 4,
                                           at.rsrcHeader + 40,
                                           at.table,
                                           at.table + 16,
                                           at.typeEntry + 4,
                                           at.dataEntry + 8,
                                           end101 - 1,
                                           end101,
                                           image.size() - 1};
    for (const std::size_t n : cuts) {
        const fs::path path = OutputDir() / ("cut-" + std::to_string(n) + "-" + GetParam());
        WriteAll(path, Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n)));
        const HMODULE module = LoadData(path);
        // Without a byte of the resource table the load must fail. Between there and end101 either
        // a refusal or a failed lookup will do.
        if (n <= at.table) {
            EXPECT_EQ(module, nullptr) << n;
        }
        if (module) {
            EXPECT_EQ(Lookup(module, kRcData, 101).has_value(), n >= end101) << n;
            FreeLibrary(module);
        }
        fs::remove(path);
    }
}

// Refused means the load itself gives null. In the other two cases the library loads, and they
// differ in whether RT_RCDATA 101 can still be found.
enum class Outcome { Refused, Missing101, Found101 };

// One alteration of an intact image and the result it must lead to; what names the case in failure
// messages.
struct Damage {
    const char* what;
    std::function<void(Bytes&, const Layout&)> apply;
    Outcome outcome;
};

// Hostile values in each structure; none may crash, read outside the file or return bytes of the wrong length.
TEST_P(ResourceLibrary, DamagedFilesFailCleanly)
{
    const std::vector<Damage> damages = {
        {"PE offset far past the end", [](Bytes& b, const Layout& l) { Put32(b, l.lfanew, 0xFFFFFFFFu); },
         Outcome::Refused},
        {"PE offset at the last bytes",
         [](Bytes& b, const Layout& l) { Put32(b, l.lfanew, static_cast<std::uint32_t>(b.size() - 2)); },
         Outcome::Refused},
        {"no PE signature", [](Bytes& b, const Layout& l) { b[l.coff - 2] = 'X'; }, Outcome::Refused},
        {"65535 sections", [](Bytes& b, const Layout& l) { Put16(b, l.coff + 2, 0xFFFF); }, Outcome::Refused},
        {"huge optional header", [](Bytes& b, const Layout& l) { Put16(b, l.coff + 16, 0xFFFF); }, Outcome::Refused},
        {"empty optional header", [](Bytes& b, const Layout& l) { Put16(b, l.coff + 16, 0); }, Outcome::Refused},
        {"unknown optional magic", [](Bytes& b, const Layout& l) { Put16(b, l.optional, 0x107); }, Outcome::Refused},
        {"no data directories", [](Bytes& b, const Layout& l) { Put32(b, l.rvaCount, 0); }, Outcome::Missing101},
        {"huge data directory count", [](Bytes& b, const Layout& l) { Put32(b, l.rvaCount, 0xFFFFFFFFu); },
         Outcome::Found101},
        {"resource table address unmapped", [](Bytes& b, const Layout& l) { Put32(b, l.resourceEntry, 0xFFFFFFF0u); },
         Outcome::Refused},
        {"huge resource table size", [](Bytes& b, const Layout& l) { Put32(b, l.resourceEntry + 4, 0xFFFFFFFFu); },
         Outcome::Found101},
        {"section raw size huge",
         [](Bytes& b, const Layout& l) {
             // Virtual and raw size both claim far more than the file holds, yet the data is
             // intact and must be found. With a section at 0x3000, adding 0xFFFFFFFF in 32 bits
             // gives 0x2FFF, so a range check done that way would shut out the section's own
             // addresses.
             Put32(b, l.rsrcHeader + 8, 0xFFFFFFFFu);
             Put32(b, l.rsrcHeader + 16, 0xFFFFFFFFu);
         },
         Outcome::Found101},
        {"section bytes past the end", [](Bytes& b, const Layout& l) { Put32(b, l.rsrcHeader + 20, 0xFFFFFFF0u); },
         Outcome::Refused},
        {"section address near the top", [](Bytes& b, const Layout& l) { Put32(b, l.rsrcHeader + 12, 0xFFFFF000u); },
         Outcome::Refused},
        {"root with 65535 id entries", [](Bytes& b, const Layout& l) { Put16(b, l.table + 14, 0xFFFF); },
         Outcome::Missing101},
        {"root with 65535 named entries", [](Bytes& b, const Layout& l) { Put16(b, l.table + 12, 0xFFFF); },
         Outcome::Missing101},
        {"type directory is the root (loop)", [](Bytes& b, const Layout& l) { Put32(b, l.typeEntry + 4, 0x80000000u); },
         Outcome::Missing101},
        {"type directory far outside", [](Bytes& b, const Layout& l) { Put32(b, l.typeEntry + 4, 0xFFFFFFFFu); },
         Outcome::Missing101},
        {"type entry is a leaf", [](Bytes& b, const Layout& l) { Put32(b, l.typeEntry + 4, 0x10); },
         Outcome::Missing101},
        {"language entry is its own directory (loop)",
         [](Bytes& b, const Layout& l) {
             // The top bit marks an offset as leading to a directory, and the rest is counted from
             // the table. The entry at +16 has its offset field at +20, so this leads back to the
             // directory it stands in, where a data entry is due.
             Put32(b, l.languageDir + 20, 0x80000000u | static_cast<std::uint32_t>(l.languageDir - l.table));
         },
         Outcome::Missing101},
        {"language directory empty", [](Bytes& b, const Layout& l) { Put16(b, l.languageDir + 14, 0); },
         Outcome::Missing101},
        {"data entry past the table", [](Bytes& b, const Layout& l) { Put32(b, l.languageDir + 20, 0x7FFFFFF8u); },
         Outcome::Missing101},
        {"data address unmapped", [](Bytes& b, const Layout& l) { Put32(b, l.dataEntry, 0xFFFFFFFFu); },
         Outcome::Missing101},
        {"data size huge", [](Bytes& b, const Layout& l) { Put32(b, l.dataEntry + 4, 0xFFFFFFFFu); },
         Outcome::Missing101},
        {"data address plus size wraps",
         [](Bytes& b, const Layout& l) {
             // The sum of these two is the section's address plus 2^32. In 32-bit arithmetic it
             // wraps to the section's start and looks like an end well inside the file.
             Put32(b, l.dataEntry, Get32(b, l.rsrcHeader + 12) + 0x100);
             Put32(b, l.dataEntry + 4, 0xFFFFFF00u);
         },
         Outcome::Missing101},
        {"data one byte past the file",
         [](Bytes& b, const Layout& l) {
             // Turns the data's address into a file offset, so the size can be set to end exactly
             // one byte too far: in a file of 2048 bytes with data at 1536 it becomes 513, and the
             // end 2049.
             const std::uint32_t offset =
                 Get32(b, l.dataEntry) - Get32(b, l.rsrcHeader + 12) + Get32(b, l.rsrcHeader + 20);
             Put32(b, l.dataEntry + 4, static_cast<std::uint32_t>(b.size() - offset + 1));
         },
         Outcome::Missing101},
    };

    const Bytes image = Image();
    // Taken once from the intact image, since its searches could not be relied on in a damaged
    // one.
    const Layout layout(image);
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        Bytes damaged = image;
        d.apply(damaged, layout);
        const fs::path path = OutputDir() / (std::string("damaged-") + GetParam());
        WriteAll(path, damaged);
        const HMODULE module = LoadData(path);
        // Removed before the lookups and before the ASSERT below, so no case leaves its file
        // behind, and the module has to serve its resources with the name already gone.
        fs::remove(path);
        ASSERT_EQ(module == nullptr, d.outcome == Outcome::Refused);
        if (!module)
            continue;
        const std::optional<Bytes> got = Lookup(module, kRcData, 101);
        EXPECT_EQ(got.has_value(), d.outcome == Outcome::Found101);
        if (got) {
            EXPECT_EQ(*got, AllByteValues());
        }
        // Damage may make other resources disappear, which is accepted, but one that is found must
        // have its exact bytes.
        for (const Expected& e : FixtureContents()) {
            const std::optional<Bytes> other = Lookup(module, e.type, e.id);
            if (other) {
                EXPECT_EQ(other, e.data) << e.id;
            }
        }
        // Matters for the loop case: with the type entry leading back to the root, id 10 is
        // matched there a second time, and the walk must still end without a result.
        EXPECT_EQ(Lookup(module, kRcData, kRcData), std::nullopt);
        FreeLibrary(module);
    }
}

// Random overwrites anywhere in the file: every lookup either fails or yields bytes inside the buffer.
TEST_P(ResourceLibrary, RandomDamageStaysInBounds)
{
    const Bytes image = Image();
    // The fixed seed makes a failing round repeatable, and the round number in the message tells
    // which one it was.
    std::mt19937 random(20240611);
    // The last position is size - 4, so that a 32-bit write there ends on the final byte.
    std::uniform_int_distribution<std::size_t> position(0, image.size() - 4);
    std::uniform_int_distribution<int> count(1, 4);
    // Edge values for counts, sizes and offsets. Those with the top bit set act as directory links
    // when they land in a resource entry; 0x80000000 leads to the root.
    const std::uint32_t values[] = {0, 1, 0x10, 0xFF, 0x7FFFFFFF, 0x80000000u, 0x80000010u, 0xFFFFFFFFu};
    for (int round = 0; round < 4000; ++round) {
        Bytes damaged = image;
        for (int i = count(random); i > 0; --i) {
            const std::size_t at = position(random);
            if (random() % 2)
                Put32(damaged, at, values[random() % std::size(values)]);
            else
                damaged[at] = static_cast<std::uint8_t>(random());
        }
        const std::optional<platform::PeFile> pe = platform::PeFile::Parse(damaged);
        if (!pe)
            continue;
        for (const Expected& e : FixtureContents()) {
            const auto got = pe->FindResource(e.type, e.id);
            if (!got)
                continue;
            // Content is not compared, because an overwrite may have hit the resource's own bytes.
            ASSERT_GE(got->data(), damaged.data()) << round;
            ASSERT_LE(got->data() + got->size(), damaged.data() + damaged.size()) << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ModuleResources, ResourceLibrary, testing::Values("resources64.dll", "resources32.dll"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // "resources" is 9 characters long, so the two after it are 64 or 32.
                             // The file name itself cannot serve, as a dot is not allowed in a
                             // test name.
                             return std::string(info.param).substr(9, 2) == "64" ? std::string("Pe32Plus")
                                                                                 : std::string("Pe32");
                         });

TEST(ModuleResources, LibrariesThatCannotBeLoaded)
{
    const fs::path dir = OutputDir();
    const fs::path text = dir / "not-a-library.dll";
    // Starts with the right two letters and is longer than the 64-byte DOS header, so it is
    // neither its length nor its first bytes that get it refused.
    WriteAll(text, Text("MZ but nothing else of a PE file, long enough to hold a DOS header's worth of bytes."));
    // A library over the size limit, as a sparse file that starts like a real one.
    const fs::path huge = dir / "huge.dll";
    WriteAll(huge, ReadAll(Fixture("resources64.dll")));
    // The beginning is still that of a library that loads, which leaves the size of 300 MiB as the
    // reason for refusal.
    fs::resize_file(huge, 300u * 1024 * 1024);

    const std::wstring fixture = Fixture("resources64.dll").wstring();
    EXPECT_EQ(LoadLibraryExW(fixture.c_str(), nullptr, 0), nullptr) << "only data-file loads exist";
    EXPECT_EQ(LoadLibraryExW(nullptr, nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(LoadLibraryExW(L"", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(LoadLibraryExW(L"Animations-that-is-not-there.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(LoadData(dir / "missing.dll"), nullptr);
    EXPECT_EQ(LoadData(DORVELIN_TEST_DATA), nullptr);
    EXPECT_EQ(LoadData(text), nullptr);
    EXPECT_EQ(LoadData(huge), nullptr);
    // A lone surrogate has no valid UTF-8 form, so the name cannot become a file path. The leading
    // slash makes it absolute, which keeps the search beside the executable out of this case.
    const wchar_t badText[] = {L'/', static_cast<wchar_t>(0xD800), L'\0'};
    EXPECT_EQ(LoadLibraryExW(badText, nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);

    // A handle never loaded is not a module.
    int notAModule = 0;
    EXPECT_EQ(FindResourceW(reinterpret_cast<HMODULE>(&notAModule), MAKEINTRESOURCEW(101), RT_RCDATA), nullptr);
    fs::remove(text);
    fs::remove(huge);
}

}
