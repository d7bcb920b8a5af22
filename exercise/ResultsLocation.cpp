// The results folder looked up from the command line, the configuration files and the data folder.
#include "exercise/ResultsLocation.h"

#include "platform/TextEncoding.h"
#include "platform/log/SystemLog.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Chooses the folder for the results workbook and turns it into a wide path. Folder() tries the
// command-line folder, then the configuration files in order, then OwnFolder(); the other lookups
// build on that choice. Apart from the one static command-line folder nothing is cached, so each
// call reads the environment and the files again, and a changed setting takes effect at the next
// lookup. The two path functions also create their folder and report failures on standard error
// instead of throwing them.
constexpr const char* kConfigFile = "dorvelin/results.conf";

// An environment variable's value, or nothing when it is unset or empty (which the base-directory
// convention treats alike).
std::optional<std::string> Environment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string(value);
}

fs::path Home()
{
    if (const auto home = Environment("HOME"))
        return *home;
    // Reached only when HOME is unset or empty; the user database then supplies the folder.
    if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr)
        return user->pw_dir;
    return {};
}

// A folder named by the environment, or `fallback` under the home folder; the convention ignores relative
// folders in these variables.
fs::path BaseFolder(const char* variable, const char* fallback)
{
    // With HOME=/home/u, a variable holding "conf" is relative and so is passed over: the result
    // is /home/u followed by `fallback`.
    if (const auto value = Environment(variable); value && fs::path(*value).is_absolute())
        return *value;
    return Home() / fallback;
}

std::vector<fs::path> SystemConfigFolders()
{
    std::vector<fs::path> folders;
    const std::string list = Environment("XDG_CONFIG_DIRS").value_or("/etc/xdg");
    std::size_t start = 0;
    while (start <= list.size()) {
        // The last entry has no colon after it, so npos is cut down to the list's length. For
        // "/a:/b" the first pass takes 0 to 2, the second 3 to 5, and start becomes 6, which ends
        // the loop.
        const std::size_t end = std::min(list.find(':', start), list.size());
        const fs::path folder = list.substr(start, end - start);
        // Also drops the empty entries that a doubled or trailing colon leaves.
        if (folder.is_absolute())
            folders.push_back(folder);
        start = end + 1;
    }
    return folders;
}

std::string_view Trimmed(std::string_view text)
{
    // The carriage return counts as a blank so that a file with Windows line ends gives a folder
    // name without a stray "\r".
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The `folder=` setting of one configuration file, or nothing when the file is absent or has none; lines it
// does not understand are reported so that a typing error is not silently ignored.
std::optional<fs::path> ConfiguredFolder(const fs::path& file)
{
    std::error_code error;
    // The error_code overload keeps a failed lookup from throwing; such a file counts as absent.
    if (!fs::exists(file, error))
        return std::nullopt;
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "%s: can't read the results settings\n", file.c_str());
        return std::nullopt;
    }
    std::optional<fs::path> folder;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string_view text = Trimmed(line);
        if (text.empty() || text.front() == '#')
            continue;
        const auto equals = text.find('=');
        // Only the first '=' divides the line, so a folder name may contain others. Without one,
        // `key` is the whole line and the check below rejects it.
        const std::string_view key = Trimmed(text.substr(0, equals));
        const std::string_view value = equals == std::string_view::npos ? "" : Trimmed(text.substr(equals + 1));
        if (key != "folder" || equals == std::string_view::npos) {
            // An empty value is no absolute path either, so "folder=" lands in the next branch and
            // leaves an earlier setting in force.
            std::fprintf(stderr, "%s:%d: ignored; the only setting is folder=/absolute/path\n", file.c_str(), number);
        } else if (!fs::path(value).is_absolute()) {
            std::fprintf(stderr, "%s:%d: ignored; the results folder must be an absolute path\n", file.c_str(), number);
        } else {
            // Reading goes on, so the last valid line of a file wins.
            folder = fs::path(value);
        }
    }
    return folder;
}

// Bytes of a file name as wide text, or nothing when they are no UTF-8.
std::optional<std::wstring> WideFromUtf8(const std::string& bytes)
{
    std::wstring wide;
    for (const char32_t c : platform::DecodeUtf8(bytes))
        wide.push_back(static_cast<wchar_t>(c));
    // Encoding the decoded text again must give the same bytes; otherwise the wide path would name
    // a different folder from the one on disk.
    if (platform::WideToUtf8Strict(wide) != bytes)
        return std::nullopt;
    return wide;
}

}

void ResultsLocation::SetCommandLineFolder(const fs::path& folder)
{
    commandLineFolder = folder;
}

fs::path ResultsLocation::Folder()
{
    if (!commandLineFolder.empty())
        return commandLineFolder;
    // The user's folder comes first, so its setting overrides the system-wide ones.
    std::vector<fs::path> configFolders{BaseFolder("XDG_CONFIG_HOME", ".config")};
    for (const fs::path& folder : SystemConfigFolders())
        configFolders.push_back(folder);
    for (const fs::path& folder : configFolders)
        if (auto configured = ConfiguredFolder(folder / kConfigFile))
            return *configured;
    return OwnFolder();
}

bool ResultsLocation::MayMakeFolder()
{
    if (!commandLineFolder.empty())
        return true;
    // Compares paths, so a configuration file that names the own folder itself also gives true.
    return Folder() == OwnFolder();
}

fs::path ResultsLocation::OwnFolder()
{
    return BaseFolder("XDG_DATA_HOME", ".local/share") / "ZELV";
}

std::wstring ResultsLocation::OwnWorkbookPath(const std::wstring& fileName)
{
    const fs::path folder = OwnFolder();
    std::error_code error;
    fs::create_directories(folder, error);
    const auto wideFolder = WideFromUtf8(folder.native());
    // The empty path returned here tells the caller that there is no place in the own folder.
    if (error || !fs::is_directory(folder) || !wideFolder || wideFolder->empty()) {
        std::fprintf(stderr, "%s: the own results folder can't be used\n", folder.c_str());
        return {};
    }
    return *wideFolder + (wideFolder->back() == L'/' ? L"" : L"/") + fileName;
}

std::wstring ResultsLocation::WorkbookPath(const std::wstring& fileName)
{
    const fs::path folder = Folder();
    std::error_code error;
    fs::create_directories(folder, error);
    // A failure is only reported; the path is still built and returned.
    if (error || !fs::is_directory(folder)) {
        const std::string why = error ? error.message() : "not a folder";
        std::fprintf(stderr, "%s: can't create the results folder (%s)\n", folder.c_str(), why.c_str());
        platform::LogEvent(platform::SystemLog::Severity::Error, L"Папка результатов не создана",
                           folder.string() + ": " + why);
    }
    const auto wideFolder = WideFromUtf8(folder.native());
    if (!wideFolder) {
        std::fprintf(stderr, "%s: the results folder's name is no UTF-8; the workbook goes to the own folder\n",
                     folder.c_str());
        return OwnWorkbookPath(fileName);
    }
    std::wstring path = *wideFolder;
    if (path.back() != L'/')
        path += L'/';
    return path + fileName;
}
