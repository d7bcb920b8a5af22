// The display record of one item of the pretend drive, as the file views receive it from the model.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

// Whoever receives an entry owns it and makes the item's controls from it: a picture of the icon texture
// `iconTexture`, sized to the texture's image, and a text picture of `name` in opaque black. Views that keep
// more per item (the folder tree) derive from it.
struct FileEntry {
    FileEntry(std::int32_t isFolder, std::wstring iconTexture, std::wstring name)
        : isFolder(isFolder), iconTexture(std::move(iconTexture)), name(std::move(name))
    {
    }
    virtual ~FileEntry() = default;

    std::int32_t isFolder;    // 1 for a folder, 0 for a file
    std::wstring iconTexture; // texture name of the item kind's icon
    std::wstring name;        // the item's "Name", the label text
};
