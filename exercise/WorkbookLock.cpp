// Claiming and releasing the lock file beside a shared workbook.
#include "exercise/WorkbookLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>

namespace {

// What tells one lock file from the next: a program that removes its lock and makes a new one changes it.
struct LockIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    bool operator==(const LockIdentity& o) const
    {
        return device == o.device && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
            modified.tv_nsec == o.modified.tv_nsec;
    }
};

bool Identify(const std::filesystem::path& file, LockIdentity& identity)
{
    struct stat s {};
    if (stat(file.c_str(), &s) != 0)
        return false;
    identity = LockIdentity{s.st_dev, s.st_ino, s.st_mtim};
    return true;
}

}

WorkbookLock::WorkbookLock(const std::filesystem::path& file, std::chrono::milliseconds giveUpAfter)
    : lockFile_(file.string() + ".lock")
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::minstd_rand jitter(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(start.time_since_epoch().count()));
    LockIdentity seen{};
    bool seenAny = false;
    Clock::time_point seenSince = start;
    for (;;) {
        const int fd = open(lockFile_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Who holds it, for a person looking at a lock that stays.
            char host[256] = {};
            gethostname(host, sizeof host - 1);
            const std::string owner = std::string(host) + " " + std::to_string(getpid()) + "\n";
            if (write(fd, owner.data(), owner.size()) < 0) {
                // The claim stands without the note; the note is only for people.
            }
            close(fd);
            held_ = true;
            return;
        }
        if (errno != EEXIST) {
            error_ = lockFile_.string() + ": can't create the lock file: " + std::strerror(errno);
            return;
        }
        const Clock::time_point now = Clock::now();
        LockIdentity current{};
        if (Identify(lockFile_, current)) {
            if (!seenAny || !(current == seen)) {
                seen = current;
                seenAny = true;
                seenSince = now;
            } else if (now - seenSince >= staleAfter) {
                std::fprintf(stderr, "%s: removing a lock file left unchanged for %lld ms\n", lockFile_.c_str(),
                             static_cast<long long>(staleAfter.count()));
                unlink(lockFile_.c_str());
                seenAny = false;
                continue;
            }
        }
        if (now - start >= giveUpAfter) {
            error_ = lockFile_.string() + ": another program holds the workbook; gave up waiting";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + jitter() % 20));
    }
}

WorkbookLock::~WorkbookLock()
{
    if (held_ && unlink(lockFile_.c_str()) != 0)
        std::fprintf(stderr, "%s: can't remove the lock file: %s\n", lockFile_.c_str(), std::strerror(errno));
}
