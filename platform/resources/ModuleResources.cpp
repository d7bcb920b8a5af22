// Module resources over the built-in file table and over PE resource libraries read whole into memory.
// Handles stay valid until FreeLibrary (program resources: for ever); one lock guards all the tables so
// that resources may be opened from any thread.
#include "platform/resources/ModuleResources.h"

#include "platform/TextEncoding.h"

#include "platform/resources/EmbeddedResources.h"
#include "platform/resources/PeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Hands out numbered resources through handles that are plain pointers to records kept here. A
// library is read whole, parsed and entered in the module set; FindResourceW checks a handle
// against that set, looks the resource up and keeps a record of it, and LoadResource and
// LockResource then lead from that record to the bytes. The null module stands for the program and
// draws on the embedded files instead. Freeing a library destroys its bytes, parsed headers and
// records together.
struct PlatformResourceMemory {
    const std::uint8_t* data = nullptr;
    DWORD size = 0;
};

struct PlatformResource {
    // Null for the program's own records, so comparing it with the null module handle succeeds for
    // them.
    HMODULE owner = nullptr;
    PlatformResourceMemory memory;
};

struct PlatformModule {
    std::string path;
    // Both pe and the records in found point into this buffer, so it must not change once it has
    // been parsed.
    std::vector<std::uint8_t> bytes;
    std::optional<platform::PeFile> pe;
    // Resources handed out so far, by (type, number); map nodes keep their address.
    std::map<std::pair<WORD, WORD>, PlatformResource> found;
};

