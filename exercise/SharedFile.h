// Files in a folder other accounts can write to, handled as outside input: nothing followed, nothing but
// regular files read and none larger than asked, nothing waited for, and new files never put over old ones.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class SharedFile {
public:
    // Why a file was not taken.
    enum class Refusal { None, Missing, Link, NotRegular, TooLarge, SharedInode, Unreadable };

    struct Read {
        Refusal refusal = Refusal::None;
        // errno of the failure, when it has one.
        int cause = 0;
        std::string bytes;
    };

    // Reads `file` whole: a symbolic link is not followed, a FIFO, device or folder is refused without
    // waiting for it, a file larger than `limit` bytes is refused unread, and so is a file with more than one
    // name (a hard link planted to another file); nothing else is opened.
    static Read ReadWhole(const std::filesystem::path& file, std::size_t limit);

    // Creates `file` with `bytes` as a new file: written under a temporary name in the same folder,
    // flushed, then given its name only where nothing has it yet (an existing file is never replaced).
    // False with errno set on failure (EEXIST when the name is taken); nothing is left behind then.
    static bool CreateNew(const std::filesystem::path& file, std::string_view bytes, unsigned mode);

    // Replaces `file` with `bytes` whole: written under a temporary name in the same folder, flushed and
    // renamed over it, so that every reader sees the old bytes or the new. Whatever was at the name (a
    // link, a FIFO) is replaced, never written through. False with errno set on failure.
    static bool Replace(const std::filesystem::path& file, std::string_view bytes, unsigned mode);

    // Removes the temporary files in `folder` whose writers are gone (killed in the middle of a save): a
    // process of this machine that is no more, or one of another machine an hour after its last write.
    static void RemoveLeftovers(const std::filesystem::path& folder);

    // The permission bits of a new file in `folder`: read and write for its owner, and for the folder's
    // group and others what the folder grants them of reading and writing, whatever the umask.
    static unsigned ModeFollowingFolder(const std::filesystem::path& folder);

    // Whether this account may add files to `folder` without listing it (set up so that pupils drop their
    // runs in but cannot see anyone's).
    static bool IsDropFolder(const std::filesystem::path& folder);

    // The reason as a teacher would read it, in Russian.
    static std::wstring Told(Refusal refusal);

    // Seam for tests: the random part of the next temporary and run names, when set.
    static inline std::string (*randomForTesting)() = nullptr;
    // Seam for tests: called after each piece written with the bytes written so far and the total; false
    // makes the write fail there, as a full disk would.
    static inline std::function<bool(std::size_t written, std::size_t total)> afterPieceForTesting;
    // A random text of 16 hexadecimal digits.
    static std::string RandomPart();
};
