// Text editing at a caret: typed characters, Backspace and Delete, the arrows with the column Up and
// Down share across edits, Home and End, a selection the first key replaces or drops, the caret put by a
// click where the owner asks for it, the caret's place and height, and its blink on the root window's timer.
#include "gui/IMTextEdit.h"

#include "graphics/IMResourceManager.h"
#include "gui/IMRootControl.h"

#include <algorithm>
#include <boost/bind/bind.hpp>
#include <cassert>

namespace {

constexpr std::uint32_t kBackspace = 8;
constexpr std::uint32_t kBlinkMs = 500;

// Characters a WM_CHAR inserts: all but Backspace, Tab, line feed, Enter and Escape.
bool IsTyped(std::uint32_t ch)
{
    return ch < 8 || (ch >= 11 && ch != 13 && ch != 27);
}

// Show and Hide as handlers; bound to the picture itself, they go when it is deleted.
long ShowPicture(IMTextEdit::Caret* picture)
{
    picture->Show();
    return 0;
}
long HidePicture(IMTextEdit::Caret* picture)
{
    picture->Hide();
    return 0;
}

}

IMTextEdit::IMTextEdit(IMDialogBase<IMEmptyView>* parent_) : IMStaticPictureBase<IMTextView>(parent_, 0)
{
    focusable = true;
    ConnectKey(boost::bind(&IMTextEdit::OnKey, this, boost::placeholders::_1));
    ConnectMouseButton(boost::bind(&IMTextEdit::OnEditMouse, this, boost::placeholders::_1));
    if (parent) {
        caret = new Caret(parent, 0);
        caret->SetTexture(L"EditBarKaretka");
        caret->Hide();
        ConnectFocusGained(boost::bind(&ShowPicture, caret));
        ConnectFocusLost(boost::bind(&HidePicture, caret));
    }
    ConnectInvalidated(boost::bind(&IMTextEdit::UpdateCaret, this));
    // The blink timer runs only while the edit has the focus: a timer of an edit without it would wake the
    // whole program twice a second to do nothing.
    ConnectFocusGained([this](const IMEvent&) {
        StartBlinking();
        return 0L;
    });
    ConnectFocusLost([this](const IMEvent&) {
        StopBlinking();
        return 0L;
    });
}

IMTextEdit::~IMTextEdit()
{
    StopBlinking();
}

void IMTextEdit::StartBlinking()
{
    IMRootControl* root = Root();
    if (blinkTimer != 0 || !root)
        return;
    timerRoot = root;
    blinkTimer = root->AddTimer(kBlinkMs);
    root->ConnectTimer(blinkTimer, boost::bind(&IMTextEdit::Blink, this));
}

void IMTextEdit::StopBlinking()
{
    // Only the root still above this edit is asked (it deletes its children before its timer table goes);
    // a timer left behind would stay for the rest of the run, one more for every rename field opened.
    if (blinkTimer != 0 && timerRoot && timerRoot == Root())
        timerRoot->RemoveTimer(blinkTimer);
    blinkTimer = 0;
    timerRoot = nullptr;
}

long IMTextEdit::Destroy()
{
    if (caret) {
        Caret* own = caret;
        caret = nullptr;
        own->Destroy();
    }
    return IMStaticPictureBase<IMTextView>::Destroy();
}

void IMTextEdit::SetText(const std::wstring& text)
{
    // The glyphs are made anew in the current style, so no old selection's background survives.
    selectionStart = selectionEnd = 0;
    IMTextView::SetText(text);
    caretPos = static_cast<int>(text.size());
    UpdateCaret();
}

void IMTextEdit::Select(int from, int to)
{
    ClearSelection();
    from = std::clamp(from, 0, GlyphCount());
    to = std::clamp(to, from, GlyphCount());
    selectionStart = from;
    selectionEnd = to;
    SetCharsBackColour(from, to, kSelectionBack);
    SetCaretPos(to);
    Invalidate(true);
}

void IMTextEdit::ClearSelection()
{
    if (!HasSelection()) {
        selectionStart = selectionEnd = 0;
        return;
    }
    SetCharsBackColour(selectionStart, selectionEnd, backColour);
    selectionStart = selectionEnd = 0;
    Invalidate(true);
}

void IMTextEdit::DeleteSelection()
{
    const int from = selectionStart, count = selectionEnd - selectionStart;
    selectionStart = selectionEnd = 0;
    Delete(from, count);
    SetCaretPos(from);
}

long IMTextEdit::OnEditMouse(const IMMouseEvent& e)
{
    if (!caretFollowsClicks || static_cast<UINT>(e.type) != WM_LBUTTONDOWN)
        return 0;
    // The event is in the parent's space; glyph rectangles are in the edit's own.
    const RECT r = GetRect();
    const int x = e.x - r.left, y = e.y - r.top;
    const std::vector<int>& starts = LineStarts();
    int line = 0;
    for (std::size_t l = 1; l < starts.size(); ++l) {
        if (starts[l] < GlyphCount() && GetCharRect(starts[l]).top <= y)
            line = static_cast<int>(l);
    }
    const int first = starts[static_cast<std::size_t>(line)];
    const int end =
        line + 1 < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(line) + 1] : GlyphCount();
    int pos = first;
    while (pos < end) {
        const RECT g = GetCharRect(pos);
        if (x < (g.left + g.right) / 2)
            break;
        ++pos;
    }
    ClearSelection();
    if (caret)
        caret->Show();
    SetCaretPos(pos);
    Invalidate(true);
    return 0;
}

void IMTextEdit::SetCaretPos(int pos)
{
    caretPos = std::clamp(pos, 0, GlyphCount());
    UpdateCaret();
}

