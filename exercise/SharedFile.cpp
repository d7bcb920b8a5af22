// Reading and creating files in a shared folder with the system's calls, each step checked.
#include "exercise/SharedFile.h"

#include "exercise/WorkbookLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A bare file name has an empty parent path, which cannot be opened as a folder, so "." stands for
// it.
fs::path FolderOf(const fs::path& file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The most one write is given. 40000 bytes go out as 16384, 16384 and 7232 if each write takes all
// it is offered, and the test hook runs after each.
constexpr std::size_t kPiece = 16 * 1024;
// Separates the file's name from the writer's identity in a temporary name. WriteTemporary builds
// that name and RemoveLeftovers takes it apart, so the two must keep the same layout.
constexpr std::string_view kTemporaryMark = ".tmp-";
// A temporary file of a writer on another machine is taken as left behind only when it is older than any
// save can take, as that machine's processes cannot be asked.
constexpr auto kForeignLeftoverAge = std::chrono::hours(1);

// A write may take fewer bytes than offered, so each round goes on from what was really written.
// On false, errno holds the reason.
bool WriteAll(int fd, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, std::min(kPiece, bytes.size() - written));
        if (n < 0) {
            // A signal came before anything was written, so the same piece is offered again.
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<std::size_t>(n);
        if (SharedFile::afterPieceForTesting && !SharedFile::afterPieceForTesting(written, bytes.size())) {
            errno = EIO;
            return false;
        }
    }
    return true;
}

// A new temporary file beside `file`, made exclusively, with `bytes` in it and flushed; its path in `temporary`.
bool WriteTemporary(const fs::path& file, std::string_view bytes, unsigned mode, std::string& temporary)
{
    // Each attempt draws a new random part. Only a name already taken is worth another try; other
    // failures to open end the loop at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary = (FolderOf(file) / ("." + file.filename().string() + std::string(kTemporaryMark) +
                                       WorkbookLock::ProcessIdentity() + "-" + SharedFile::RandomPart()))
                        .string();
        // Created for its owner alone, so nobody else can open it before the wanted permissions
        // are set below.
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // The mode is set by fchmod because the umask would cut bits from one given to open. The
        // flush comes before the file gets its final name, so that a crash does not leave that
        // name on content still unwritten.
        const bool ok = fchmod(fd, static_cast<mode_t>(mode)) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
        // Kept at once, since the close and unlink below may overwrite errno.
        const int cause = errno;
        // Some file systems, network ones above all, report a failed write only at close, so this
        // counts as a failed save too.
        if (close(fd) != 0 && ok) {
            const int closing = errno;
            unlink(temporary.c_str());
            errno = closing;
            return false;
        }
        if (!ok) {
            unlink(temporary.c_str());
            errno = cause;
        }
        return ok;
    }
    errno = EEXIST;
    return false;
}

// The new name lives in the folder, not in the file, so the folder is flushed as well. Failure is
// ignored, as the file already has its name by then.
void SyncFolder(const fs::path& file)
{
    if (const int dir = open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

}

std::string SharedFile::RandomPart()
{
    if (randomForTesting)
        return randomForTesting();
    unsigned long long value = 0;
    // Does not wait for the system's random pool to fill early after boot; the standard random
    // device serves instead.
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        static std::random_device device;
        value = (static_cast<unsigned long long>(device()) << 32) ^ device();
    }
    char text[17];
    // Padded with zeros to a fixed width: 255 gives 00000000000000ff. There is no '-' in it, which
    // lets RemoveLeftovers find where the identity ends.
    std::snprintf(text, sizeof text, "%016llx", value);
    return text;
}

SharedFile::Read SharedFile::ReadWhole(const fs::path& file, std::size_t limit)
{
    Read read;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        read.cause = errno;
        // ELOOP is how open reports a symbolic link under O_NOFOLLOW.
        read.refusal = errno == ENOENT ? Refusal::Missing : errno == ELOOP ? Refusal::Link : Refusal::Unreadable;
        return read;
    }
    struct stat s {};
    // The checks ask the open descriptor, not the path, so they hold for the very file that is
    // read even if the name is given to another meanwhile.
    if (fstat(fd, &s) != 0) {
        read.cause = errno;
        read.refusal = Refusal::Unreadable;
    } else if (!S_ISREG(s.st_mode)) {
        read.refusal = Refusal::NotRegular;
    } else if (s.st_nlink > 1) {
        read.refusal = Refusal::SharedInode;
    } else if (static_cast<unsigned long long>(s.st_size) > limit) {
        read.refusal = Refusal::TooLarge;
    }
    if (read.refusal != Refusal::None) {
        close(fd);
        return read;
    }
    // The size seen may be stale on a share: read to the end, but never past the limit.
    read.bytes.reserve(static_cast<std::size_t>(s.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            read.cause = errno;
            read.refusal = Refusal::Unreadable;
            read.bytes.clear();
            break;
        }
        read.bytes.append(buffer, static_cast<std::size_t>(n));
        // Exactly `limit` bytes are accepted. A file that grew is noticed after at most one buffer
        // too many, and its bytes are dropped.
        if (read.bytes.size() > limit) {
            read.refusal = Refusal::TooLarge;
            read.bytes.clear();
            break;
        }
    }
    close(fd);
    return read;
}

