// Writing a temporary file beside the target and renaming it into place.
#include "exercise/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kPiece = 16 * 1024;

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}

bool AtomicFile::Replace(const std::filesystem::path& file, std::string_view bytes, std::string& error)
{
    std::string pattern = file.string() + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        error = Reason(file.string() + ": can't create a temporary file beside it");
        return false;
    }
    const std::string temporary(name.data());
    auto fail = [&](const std::string& message) {
        error = message;
        close(fd);
        unlink(temporary.c_str());
        return false;
    };

    struct stat old {};
    const mode_t mode = stat(file.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
    if (fchmod(fd, mode) != 0)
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
        written += static_cast<std::size_t>(n);
        if (afterPieceForTesting && !afterPieceForTesting(written, bytes.size())) {
            errno = EIO;
            return fail(Reason(temporary + ": can't write"));
        }
    }
    if (fsync(fd) != 0)
        return fail(Reason(temporary + ": can't flush to the disk"));
    if (close(fd) != 0) {
        error = Reason(temporary + ": can't close");
        unlink(temporary.c_str());
        return false;
    }
    if (rename(temporary.c_str(), file.c_str()) != 0) {
        error = Reason(file.string() + ": can't replace the file");
        unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder; a failure here loses nothing that is not already
    // in the file system's hands.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}
