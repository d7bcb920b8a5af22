// Making and removing a fuzz target's scratch folder.
#include "fuzz/ScratchFolder.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

ScratchFolder::ScratchFolder(const std::string& prefix)
{
    const std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp makes a fresh name, so parallel fuzzing jobs never share their files.
    if (!mkdtemp(name.data()))
        throw std::filesystem::filesystem_error("can't make a scratch folder", pattern,
                                                std::error_code(errno, std::generic_category()));
    path = name.data();
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
