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
    // `file`. The file keeps its permission bits; a new one gets 0666 less the umask, so that a shared
    // results folder stays writable for everyone it was writable for. On failure `file` is as it was, the
    // temporary file is removed and `error` says why.
    static bool Replace(const std::filesystem::path& file, std::string_view bytes, std::string& error);

    // Seam for tests: called after each piece written with the bytes written so far and the total; false
    // makes the write fail there, as a full disk would.
    static inline std::function<bool(std::size_t written, std::size_t total)> afterPieceForTesting;
};
