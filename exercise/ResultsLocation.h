// Where the results workbook lives: a folder given for one run, a folder an administrator configured for
// every machine, or the user's own data folder.
#pragma once

#include <filesystem>
#include <string>

// The folder is chosen in this order:
//   1. the command-line option `--results-folder PATH` (SetCommandLineFolder);
//   2. the line `folder=PATH` in `dorvelin/results.conf` under $XDG_CONFIG_HOME (default ~/.config), else
//      under each folder of $XDG_CONFIG_DIRS (default /etc/xdg), the first file with such a line winning;
//   3. $XDG_DATA_HOME (default ~/.local/share) followed by "/ZELV".
// In the configuration file, blank lines and lines starting with '#' are ignored and blanks around the key
// and the value are dropped; relative folders are not accepted there.
class ResultsLocation {
public:
    // The folder given on the command line for this run; an empty path forgets it.
    static void SetCommandLineFolder(const std::filesystem::path& folder);

    // The chosen folder, not yet created.
    static std::filesystem::path Folder();
    // Whether the chosen folder may be made when it is missing: a folder given for this run or the own one
    // may; one from a configuration file is an administrator's (a share's folder, which is missing while
    // the share is not mounted), and a run made there would lie on the local disk unseen.
    static bool MayMakeFolder();

    // The path of the workbook file named `fileName` in the chosen folder, which is created first (a message
    // on standard error when it can't be; saving then finds it unreachable). Never a path in the current
    // folder: a folder whose name is no UTF-8 gives the path in the own folder.
    static std::wstring WorkbookPath(const std::wstring& fileName);

    // The user's own data folder for results: $XDG_DATA_HOME (default ~/.local/share) followed by "/ZELV";
    // where a run's rows wait when the chosen folder can't take them.
    static std::filesystem::path OwnFolder();
    // The path of the workbook file named `fileName` in OwnFolder(), which is created first; empty when it
    // can't be created or its name is no UTF-8.
    static std::wstring OwnWorkbookPath(const std::wstring& fileName);

private:
    static inline std::filesystem::path commandLineFolder;
};
