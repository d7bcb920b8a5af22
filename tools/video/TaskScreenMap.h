// The parts of task 1's screen the recorded demonstration aims at, found as a child finds them: by what they
// show.
#pragma once

#include "gui/IMButtonBase.h"
#include "gui/IMDialogBase.h"
#include "gui/IMEmptyView.h"
#include "platform/Win32Types.h"

#include <string>

class IMMenu;
struct FileEntry;
template <class FS>
class IMFileViewDialog;
template <class FS>
class IMvfs;
class XMLFileSystem;

class TaskScreenMap {
public:
    // Throws when the screen lacks its file manager or one of its three buttons.
    explicit TaskScreenMap(IMDialogBase<IMEmptyView>* screen);

    IMvfs<XMLFileSystem>* List() const;
    // An item by the name its label shows; a folder is told from a file whose shortened label reads the same.
    FileEntry& Entry(const std::wstring& name, bool folder = false) const;
    POINT Icon(const std::wstring& name, bool folder = false) const;
    // Icon and label of an item together, in the list's space.
    RECT Cell(const FileEntry& entry) const;
    // A point of the list's white background beside the last item, where a press starts no drag; level with
    // the top of the item's icon, so that a menu opened there fits into the list below it.
    POINT Background() const;
    // The middle of a menu row, found by its caption.
    static POINT MenuRow(IMMenu* menu, const std::wstring& caption);

    IMFileViewDialog<XMLFileSystem>* explorer = nullptr;
    IMButton* done = nullptr;
    IMButton* example = nullptr;
    IMButton* note = nullptr;
};
