// Replacing a file's whole content so that every reader sees either the old bytes or the new ones.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class AtomicFile {
public:
    // Writes `bytes` to a new temporary file in the same folder, flushes it to the disk and renames it over
    // `file`, provided `mayReplace` (when given) still agrees right before the rename. The temporary file's
    // name carries the writer's identity and the writer holds a lock on it, so that a later save can tell
    // the left-overs of a killed writer from a file being written (RemoveLeftovers). The file gets the
    // permission bits it had plus those the folder gives its group and others (ModeFollowingFolder). On
    // failure `file` is as it was, the temporary file is removed and `error` says why.
    static bool Replace(const std::filesystem::path& file, std::string_view bytes, std::string& error,
                        const std::function<bool()>& mayReplace = {});

    // Removes the temporary files beside `file` whose writers are gone (killed in the middle of a save);
    // those of a writer that may still be at work stay. Call under the file's lock.
    static void RemoveLeftovers(const std::filesystem::path& file);

    // The permission bits of a new file in `folder`: read and write for its owner, and for the folder's
    // group and others what the folder grants them of reading and writing, whatever the umask, so that one
    // pupil's private umask does not shut the others out of a shared folder.
    static unsigned ModeFollowingFolder(const std::filesystem::path& folder);

    // Seam for tests: called after each piece written with the bytes written so far and the total; false
    // makes the write fail there, as a full disk would.
    static inline std::function<bool(std::size_t written, std::size_t total)> afterPieceForTesting;
};
