// Claiming, keeping alive and releasing the lock file beside a shared workbook.
#include "exercise/WorkbookLock.h"

#include "exercise/SharedFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace {

constexpr const char* kMagic = "dorvelin-lock";

std::string HostName()
{
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return "unknown";
    return host;
}

std::string NewToken()
{
    std::random_device device;
    std::ostringstream text;
    text << std::hex << device() << device();
    return text.str();
}

// The holder named in a lock file's content; empty when the content names none.
struct Holder {
    std::string identity;
    std::string token;
};

Holder HolderIn(const std::string& content)
{
    std::istringstream in(content);
    std::string magic;
    Holder holder;
    if (!(in >> magic >> holder.identity >> holder.token) || magic != kMagic)
        return {};
    return holder;
}

std::string ReadAll(int fd)
{
    std::string content;
    char buffer[512];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n <= 0 || content.size() > 4096)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    return content;
}

bool SameInode(int fd, const std::filesystem::path& file)
{
    struct stat opened {
    }, named{};
    return fstat(fd, &opened) == 0 && stat(file.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

}

std::string WorkbookLock::ProcessIdentity()
{
    return std::to_string(getpid()) + "@" + HostName();
}

bool WorkbookLock::OnThisMachine(const std::string& identity)
{
    const std::size_t at = identity.find('@');
    return at != std::string::npos && at > 0 && identity.substr(at + 1) == HostName();
}

bool WorkbookLock::ProcessGone(const std::string& identity)
{
    if (!OnThisMachine(identity))
        return false;
    const std::size_t at = identity.find('@');
    pid_t pid = 0;
    try {
        std::size_t used = 0;
        pid = static_cast<pid_t>(std::stol(identity.substr(0, at), &used));
        if (used != at || pid <= 0)
            return false;
    } catch (const std::exception&) {
        return false;
    }
    if (kill(pid, 0) != 0)
        return errno == ESRCH;
    // A process that has ended but not yet been waited for still has its number; it holds nothing.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

WorkbookLock::WorkbookLock(const std::filesystem::path& file) : WorkbookLock(file, giveUpAfter)
{}

WorkbookLock::WorkbookLock(const std::filesystem::path& file, std::chrono::milliseconds wait)
    : lockFile_(file.string() + ".lock"), token_(NewToken())
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::minstd_rand jitter(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(start.time_since_epoch().count()));
    while (!TryClaim()) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        if (waited >= wait) {
            cause_ = EBUSY;
            const Holder holder = HolderIn(seenContent_);
            error_ = lockFile_.string() + ": another program" +
                     (holder.identity.empty() ? std::string() : " (" + holder.identity + ")") +
                     " holds the workbook; gave up waiting";
            return;
        }
        if (whileWaiting)
            whileWaiting(waited);
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + jitter() % 20));
    }
    if (held_)
        refresher_ = std::thread([this] { Refresh(); });
}

bool WorkbookLock::TryClaim()
{
    const int fd = open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        cause_ = errno;
        error_ = lockFile_.string() + ": can't open the lock file: " + std::strerror(errno);
        return true;
    }
    struct stat own {};
    if (fstat(fd, &own) == 0 && own.st_uid == geteuid()) {
        // Everyone the folder is shared with must be able to open it too.
        const std::filesystem::path folder = lockFile_.has_parent_path() ? lockFile_.parent_path() : ".";
        fchmod(fd, static_cast<mode_t>(SharedFile::ModeFollowingFolder(folder) | (own.st_mode & 07777)));
    }
    struct flock claim {};
    claim.l_type = F_WRLCK;
    claim.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &claim) != 0) {
        if (errno == EAGAIN || errno == EACCES) {
            // A live holder, on this machine or over a share that honours locks.
            seenContent_ = ReadAll(fd);
            seenSince_ = std::chrono::steady_clock::now();
            close(fd);
            return false;
        }
        // A share that takes no locks: the holder's identity in the file is all there is to go by.
    }
    if (!SameInode(fd, lockFile_)) {
        // The holder removed this file while it was being opened; the next one may be free.
        close(fd);
        return false;
    }
    const std::string content = ReadAll(fd);
    const Holder holder = HolderIn(content);
    if (!holder.identity.empty()) {
        const auto now = std::chrono::steady_clock::now();
        if (ProcessGone(holder.identity)) {
            std::fprintf(stderr, "%s: breaking the lock of %s, which is gone\n", lockFile_.c_str(),
                         holder.identity.c_str());
        } else if (content != seenContent_) {
            seenContent_ = content;
            seenSince_ = now;
            close(fd);
            return false;
        } else if (now - seenSince_ < staleAfter) {
            close(fd);
            return false;
        } else {
            std::fprintf(stderr, "%s: breaking the lock of %s, unchanged for %lld ms\n", lockFile_.c_str(),
                         holder.identity.c_str(), static_cast<long long>(staleAfter.count()));
        }
    }
    fd_ = fd;
    const std::string mine = Content();
    if (ftruncate(fd_, 0) != 0 || pwrite(fd_, mine.data(), mine.size(), 0) != static_cast<ssize_t>(mine.size())) {
        cause_ = errno;
        error_ = lockFile_.string() + ": can't write the lock file: " + std::strerror(errno);
        // The claim was this program's to take, so the file it could not fill is its own to remove.
        if (SameInode(fd_, lockFile_))
            unlink(lockFile_.c_str());
        close(fd_);
        fd_ = -1;
        return true;
    }
    held_ = true;
    error_.clear();
    cause_ = 0;
    return true;
}

std::string WorkbookLock::Content() const
{
    return std::string(kMagic) + " " + ProcessIdentity() + " " + token_ + " " + std::to_string(counter_) + "\n";
}

void WorkbookLock::Refresh()
{
    std::unique_lock<std::mutex> guard(mutex_);
    while (!wake_.wait_for(guard, refreshEvery, [this] { return stopping_; })) {
        // A claim another program has taken over is left to it: writing now would hide that.
        if (HolderIn(ReadAll(fd_)).token != token_)
            return;
        ++counter_;
        const std::string mine = Content();
        // Same length or longer each time, so nothing of the last content stays behind.
        if (pwrite(fd_, mine.data(), mine.size(), 0) != static_cast<ssize_t>(mine.size()))
            std::fprintf(stderr, "%s: can't refresh the lock file: %s\n", lockFile_.c_str(), std::strerror(errno));
    }
}

bool WorkbookLock::StillHeld() const
{
    return held_ && SameInode(fd_, lockFile_) && HolderIn(ReadAll(fd_)).token == token_;
}

WorkbookLock::~WorkbookLock()
{
    if (!held_)
        return;
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (refresher_.joinable())
        refresher_.join();
    // Removed while the claim is still held, so that nobody can take a file that is about to go.
    if (StillHeld()) {
        if (unlink(lockFile_.c_str()) != 0)
            std::fprintf(stderr, "%s: can't remove the lock file: %s\n", lockFile_.c_str(), std::strerror(errno));
    } else {
        std::fprintf(stderr, "%s: the lock was taken over by another program; it is left to that one\n",
                     lockFile_.c_str());
    }
    close(fd_);
}
