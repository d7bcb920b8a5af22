// A text label that takes typed characters: it keeps a caret position and an optional selection, edits its
// glyphs from the keys that reach it along the focus chain and shows a blinking one-pixel caret while it has
// the focus.
#pragma once

#include "gui/IMStaticPictureBase.h"
#include "gui/IMTextView.h"
#include "gui/IMTextureView.h"

#include <string>

class IMRootControl;

class IMTextEdit : public IMStaticPictureBase<IMTextView> {
public:
    using Caret = IMStaticPictureBase<IMTextureView>;

    // The edit and its caret (a hidden sibling picture) both go into `parent`, layer 0.
    explicit IMTextEdit(IMDialogBase<IMEmptyView>* parent);
    ~IMTextEdit() override;

    // The caret is the edit's own part, so it leaves with the edit.
    long Destroy() override;

    // Slot 35: applies one keyboard message (typed character, arrows, Home, End, Delete) at the caret; a
    // typed character, Backspace or Delete replaces the selection, a key that moves the caret drops it.
    virtual long OnKey(const IMKeyboardEvent& e);

    // Replaces the text (no selection) and puts the caret after its last character.
    void SetText(const std::wstring& text);
    // Selects glyphs `from` … `to` − 1 (clamped), drawn on the selected look's background, with the caret
    // after them; an empty range selects nothing.
    void Select(int from, int to);
    bool HasSelection() const { return selectionEnd > selectionStart; }
    int SelectionStart() const { return selectionStart; }
    int SelectionEnd() const { return selectionEnd; }
    // Gives the selected glyphs their own background back; the caret stays.
    void ClearSelection();
    // Set by owners that want a press of the first button in the edit to put the caret there.
    bool caretFollowsClicks = false;
    // The background of selected glyphs: the look of a selected item's name.
    static constexpr DWORD kSelectionBack = 0xFF8080FF;
    std::wstring GetText() const { return IMTextView::GetText(); }
    // Clamped to 0 … glyph count.
    void SetCaretPos(int pos);
    int GetCaretPos() const { return caretPos; }

    // Places the caret picture, in the parent's coordinates, after the glyph before the caret.
    long UpdateCaret();
    // The blink timer's handler: toggles the caret while the edit has the focus.
    long Blink();

    Caret* GetCaret() const { return caret; }
    // The blink timer's id while the edit has the focus, else 0.
    int GetBlinkTimer() const { return blinkTimer; }

    // The column Up and Down aim for, shared by every edit; -1 until the first key reaches any edit.
    static int PreferredColumn() { return preferredColumn; }

private:
    // Index of the line holding glyph position `pos`: the last line start not greater than it.
    int LineOf(int pos) const;
    void ComputePreferredColumn();
    void MoveUp();
    void MoveDown();
    // Removes the selected glyphs and puts the caret where they were.
    void DeleteSelection();
    // A press of the first button: drops the selection and puts the caret at the nearest glyph boundary.
    long OnEditMouse(const IMMouseEvent& e);
    void StartBlinking();
    void StopBlinking();

    int caretPos = 0;
    int selectionStart = 0;
    int selectionEnd = 0;
    int blinkTimer = 0;
    Caret* caret = nullptr;
    // The root the blink timer lives on, so that only that root is asked to remove it.
    IMRootControl* timerRoot = nullptr;

    static inline int preferredColumn = -1;
};
