// An edit field: one text edit framed by a white background and a one-pixel border, scrolled sideways
// inside the frame so that the caret stays in view.
#pragma once

#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextEdit.h"
#include "gui/IMTextureView.h"

#include <string>

class IMEditBar : public IMDialogBase<IMEmptyView> {
public:
    using Picture = IMStaticPictureBase<IMTextureView>;

    // A container in layer 0 of `parent` with the default rectangle; its parts have no size until the
    // owner gives the bar its rectangle with SetRect.
    explicit IMEditBar(IMDialogBase<IMEmptyView>* parent);

    // Slot 30: the container's rectangle, then the frame and the edit laid out inside it.
    bool SetRect(const RECT& r) override;

    // Replaces the text (caret after it) and scrolls to the caret; 0, so that it serves as a handler.
    long SetText(std::wstring text);
    std::wstring GetText() const { return edit->GetText(); }

    // Moves the edit so that the caret lies inside the bar, and keeps the text's extent, plus the
    // frame, as the bar's source rectangle for owners that size the bar to its text.
    long ScrollToCaret();

    // Parts.
    IMTextEdit* edit = nullptr;
    Picture* background = nullptr;
    Picture* cornerLT = nullptr;
    Picture* cornerRT = nullptr;
    Picture* cornerLB = nullptr;
    Picture* cornerRB = nullptr;
    Picture* borderL = nullptr;
    Picture* borderT = nullptr;
    Picture* borderR = nullptr;
    Picture* borderB = nullptr;
};
