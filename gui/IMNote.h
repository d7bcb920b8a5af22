// A small yellow panel like a sticky note: a bold title line, a wrapped body, a button that collapses the
// panel to its title line and expands it again; the whole panel can be dragged with the first button.
#pragma once

#include "gui/IMButtonBase.h"
#include "gui/IMDialogBase.h"
#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "gui/IMTextureView.h"

class IMNote : public IMDialogBase<IMEmptyView> {
public:
    using Label = IMStaticPictureBase<IMTextView>;

    // The panel in layer 2 of `parent` with the default rectangle; the owner sets the texts through `title`
    // and `body` and then places and sizes the panel.
    explicit IMNote(IMDialogBase<IMEmptyView>* parent);
    ~IMNote() override;

    // Applies the rectangle; when its size changed, lays the parts out again and re-wraps the body.
    bool SetRect(const RECT& r) override;

    // Collapses the panel to its title line, or gives it back the height it had; either way the owner's
    // handlers of ConnectToggled run after the change.
    long ToggleCollapse();
    using ToggleSignal = IMSignal<long()>;
    IMConnection ConnectToggled(const ToggleSignal::slot_type& h) { return sigToggled.connect(h); }
    // Makes the expanded panel tall enough for the whole body text, keeping its width; never shrinks it.
    void GrowToFitBody();
    // Every button message on the note, and the pointer leaving the parent, end a drag; a first-button
    // press starts one.
    long OnNoteMouse(const IMMouseEvent& e);
    // One drag step: the note moves by the pointer's movement since the last step.
    long OnDragMove(const IMMouseEvent& e);

    Label* title = nullptr;
    Label* body = nullptr;
    IMStaticPictureBase<IMTextureView>* background = nullptr;
    IMButton* hideButton = nullptr;
    IMConnection dragConnection;
    int lastX = 0;   // pointer at the last drag step, in the parent's local coordinates
    int lastY = 0;
    bool expanded = true;
    int savedHeight = 0;

    static constexpr DWORD kColour = 0xFFFFFF80;   // light yellow

private:
    // Background, title, button and body placed for the panel's current size; the body is wrapped anew.
    void LayoutParts();

    ToggleSignal sigToggled;
    // Whether this note holds its reference to the button picture.
    bool holdsButtonPicture = false;
};
