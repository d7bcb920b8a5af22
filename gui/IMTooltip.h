// A small white note with a thin frame that shows a text in full near the pointer, for names that their
// own labels show cut; it takes no pointer, so whatever lies under it keeps its hover and its clicks.
#pragma once

#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "gui/IMTextureView.h"

#include <string>

class IMTooltip : public IMDialogBase<IMEmptyView> {
public:
    // Hidden until shown.
    IMTooltip(IMDialogBase<IMEmptyView>* parent, int layer);
    ~IMTooltip() override;

    // Shows `text` with its top-left corner at (x, y) of the parent's space, moved left or up as far as it
    // takes to stay inside `bounds`.
    void ShowText(const std::wstring& text, int x, int y, const RECT& bounds);
    std::wstring GetText() const { return text->GetText(); }

    bool HitTest(int x, int y) override;
    using IMDialogBase<IMEmptyView>::HitTest;

private:
    IMStaticPictureBase<IMTextureView>* background = nullptr;
    IMStaticPictureBase<IMTextureView>* frame[4] = {};
    IMStaticPictureBase<IMTextView>* text = nullptr;
};
