// Writing a temporary file beside the target and renaming it into place.
#include "exercise/AtomicFile.h"

#include "exercise/WorkbookLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The most bytes handed to one write call in Replace; the test seam runs between such pieces, so
// 40000 bytes normally go out as 16384, 16384 and 7232.
constexpr std::size_t kPiece = 16 * 1024;
// Replace puts this between the target's name and the writer's identity, and RemoveLeftovers finds
// left-over files by it, so both have to use the same mark.
constexpr std::string_view kTemporaryMark = ".tmp-";
// A temporary file of a writer on another machine is taken as left behind only when it is older than any
// save can take, as that machine's processes cannot be asked.
constexpr auto kForeignLeftoverAge = std::chrono::hours(1);

// The cause comes from errno, so this has to run before another call overwrites it.
std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// A bare file name has an empty parent path, which can't be opened as a folder.
fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

bool LockWhole(int fd)
{
    // The zeroed start and length make the lock cover the file to its end, however far it grows.
    struct flock claim {};
    claim.l_type = F_WRLCK;
    claim.l_whence = SEEK_SET;
    // The lock belongs to this opening of the file, not to the process, and the call fails at once
    // instead of waiting.
    return fcntl(fd, F_OFD_SETLK, &claim) == 0;
}

// Whether the writer of the temporary file `name` (a name of the form file.tmp-pid@host-XXXXXX) is gone.
bool WriterGone(const fs::path& temporary, const std::string& name, std::size_t identityStart)
{
    // A write lock needs a descriptor open for writing. A file that can't be opened counts as
    // still in use and stays.
    const int fd = open(temporary.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A writer at work holds its temporary file locked.
    const bool unlocked = LockWhole(fd) || (errno != EAGAIN && errno != EACCES);
    struct stat s {};
    const bool known = fstat(fd, &s) == 0;
    // Closing also gives up the lock that the test above may have taken.
    close(fd);
    if (!unlocked || !known)
        return false;
    // The last dash is sought because a host name may hold dashes too: in "a.xml.tmp-12@pc-Ab3dE9"
    // the identity starts at 10, the dash is at 15, and "12@pc" remains.
    const std::size_t end = name.rfind('-');
    const std::string identity =
        end != std::string::npos && end > identityStart ? name.substr(identityStart, end - identityStart) : "";
    if (WorkbookLock::ProcessGone(identity))
        return true;
    // The process of this machine was asked just above and not found gone, so its file stays
    // whatever its age.
    if (WorkbookLock::OnThisMachine(identity))
        return false;
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(s.st_mtim.tv_sec)));
    return std::chrono::system_clock::now() - modified > kForeignLeftoverAge;
}

}

unsigned AtomicFile::ModeFollowingFolder(const fs::path& folder)
{
    struct stat s {};
    if (stat(folder.c_str(), &s) != 0)
        return 0600;
    // A folder of mode 0775 gives 0664 and one of 0750 gives 0640; execute bits are not passed on.
    return 0600 | (static_cast<unsigned>(s.st_mode) & 0066);
}

void AtomicFile::RemoveLeftovers(const fs::path& file)
{
    const std::string prefix = file.filename().string() + std::string(kTemporaryMark);
    std::error_code error;
    // With the error code a folder that can't be listed ends the loop instead of throwing out of a
    // save.
    for (fs::directory_iterator entry(FolderOf(file), error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!name.starts_with(prefix) || !WriterGone(entry->path(), name, prefix.size()))
            continue;
        if (unlink(entry->path().c_str()) == 0)
            std::fprintf(stderr, "%s: removed, left behind by a save that was cut short\n", entry->path().c_str());
    }
}

bool AtomicFile::Replace(const fs::path& file, std::string_view bytes, std::string& error,
                         const std::function<bool()>& mayReplace)
{
    std::string pattern = file.string() + std::string(kTemporaryMark) + WorkbookLock::ProcessIdentity() + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Close-on-exec keeps a started child process from inheriting the descriptor and, with it, the
    // lock.
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = Reason(file.string() + ": can't create a temporary file beside it");
        return false;
    }
    const std::string temporary(name.data());
    // errno keeps the cause for the caller.
    auto fail = [&](const std::string& message) {
        // unlink and close may change errno, so the cause is put aside first and restored last.
        const int cause = errno;
        error = message;
        unlink(temporary.c_str());
        close(fd);
        errno = cause;
        return false;
    };
    // The result is ignored on purpose of the flow below: where locks don't work the save goes on,
    // and WriterGone then judges by the writer's identity.
    LockWhole(fd);

    struct stat old {};
    const unsigned folderMode = ModeFollowingFolder(FolderOf(file));
    // Bits are only added to those the file had: 0640 in a folder of mode 0775 becomes 0664.
    const unsigned mode = stat(file.c_str(), &old) == 0 ? ((old.st_mode & 07777) | folderMode) : folderMode;
    if (fchmod(fd, static_cast<mode_t>(mode)) != 0)
        return fail(Reason(temporary + ": can't set the permissions"));

    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t piece = std::min(kPiece, bytes.size() - written);
        const ssize_t n = write(fd, bytes.data() + written, piece);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(Reason(temporary + ": can't write"));
        }
        // A write may take less than the piece; the next turn goes on from the bytes really taken.
        written += static_cast<std::size_t>(n);
        if (afterPieceForTesting && !afterPieceForTesting(written, bytes.size())) {
            errno = EIO;
            return fail(Reason(temporary + ": can't write"));
        }
    }
    // The bytes must be on the disk before the rename, or a power cut could leave the file's name
    // on unfinished content.
    if (fsync(fd) != 0)
        return fail(Reason(temporary + ": can't flush to the disk"));
    if (mayReplace && !mayReplace()) {
        errno = ENOLCK;
        return fail(file.string() + ": the lock was taken over by another program while saving");
    }
    if (rename(temporary.c_str(), file.c_str()) != 0)
        return fail(Reason(file.string() + ": can't replace the file"));
    close(fd);
    // The rename itself reaches the disk with the folder; a failure here loses nothing that is not already
    // in the file system's hands.
    if (const int dir = open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}