int IMTextEdit::LineOf(int pos) const
{
    const std::vector<int>& starts = LineStarts();
    assert(!starts.empty() && starts.front() == 0);
    const auto after = std::upper_bound(starts.begin(), starts.end(), pos);
    return std::max(0, static_cast<int>(after - starts.begin()) - 1);
}

void IMTextEdit::ComputePreferredColumn()
{
    preferredColumn = caretPos - LineStarts()[static_cast<std::size_t>(LineOf(caretPos))];
}

void IMTextEdit::MoveUp()
{
    const std::vector<int>& starts = LineStarts();
    const int u = LineOf(caretPos);
    if (u == 0)
        return;
    const int start = starts[static_cast<std::size_t>(u)];
    const int above = starts[static_cast<std::size_t>(u - 1)];
    if (start <= above + preferredColumn)
        SetCaretPos(start - 1);   // the end of the shorter line above
    else
        SetCaretPos(above + preferredColumn);
}

void IMTextEdit::MoveDown()
{
    const std::vector<int>& starts = LineStarts();
    const int lines = static_cast<int>(starts.size());
    const int u = LineOf(caretPos);
    if (u >= lines - 1)
        return;
    const int next = starts[static_cast<std::size_t>(u + 1)];
    const int target = next + preferredColumn;
    if (target > GlyphCount() - 1)
        SetCaretPos(GlyphCount() - 1);
    else if (u + 2 < lines && starts[static_cast<std::size_t>(u + 2)] < target)
        SetCaretPos(starts[static_cast<std::size_t>(u + 2)] - 1);   // the end of the shorter line below
    else
        SetCaretPos(target);
}

long IMTextEdit::OnKey(const IMKeyboardEvent& e)
{
    // Whoever edited the glyphs behind the edit's back may have left the caret past the end; typing
    // there would be dropped by Insert.
    caretPos = std::clamp(caretPos, 0, GlyphCount());
    if (selectionEnd > GlyphCount())
        selectionStart = selectionEnd = 0;

    if (e.IsMessage(WM_CHAR)) {
        const std::uint32_t ch = e.wParam & 0xFFFF;
        if (ch == kBackspace && HasSelection()) {
            DeleteSelection();
        } else if (ch == kBackspace) {
            if (caretPos >= 1) {
                Delete(caretPos - 1, 1);
                SetCaretPos(caretPos - 1);
            }
        } else if (IsTyped(ch)) {
            if (HasSelection())
                DeleteSelection();
            const std::wstring typed(1, static_cast<wchar_t>(ch));
            Insert(caretPos, typed);
            SetCaretPos(caretPos + static_cast<int>(typed.size()));
        }
    }

    if (preferredColumn < 0)
        ComputePreferredColumn();

    if (e.IsMessage(WM_KEYDOWN) && HasSelection()) {
        // A key that moves the caret drops the selection; Left and Right land at its ends.
        switch (e.wParam) {
        case VK_LEFT:
        case VK_RIGHT: {
            const int at = e.wParam == VK_LEFT ? selectionStart : selectionEnd;
            ClearSelection();
            if (caret)
                caret->Show();
            SetCaretPos(at);
            ComputePreferredColumn();
            Invalidate(true);
            return 0;
        }
        case VK_UP:
        case VK_DOWN:
        case VK_HOME:
        case VK_END:
            ClearSelection();
            break;
        case VK_DELETE:
            DeleteSelection();
            Invalidate(true);
            return 0;
        default:
            break;
        }
    }

    if (e.IsMessage(WM_KEYDOWN)) {
        switch (e.wParam) {
        case VK_HOME:
        case VK_END:
            if (caret)
                caret->Show();
            SetCaretPos(e.wParam == VK_HOME ? 0 : GlyphCount());
            ComputePreferredColumn();
            break;
        case VK_LEFT:
            if (caret)
                caret->Show();
            SetCaretPos(caretPos - 1);
            ComputePreferredColumn();
            break;
        case VK_RIGHT:
            if (caret)
                caret->Show();
            SetCaretPos(caretPos + 1);
            ComputePreferredColumn();
            break;
        case VK_UP:
            if (caret)
                caret->Show();
            MoveUp();
            break;
        case VK_DOWN:
            if (caret)
                caret->Show();
            MoveDown();
            break;
        case VK_DELETE:
            if (caretPos < GlyphCount())
                Delete(caretPos, 1);
            break;
        default:
            break;
        }
    }

    Invalidate(true);
    return 0;
}

long IMTextEdit::UpdateCaret()
{
    if (!caret)
        return 0;
    // The caret may lie past the end for a moment while a deletion lays the text out again.
    const int pos = std::min(caretPos, GlyphCount());
    int height = 0;
    RECT before{0, 0, 0, 0};
    if (pos > 0) {
        before = GetCharRect(pos - 1);
        height = before.bottom - before.top;
    } else if (GlyphCount() > 0) {
        const RECT first = GetCharRect(0);
        height = first.bottom - first.top;
    } else if (g_engine) {
        // An empty edit shows a caret as tall as a space of its style would be.
        const unsigned slot = g_engine->CreateGlyphTexture(L"TempSpaceBar", L' ', nullptr, textColour, fontSize,
                                                           fontName, italic, bold, underline, backColour);
        if (slot < g_engine->SlotCount()) {
            const RECT space = g_engine->Entry(slot)->imageRect;
            height = space.bottom - space.top;
            g_engine->Release(slot);
        }
    }
    caret->Resize(1, height);
    const RECT e = GetRect();
    caret->MoveTo(e.left + before.right, e.top + before.top);
    return 0;
}

long IMTextEdit::Blink()
{
    if (!focused || !caret)
        return 0;
    if (caret->IsHidden())
        caret->Show();
    else
        caret->Hide();
    return 0;
}
