// What a printer of the private print server wrote, read back with ghostscript page by page: as text, and
// as pictures.
#pragma once

#include "PngFiles.h"
#include "PrivateCups.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    const std::string failure =
        PrivateCups::Run(PrivateCups::Tool("gs") + " -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=" +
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

// Each printed page as a picture at `dpi` dots per inch.
inline std::vector<RgbImage> PrintedPictures(const std::filesystem::path& printout, int dpi)
{
    const std::filesystem::path folder = printout.parent_path() / (printout.filename().string() + ".pictures");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    EXPECT_EQ(PrivateCups::Run(PrivateCups::Tool("gs") + " -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r" +
                               std::to_string(dpi) + " -sOutputFile=" + (folder / "page-%d.png").string() + " " +
                               printout.string()),
              "");
    std::vector<RgbImage> pages;
    for (int n = 1; std::filesystem::exists(folder / ("page-" + std::to_string(n) + ".png")); ++n) {
        RgbImage& page = pages.emplace_back();
        EXPECT_EQ(ReadPng((folder / ("page-" + std::to_string(n) + ".png")).string(), page), "");
    }
    return pages;
}

// The smallest rectangle holding every pixel darker than light grey; left > right on a blank page.
struct InkBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
inline InkBox Ink(const RgbImage& page)
{
    InkBox box;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            const std::uint8_t* p = page.At(x, y);
            if (p[0] < 192 || p[1] < 192 || p[2] < 192) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}
