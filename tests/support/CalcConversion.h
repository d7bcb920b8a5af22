// Having LibreOffice read a saved workbook: the spreadsheet program found on the search path, converting a
// file in a folder with a private profile, and reading the CSV it writes back as cells.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace calc {

// The program on the search path, or an empty path.
inline std::filesystem::path OnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0)
            return std::filesystem::path(folder) / program;
    return {};
}

inline std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Converts `file` (a name in `folder`) with LibreOffice to `filter` into `out`, with a profile inside the
// folder so that no user's settings take part. An empty string when it worked, else the command and its
// output.
inline std::string Convert(const std::filesystem::path& soffice, const std::filesystem::path& folder,
                           const std::string& file, const std::string& filter, const std::filesystem::path& out)
{
    const std::filesystem::path log = folder / "soffice.log";
    const std::string command = "cd " + Quoted(folder.string()) + " && HOME=" + Quoted(folder.string()) +
                                " timeout 240 " + Quoted(soffice.string()) + " -env:UserInstallation=file://" +
                                (folder / "lo-profile").string() + " --headless --convert-to " + Quoted(filter) +
                                " --outdir " + Quoted(out.string()) + " " + Quoted(file) + " > " +
                                Quoted(log.string()) + " 2>&1";
    if (std::system(command.c_str()) == 0)
        return "";
    std::ifstream in(log, std::ios::binary);
    return command + "\n" + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// CSV lines as cells, as the CSV filter options comma, double quotes and UTF-8 write them.
inline std::vector<std::vector<std::string>> Cells(const std::string& csv)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '"' && i + 1 < csv.size() && csv[i + 1] == '"')
                cell += csv[++i];
            else if (c == '"')
                quoted = false;
            else
                cell += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(cell);
            cell.clear();
        } else if (c == '\n') {
            row.push_back(cell);
            rows.push_back(row);
            row.clear();
            cell.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    return rows;
}

}
