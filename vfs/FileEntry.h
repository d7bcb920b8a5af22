// The display record of one item of the pretend drive, as the file views receive it from the model: the
// item's kind and the two controls that show it.
#pragma once

#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "gui/IMTextureView.h"

#include <cstdint>
#include <memory>
#include <string>

class IMEmptyView;
template <class V>
class IMDialogBase;

// The icon and the label are made without a parent, so they draw nothing and belong to no container until
// the receiver hands them to its own with AttachTo; until then the entry owns them and deletes them with
// itself. Views that keep more per item (the folder tree) derive from it.
struct FileEntry {
    // `iconSlot` is a texture slot of the engine's table; the icon takes its own reference to it and is sized
    // to the texture's image. The label shows `name` in opaque black, sized to its text; a view that gives it
    // less room sees the name end in "…".
    FileEntry(std::int32_t isFolder, unsigned iconSlot, const std::wstring& name);
    virtual ~FileEntry();

    FileEntry(const FileEntry&) = delete;
    FileEntry& operator=(const FileEntry&) = delete;

    // Attaches the label, then the icon, to `container` in `layer`; the container owns both from now on
    // (they become live at its next update pass) and the entry keeps only the pointers. Once only.
    void AttachTo(IMDialogBase<IMEmptyView>* container, int layer);
    bool IsAttached() const { return ownedIcon == nullptr; }

    std::int32_t isFolder;                                // 1 for a folder, 0 for a file
    IMStaticPictureBase<IMTextureView>* icon = nullptr;   // the kind's icon
    IMStaticPictureBase<IMTextView>* label = nullptr;     // the item's name

private:
    std::unique_ptr<IMStaticPictureBase<IMTextureView>> ownedIcon;
    std::unique_ptr<IMStaticPictureBase<IMTextView>> ownedLabel;
};
