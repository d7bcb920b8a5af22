// The item controls of a display record: made without a parent, owned by the record until attached.
#include "vfs/FileEntry.h"

#include <cassert>

// Builds an icon and a label, each sized from its own source rectangle, and later passes both to a
// container. The plain pointers are taken from the owning ones here, so they still reach the
// controls after AttachTo gives up ownership.
FileEntry::FileEntry(std::int32_t isFolder_, unsigned iconSlot, const std::wstring& name)
    : isFolder(isFolder_), ownedIcon(std::make_unique<IMStaticPictureBase<IMTextureView>>(nullptr, 0)),
      ownedLabel(std::make_unique<IMStaticPictureBase<IMTextView>>(nullptr, 0))
{
    icon = ownedIcon.get();
    label = ownedLabel.get();

    icon->SetTexture(static_cast<int>(iconSlot));
    // Read after the texture is set, then moved to the origin: {32, 0, 64, 32} becomes {0, 0, 32,
    // 32}.
    const RECT image = icon->GetSourceRect();
    icon->SetRect(RECT{0, 0, image.right - image.left, image.bottom - image.top});

    label->SetTextColour(0xFF000000);
    label->ellipsis = true;
    label->SetText(name);
    const RECT extent = label->GetSourceRect();
    label->SetRect(RECT{0, 0, extent.right - extent.left, extent.bottom - extent.top});
}

FileEntry::~FileEntry() = default;

void FileEntry::AttachTo(IMDialogBase<IMEmptyView>* container, int layer)
{
    assert(!IsAttached() && "an entry's controls are attached once");
    // Without asserts a second call ends here, before the emptied owners are used.
    if (IsAttached())
        return;
    ownedLabel.release()->AttachTo(container, layer);
    ownedIcon.release()->AttachTo(container, layer);
}
