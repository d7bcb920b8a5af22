// Folders, files and paths of the pretend drive over a DOM document: look-up, listing and the three edits.
#pragma once

#include "vfs/FileEntry.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The document that XMLFileSystem instances attach to when they are built; the exercise sets it before it
// builds each file manager window. Not owned.
inline xercesc::DOMDocument* currentDocument = nullptr;

// Paths are names joined by "\" starting with the root folder's "Name" ("C:\Времена года\Лето.jpg"); the empty
// path is the root. Paths are split on every "\" without merging, so an empty component (doubled, leading or
// trailing separator) matches nothing. Names compare exactly, case-sensitively. Only element nodes count;
// a "Folder" element is a folder, any other element a file.
//
// No operation throws for a bad path or a missing document; refusals come back as null, empty or false.
class XMLFileSystem {
public:
    // Attaches to `currentDocument` as it is now and takes one reference to each of the nine icon textures,
    // registering a texture from the program's built-in picture of that name the first time.
    XMLFileSystem();
    // Gives the nine references back; the document is left alone.
    ~XMLFileSystem();

    XMLFileSystem(const XMLFileSystem&) = delete;
    XMLFileSystem& operator=(const XMLFileSystem&) = delete;

    // Held when no texture could be had (no engine, or none could be made): such an icon shows nothing.
    static constexpr unsigned kNoIcon = 0xFFFFFFFFu;

    // Texture slots of the nine item kinds' icons, in this order; the texture names are in IconNames().
    unsigned directoryIcon = kNoIcon;   // "DefaultDirectoryIcon": every "Folder" element, 70 x 64
    unsigned fileIcon = kNoIcon;        // "DefaultFileIcon": any other extension, 61 x 73 like the rest
    unsigned gifIcon = kNoIcon;         // "DefaultFileGifIcon"
    unsigned jpgIcon = kNoIcon;         // "DefaultFileJpgIcon"
    unsigned mp3Icon = kNoIcon;         // "DefaultFileMp3Icon"
    unsigned pngIcon = kNoIcon;         // "DefaultFilePngIcon"
    unsigned tifIcon = kNoIcon;         // "DefaultFileTifIcon"
    unsigned txtIcon = kNoIcon;         // "DefaultFileTxtIcon"
    unsigned wavIcon = kNoIcon;         // "DefaultFileWavIcon"

    // The texture names of the icons, in the order of the members above.
    static std::span<const wchar_t* const> IconNames();

    // The drive; not owned. Null when no document was current at construction.
    xercesc::DOMDocument* document;

    // The path unchanged, or the root's "Name" when it is empty.
    std::wstring NormalizePath(const std::wstring& path) const;
    // NormalizePath(folder) + "\" + name; `name` may itself contain "\".
    std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) const;
    // The folder holding the last component; the root's parent is the root, a single other component is
    // returned unchanged.
    std::wstring ParentPath(const std::wstring& path) const;
    bool FolderExists(const std::wstring& path) const;
    // The "Folder" element the path names, or null.
    xercesc::DOMElement* FindFolder(const std::wstring& path) const;
    // The element of any tag named by the last component inside the folder ParentPath(path), or null;
    // null for a path of fewer than two components.
    xercesc::DOMElement* FindItem(const std::wstring& path) const;
    // One new entry per element child of the folder, in document order; empty when there is no such folder.
    std::vector<std::unique_ptr<FileEntry>> ListFolder(const std::wstring& path) const;
    // Appends a "Folder" named by the last component to the folder ParentPath(path). Null when that folder is
    // missing or the name is empty; an existing item of the same name is not checked for.
    std::unique_ptr<FileEntry> CreateFolder(const std::wstring& path);
    // Renames and/or moves the item at oldPath so that it is found at newPath. Refused (false, nothing changed)
    // for an empty new name, a missing target folder, a target folder equal to or inside the item, a missing
    // item, or an element of the new name already in the target folder.
    bool MoveItem(const std::wstring& newPath, const std::wstring& oldPath);
    // Appends a deep copy of the item at oldPath to the folder of newPath under its last component; refused
    // as MoveItem.
    bool CopyItem(const std::wstring& newPath, const std::wstring& oldPath);

    // The navigation step of the file views: `current` becomes the normalised `path` when that names a
    // folder other than `current`, and the result says whether it did.
    bool ChangeFolder(std::wstring& current, const std::wstring& path) const;

    // The icon texture slot for an element: directoryIcon for "Folder", otherwise by the text after the last
    // "." compared exactly with the lower-case extensions (the whole name when it has no ".").
    unsigned IconFor(const xercesc::DOMElement& item) const;

private:
    // The members directoryIcon … wavIcon in order, for registering and releasing them together.
    std::array<unsigned*, 9> IconSlots();
    std::wstring RootName() const;
    // The last component of an item path, or "" when the path has fewer than two components.
    std::wstring ItemName(const std::wstring& path) const;
    // Shared checks of MoveItem and CopyItem: the source and the target folder, or nulls when refused.
    struct Transfer {
        xercesc::DOMElement* source = nullptr;
        xercesc::DOMElement* target = nullptr;
        std::wstring newName;
    };
    Transfer CheckTransfer(const std::wstring& newPath, const std::wstring& oldPath) const;
    std::unique_ptr<FileEntry> MakeEntry(const xercesc::DOMElement& item) const;
};

// True when every item directly or indirectly inside `a` has a counterpart of the same tag and "Name" at the
// same place in `b`, whatever the order; the two elements' own names are not compared. Two-way inclusion is
// tree equality. False when either element is null.
bool Includes(const xercesc::DOMElement* a, const xercesc::DOMElement* b);