namespace {

// Resource libraries are small; anything larger is not one and is not read.
constexpr std::uint64_t kMaxLibraryBytes = 256ull * 1024 * 1024;

struct Tables {
    std::mutex lock;
    std::set<PlatformModule*> modules;
    // The number alone is key enough, because FindProgramResource turns away types other than
    // RT_RCDATA.
    std::map<WORD, PlatformResource> program;
};

Tables& TheTables()
{
    static Tables tables;
    return tables;
}

void Trace(const char* function, const std::string& path, const std::string& problem)
{
    std::fprintf(stderr, "%s: %s: %s\n", function, path.c_str(), problem.c_str());
}

// Paths are wide strings of code points; the file system wants UTF-8.
std::optional<std::string> ToUtf8(const wchar_t* text)
{
    return platform::WideToUtf8Strict(text);
}

std::mutex g_libraryDirectoryMutex;
std::string g_libraryDirectory;

std::optional<std::string> ExecutableDirectory()
{
    {
        std::lock_guard lock(g_libraryDirectoryMutex);
        // A set directory wins and gets a closing slash if it lacks one, as callers append the
        // file name directly.
        if (!g_libraryDirectory.empty())
            return g_libraryDirectory.back() == '/' ? g_libraryDirectory : g_libraryDirectory + '/';
    }
    std::string buffer(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink neither terminates the text nor reports truncation, so a result that fills the
    // buffer may be cut short and is refused.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size())
        return std::nullopt;
    buffer.resize(static_cast<std::size_t>(length));
    const std::size_t slash = buffer.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    // The slash is kept: "/opt/app/run" gives "/opt/app/".
    return buffer.substr(0, slash + 1);
}

// The whole file, or null: silently when it does not exist, with a trace when it cannot be used.
std::optional<std::vector<std::uint8_t>> ReadLibrary(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing optional library is normal and stays silent; other errors, such as denied
        // access, are traced.
        if (errno != ENOENT && errno != ENOTDIR)
            Trace("LoadLibraryExW", path, std::strerror(errno));
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> result;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        Trace("LoadLibraryExW", path, std::strerror(errno));
    } else if (!S_ISREG(info.st_mode)) {
        Trace("LoadLibraryExW", path, "not a regular file");
    } else if (static_cast<std::uint64_t>(info.st_size) > kMaxLibraryBytes) {
        Trace("LoadLibraryExW", path, "larger than 256 MB");
    } else {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        // One read may return fewer bytes than asked for, so reading goes on until the size from
        // fstat is reached. An interrupted call is repeated; an error or an early end of file
        // leaves done short, and the result stays null.
        while (done < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        if (done == bytes.size())
            result = std::move(bytes);
        else
            Trace("LoadLibraryExW", path, "could not be read whole");
    }
    close(fd);
    return result;
}

HRSRC FindProgramResource(Tables& tables, WORD type, WORD id)
{
    if (type != RT_RCDATA.value)
        return nullptr;
    // Embedded files are named by their number in decimal, so id 101 looks up "101".
    const std::span<const std::uint8_t> data = platform::FindEmbeddedResource(std::to_wstring(id));
    if (data.empty())
        return nullptr;
    // A repeated lookup reuses the same record, so the handle stays equal while its data pointer
    // and size are refreshed.
    PlatformResource& record = tables.program[id];
    record.memory = {data.data(), static_cast<DWORD>(data.size())};
    return &record;
}

HRSRC FindLibraryResource(PlatformModule& module, WORD type, WORD id)
{
    const auto key = std::make_pair(type, id);
    if (const auto it = module.found.find(key); it != module.found.end())
        return &it->second;
    std::string problem;
    // An empty problem after a failed lookup means the resource is simply absent; only a damaged
    // table fills it and is traced.
    const std::optional<std::span<const std::uint8_t>> data = module.pe->FindResource(type, id, &problem);
    if (!data) {
        if (!problem.empty())
            Trace("FindResourceW", module.path, problem);
        return nullptr;
    }
    PlatformResource& record = module.found[key];
    record.owner = &module;
    record.memory = {data->data(), static_cast<DWORD>(data->size())};
    return &record;
}

}

HMODULE LoadLibraryExW(const wchar_t* path, void* /*reserved*/, DWORD flags)
{
    if (!path || !*path || !(flags & LOAD_LIBRARY_AS_DATAFILE))
        return nullptr;
    std::optional<std::string> file = ToUtf8(path);
    if (!file)
        return nullptr;
    if ((*file)[0] != '/') {
        const std::optional<std::string> directory = ExecutableDirectory();
        if (!directory)
            return nullptr;
        file = *directory + *file;
    }

    auto module = std::make_unique<PlatformModule>();
    module->path = *file;
    std::optional<std::vector<std::uint8_t>> bytes = ReadLibrary(module->path);
    if (!bytes)
        return nullptr;
    module->bytes = std::move(*bytes);
    std::string problem;
    // Parse keeps a view of the bytes, so they have to be in their final place inside the module
    // before it runs.
    module->pe = platform::PeFile::Parse(module->bytes, &problem);
    if (!module->pe) {
        Trace("LoadLibraryExW", module->path, problem);
        return nullptr;
    }

    Tables& tables = TheTables();
    const std::lock_guard guard(tables.lock);
    tables.modules.insert(module.get());
    // The set holds plain pointers, so ownership now rests with the handle until FreeLibrary takes
    // it back. Inserting before the release lets the unique_ptr clean up if the insertion throws.
    return module.release();
}

BOOL FreeLibrary(HMODULE module)
{
    Tables& tables = TheTables();
    // Declared outside the locked block so that the module's memory is released after the lock has
    // been given up.
    std::unique_ptr<PlatformModule> owned;
    {
        const std::lock_guard guard(tables.lock);
        // The handle is only compared as a pointer here, so one that is not in the set is never
        // followed.
        if (!module || !tables.modules.erase(module))
            return FALSE;
        owned.reset(module);
    }
    return TRUE;
}

HRSRC FindResourceW(HMODULE module, platform::ResourceId name, platform::ResourceId type)
{
    Tables& tables = TheTables();
    const std::lock_guard guard(tables.lock);
    if (!module)
        return FindProgramResource(tables, type.value, name.value);
    // Checked before the module is touched; FindLibraryResource dereferences it without a further
    // test.
    if (!tables.modules.count(module))
        return nullptr;
    return FindLibraryResource(*module, type.value, name.value);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource)
{
    if (!resource || resource->owner != module)
        return nullptr;
    return &resource->memory;
}

const void* LockResource(HGLOBAL data)
{
    return data ? data->data : nullptr;
}

DWORD SizeofResource(HMODULE module, HRSRC resource)
{
    if (!resource || resource->owner != module)
        return 0;
    return resource->memory.size;
}

void platform::SetLibraryDirectory(const std::string& directory)
{
    std::lock_guard lock(g_libraryDirectoryMutex);
    g_libraryDirectory = directory;
}
