// The task's example: a read-only file manager window on the expected tree under a caption band "Пример"
// with a close box of its own, tinted warm all over and its editing buttons greyed, so that the child never
// takes it for the drive being worked on.
#pragma once

#include "gui/IMBuiltInTexture.h"
#include "gui/IMButtonBase.h"
#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "gui/IMTextureView.h"

#include <memory>
#include <vector>

class XMLFileSystem;
template <class FS>
class IMFileViewDialog;

class ExampleWindow : public IMDialogBase<IMEmptyView> {
public:
    static constexpr int kCaptionHeight = 28;
    // The caption band and the outline round the whole window.
    static constexpr DWORD kCaptionTint = 0xFFFFD54A;
    static constexpr DWORD kOutlineTint = 0xFFD9A21B;
    // Multiplied into the file manager's own pictures: its background and the white behind the items.
    static constexpr DWORD kWindowTint = 0xFFFFEDB8;
    static constexpr DWORD kListTint = 0xFFFFF6D8;

    // At (x, y) in `parent`, the explorer `width` × `explorerHeight` below the caption, on the document
    // current now, made read-only. The close box hides the window; whoever shows it again decides where.
    ExampleWindow(IMDialogBase<IMEmptyView>* parent, int layer, int x, int y, int width, int explorerHeight);

    IMFileViewDialog<XMLFileSystem>* Explorer() const { return explorer; }
    IMStaticPictureBase<IMTextView>* Caption() const { return caption; }
    IMButton* CloseButton() const { return closeButton; }

private:
    IMFileViewDialog<XMLFileSystem>* explorer = nullptr;
    IMStaticPictureBase<IMTextView>* caption = nullptr;
    IMButton* closeButton = nullptr;
    // The close box's three looks, registered as long as the window.
    std::vector<std::unique_ptr<IMBuiltInTexture>> closeTextures;
};