void SharedFile::RemoveLeftovers(const fs::path& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    // Names are gathered first and removed after the listing is closed, so the folder is not
    // changed by this loop while it is being read.
    std::vector<std::string> gone;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const std::size_t mark = name.find(kTemporaryMark);
        if (!name.starts_with('.') || mark == std::string::npos)
            continue;
        // The identity runs from the mark to the last '-', so it may hold dashes of its own.
        const std::size_t start = mark + kTemporaryMark.size(), end = name.rfind('-');
        const std::string identity = end != std::string::npos && end > start ? name.substr(start, end - start) : "";
        struct stat s {};
        // lstat looks at the entry itself, so links are passed over, as is a file that has
        // vanished since it was listed.
        if (lstat((folder / name).c_str(), &s) != 0 || !S_ISREG(s.st_mode))
            continue;
        const bool old = std::chrono::system_clock::now() - std::chrono::system_clock::from_time_t(s.st_mtim.tv_sec) >
                         kForeignLeftoverAge;
        // A dead writer of this machine is enough at any age; age alone decides only for a writer
        // elsewhere.
        if (WorkbookLock::ProcessGone(identity) || (!WorkbookLock::OnThisMachine(identity) && old))
            gone.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : gone)
        if (unlink((folder / name).c_str()) == 0)
            std::fprintf(stderr, "%s: removed, left behind by a save that was cut short\n", (folder / name).c_str());
}

bool SharedFile::CreateNew(const fs::path& file, std::string_view bytes, unsigned mode)
{
    std::string temporary;
    if (!WriteTemporary(file, bytes, mode, temporary))
        return false;
    // A second name for the temporary file takes the final name only where none is: a file planted there
    // (a hard link to someone's file) stays as it was.
    bool named = link(temporary.c_str(), file.c_str()) == 0;
    // EEXIST is the final answer, as the name is taken. Other causes may just mean that the folder
    // has no hard links, so renaming is tried.
    int cause = errno;
    if (!named && cause != EEXIST) {
        // Shares without hard links: a rename that refuses to replace, else one checked right before.
        named = renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) == 0;
        cause = errno;
        if (!named && (cause == EINVAL || cause == ENOSYS || cause == ENOTSUP)) {
            struct stat s {};
            // lstat also finds a link whose target is missing, so such a name counts as taken.
            if (lstat(file.c_str(), &s) == 0) {
                cause = EEXIST;
            } else {
                named = rename(temporary.c_str(), file.c_str()) == 0;
                cause = errno;
            }
        }
        // The rename used up the temporary name, so there is nothing to unlink on this path.
        if (named) {
            SyncFolder(file);
            return true;
        }
    }
    // Needed after success too: the file must drop back to one name, because ReadWhole refuses a
    // file with more.
    unlink(temporary.c_str());
    if (!named) {
        errno = cause;
        return false;
    }
    SyncFolder(file);
    return true;
}

bool SharedFile::Replace(const fs::path& file, std::string_view bytes, unsigned mode)
{
    std::string temporary;
    if (!WriteTemporary(file, bytes, mode, temporary))
        return false;
    // The temporary file is in the same folder, so the rename stays on one file system, where it
    // swaps the name in one step.
    if (rename(temporary.c_str(), file.c_str()) != 0) {
        const int cause = errno;
        unlink(temporary.c_str());
        errno = cause;
        return false;
    }
    SyncFolder(file);
    return true;
}

unsigned SharedFile::ModeFollowingFolder(const fs::path& folder)
{
    struct stat s {};
    if (stat(folder.c_str(), &s) != 0)
        return 0600;
    // A folder of mode 0775 gives 0664 and one of 0700 gives 0600. Execute bits are masked out,
    // since on a folder they mean passing through.
    return 0600 | (static_cast<unsigned>(s.st_mode) & 0066);
}

bool SharedFile::IsDropFolder(const fs::path& folder)
{
    // Adding a file takes both write and search permission. An account that may read everything,
    // such as root, gets false here.
    return access(folder.c_str(), W_OK | X_OK) == 0 && access(folder.c_str(), R_OK) != 0;
}

std::wstring SharedFile::Told(Refusal refusal)
{
    switch (refusal) {
    case Refusal::None:
        return L"";
    case Refusal::Missing:
        return L"файла нет";
    case Refusal::Link:
        return L"это ссылка на другой файл, она не открывается";
    case Refusal::NotRegular:
        return L"это не обычный файл (канал, устройство или папка)";
    case Refusal::TooLarge:
        return L"файл слишком большой";
    case Refusal::SharedInode:
        return L"у файла есть другое имя (жёсткая ссылка), он не открывается";
    case Refusal::Unreadable:
        return L"файл не читается";
    }
    // Reached only by a value outside the enumeration.
    return L"";
}
