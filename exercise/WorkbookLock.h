// An exclusive claim on a file that several programs, on one machine or over a network share, read and
// replace: an operating-system lock on a lock file beside it, with the holder's identity written inside.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// The claim is an open-file-description lock (fcntl) on the lock file, which the kernel, or a network share
// that honours locks, gives back the moment its holder ends, however it ends; a holder that is only paused
// keeps it. For shares that take the lock without honouring it, the file also names its holder (host,
// process, a random token) and a counter that a thread of the holder advances every `refreshEvery`: a
// holder on this machine whose process is gone is broken at once, one on another machine once its counter
// has stood still for `staleAfter`. A holder whose claim was broken that way finds out before it replaces
// the file (StillHeld) and reports failure instead of success. The lock file is removed only by its holder,
// only while it is still its own.
class WorkbookLock {
public:
    // Waits for the claim on `file` for at most `giveUpAfter`.
    explicit WorkbookLock(const std::filesystem::path& file);
    WorkbookLock(const std::filesystem::path& file, std::chrono::milliseconds giveUpAfter);
    ~WorkbookLock();

    WorkbookLock(const WorkbookLock&) = delete;
    WorkbookLock& operator=(const WorkbookLock&) = delete;

    bool Held() const { return held_; }
    // Whether the claim is still this object's: held, and the lock file is still the one claimed and still
    // names this holder. Checked right before the file is replaced.
    bool StillHeld() const;
    // Why the claim was not made, when it was not.
    const std::string& Error() const { return error_; }
    // The same as an errno value: EBUSY when another program held the claim for too long.
    int Cause() const { return cause_; }
    const std::filesystem::path& LockFile() const { return lockFile_; }

    // This program's identity as written into lock files and temporary file names: "pid@host".
    static std::string ProcessIdentity();
    // Whether the program named by a ProcessIdentity() text is known to be gone: it ran on this machine and
    // no process has its number any more.
    static bool ProcessGone(const std::string& identity);
    // Whether a ProcessIdentity() text names a process of this machine.
    static bool OnThisMachine(const std::string& identity);

    // How long the claim is waited for by default before giving up.
    static inline std::chrono::milliseconds giveUpAfter = std::chrono::seconds(20);
    // How often a holder advances the counter in its lock file.
    static inline std::chrono::milliseconds refreshEvery = std::chrono::seconds(1);
    // How long another machine's holder's counter may stand still before its claim is taken as left behind.
    static inline std::chrono::milliseconds staleAfter = std::chrono::seconds(5);
    // Called again and again while the claim is waited for, so that the program can keep its screen alive
    // and show that it is saving; the argument is the time waited so far.
    static inline std::function<void(std::chrono::milliseconds waited)> whileWaiting;

private:
    // One try: true when the claim was made or when waiting makes no sense (error_ set).
    bool TryClaim();
    void Refresh();
    std::string Content() const;

    std::filesystem::path lockFile_;
    int fd_ = -1;
    bool held_ = false;
    std::string error_;
    int cause_ = 0;
    std::string token_;
    unsigned long counter_ = 0;
    // What another holder last wrote, and since when it has stood so, to tell a live one from a dead one.
    std::string seenContent_;
    std::chrono::steady_clock::time_point seenSince_{};

    std::thread refresher_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};
