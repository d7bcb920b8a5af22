// An exclusive claim on a file that several programs, on one machine or over a network share, read and
// replace: a lock file beside it that only one of them can create.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

// The lock file is created with O_CREAT|O_EXCL, which also holds on network shares where advisory locks
// are unreliable, and removed when the claim ends. A lock file that stays exactly as it is while this
// program waits for `staleAfter` is taken as left behind by a program that ended without removing it, and
// removed; judging by the waiting time rather than the file's time stamp keeps machines whose clocks differ
// out of it. Two programs breaking the same stale lock at the same moment could both go ahead; the window
// is a few microseconds once in a long while, and the lock files are not meant to outlast a crash often.
class WorkbookLock {
public:
    // Waits for the claim on `file` for at most `giveUpAfter`.
    explicit WorkbookLock(const std::filesystem::path& file,
                          std::chrono::milliseconds giveUpAfter = std::chrono::seconds(60));
    ~WorkbookLock();

    WorkbookLock(const WorkbookLock&) = delete;
    WorkbookLock& operator=(const WorkbookLock&) = delete;

    bool Held() const { return held_; }
    // Why the claim was not made, when it was not.
    const std::string& Error() const { return error_; }
    const std::filesystem::path& LockFile() const { return lockFile_; }

    // How long an unchanged lock file is waited for before it is taken as stale.
    static inline std::chrono::milliseconds staleAfter = std::chrono::seconds(20);

private:
    std::filesystem::path lockFile_;
    bool held_ = false;
    std::string error_;
};
