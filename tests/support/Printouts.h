// What a printer of the private print server wrote, read back as text page by page with ghostscript.
#pragma once

#include "PrivateCups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of each printed page, as ghostscript's text extraction gives it, one entry per line.
inline std::vector<std::vector<std::string>> PrintedPages(const std::filesystem::path& printout)
{
    const std::filesystem::path folder = printout.parent_path() / (printout.filename().string() + ".pages");
    std::filesystem::create_directories(folder);
    const std::string failure = PrivateCups::Run(PrivateCups::Tool("gs") +
                                                 " -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=" +
                                                 (folder / "page-%d.txt").string() + " " + printout.string());
    EXPECT_EQ(failure, "");
    std::vector<std::vector<std::string>> pages;
    for (int n = 1; std::filesystem::exists(folder / ("page-" + std::to_string(n) + ".txt")); ++n) {
        std::stringstream text(ReadFile(folder / ("page-" + std::to_string(n) + ".txt")));
        std::vector<std::string>& lines = pages.emplace_back();
        for (std::string line; std::getline(text, line);) {
            if (line.find_first_not_of(" \r") != std::string::npos)
                lines.push_back(line);
        }
    }
    return pages;
}

// True when `line` holds the texts in this order.
inline bool HasInOrder(const std::string& line, const std::vector<std::string>& texts)
{
    std::size_t at = 0;
    for (const std::string& text : texts) {
        at = line.find(text, at);
        if (at == std::string::npos)
            return false;
        at += text.size();
    }
    return true;
}

inline std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

