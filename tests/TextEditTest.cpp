// Edit fields driven by real keys and clicks: the caret's place and height, sideways scrolling past
// the frame's edge, Backspace and Delete at the ends, Up and Down over wrapped lines with the column
// all edits share, Cyrillic typing, the blink on the manual clock, focus, the caret on screen, and a selection
// that the first key or click replaces, erases or drops.
#include "gui/IMEditBar.h"
#include "gui/IMTextEdit.h"
#include "support/HeadlessProgram.h"

#include <functional>
#include <string>
#include <vector>

using platform::headless::PushKey;
using platform::headless::PushMouseButton;
using platform::headless::PushMouseMove;
using platform::headless::PushText;
using platform::headless::ReadFrame;

namespace {

constexpr std::uint32_t kCaretColour = 0xFF072134;   // the caret skin's pixels
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

class TextEdits : public HeadlessProgram {
protected:
    // A bar at (100, 100) of 200 × 20, live.
    IMEditBar* MakeBar(int x = 100, int y = 100, int w = 200, int h = 20)
    {
        auto* bar = new IMEditBar(window);
        bar->SetRect(RECT{x, y, x + w, y + h});
        Pass();
        return bar;
    }
    void Click(int x, int y)
    {
        PushMouseMove(x, y);
        PushMouseButton(1, true, x, y);
        PushMouseButton(1, false, x, y);
        Pass();
    }
    void Press(UINT vk, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            PushKey(vk, true);
            PushKey(vk, false);
            Pass();
        }
    }
    void Type(const std::string& utf8)
    {
        PushText(utf8);
        Pass();
    }
    static RECT CaretRect(IMTextEdit* edit) { return edit->GetCaret()->GetRect(); }
    // Height of a space in the default style, as the empty edit's caret takes it.
    static int SpaceHeight()
    {
        IMTextView v;
        v.SetText(L" ");
        return v.GetCharRect(0).bottom - v.GetCharRect(0).top;
    }
};

}

TEST_F(TextEdits, TypingPlacesTextInsideTheFrameAndTheCaretJustAfterIt)
{
    IMEditBar* bar = MakeBar();
    Click(150, 110);
    IMTextEdit* edit = bar->edit;
    ASSERT_TRUE(edit->HasFocus());
    Type("Ab");
    EXPECT_EQ(bar->GetText(), L"Ab");
    EXPECT_EQ(edit->GetCaretPos(), 2);
    const RECT e = edit->GetRect();
    EXPECT_EQ(e.left, 3);
    EXPECT_EQ(e.top, 2);
    const RECT b = edit->GetCharRect(1);
    EXPECT_EQ(edit->GetCharRect(0).left, 0);
    EXPECT_EQ(CaretRect(edit), (RECT{3 + b.right, 2 + b.top, 4 + b.right, 2 + b.bottom}));
    // The bar's source rectangle is the text's extent with the frame around it (rename fields size by it).
    const RECT extent = edit->GetSourceRect();
    EXPECT_EQ(bar->GetSourceRect(), (RECT{0, 0, extent.right + 6, extent.bottom + 2}));

    // Left and Right clamp at the ends of the text.
    Press(VK_LEFT, 3);
    EXPECT_EQ(edit->GetCaretPos(), 0);
    EXPECT_EQ(CaretRect(edit).left, 3);
    Press(VK_RIGHT, 4);
    EXPECT_EQ(edit->GetCaretPos(), 2);

    // SetText puts the caret after the last character.
    bar->SetText(L"Привет");
    EXPECT_EQ(edit->GetCaretPos(), 6);
    EXPECT_EQ(CaretRect(edit).left, 3 + edit->GetCharRect(5).right);
}

TEST_F(TextEdits, TypingPastTheRightEdgeScrollsSoTheCaretStaysThreePixelsInside)
{
    IMEditBar* bar = MakeBar();   // 200 wide: the caret's right edge may go up to 197
    bar->SetFocus(true);
    IMTextEdit* edit = bar->edit;
    bool scrolled = false;
    for (int i = 0; i < 40; ++i) {
        Type(i % 2 ? "ш" : "m");
        const RECT c = CaretRect(edit), e = edit->GetRect();
        const int text = edit->GetSourceRect().right;
        ASSERT_EQ(c.left, e.left + text) << i;   // the caret is after the last glyph
        if (3 + text + 1 <= 197) {
            EXPECT_EQ(e.left, 3) << i;
        } else {
            scrolled = true;
            EXPECT_EQ(c.right, 197) << i;
            EXPECT_GE(e.right, e.left + text) << i;   // the edit does not clip its own last glyph
        }
    }
    ASSERT_TRUE(scrolled);

    // Walking back, the text moves right whenever the caret would leave the left edge.
    for (int i = 0; i < 40; ++i) {
        Press(VK_LEFT);
        EXPECT_GE(CaretRect(edit).left, 0) << i;
        EXPECT_LE(CaretRect(edit).right, 197) << i;
    }
    EXPECT_EQ(edit->GetCaretPos(), 0);
    EXPECT_EQ(CaretRect(edit).left, 2);
    EXPECT_EQ(edit->GetRect().left, 2);
}

TEST_F(TextEdits, AShorterTextThatFitsIsShownFromItsStart)
{
    IMEditBar* bar = MakeBar(100, 100, 60, 20);
    bar->SetFocus(true);
    IMTextEdit* edit = bar->edit;
    // A long path scrolls the field; a short one replacing it must not stay hidden on the left.
    bar->SetText(L"C:\\Мои документы\\Новая папка\\Новая папка(1)");
    ASSERT_LT(edit->GetRect().left, 3);
    bar->SetText(L"C:");
    EXPECT_EQ(edit->GetRect().left, 3);
    EXPECT_EQ(CaretRect(edit).left, 3 + edit->GetCharRect(1).right);

    // Deleting a scrolled text until it fits brings its start back into view as well.
    bar->SetText(L"");
    Type("mmmmmmmmmmmm");
    ASSERT_LT(edit->GetRect().left, 3);
    int presses = 0;
    while (3 + edit->GetSourceRect().right + 1 > 57 && presses++ < 20)
        Press(VK_BACK);
    EXPECT_EQ(edit->GetRect().left, 3);
}

TEST_F(TextEdits, BackspaceAndDeleteAtTheEndsAndKeysThatInsertNothing)
{
    IMEditBar* bar = MakeBar();
    bar->SetFocus(true);
    IMTextEdit* edit = bar->edit;
    Type("abc");
    struct Step {
        UINT key;
        std::wstring text;
        int caret;
    };
    const std::vector<Step> steps{
        {VK_DELETE, L"abc", 3},   // Delete at the end changes nothing
        {VK_RETURN, L"abc", 3},   // Enter, Tab and Escape insert nothing
        {VK_TAB, L"abc", 3},    {VK_ESCAPE, L"abc", 3}, {VK_BACK, L"ab", 2}, {VK_LEFT, L"ab", 1},
        {VK_DELETE, L"a", 1},   {VK_LEFT, L"a", 0},     {VK_BACK, L"a", 0},   // Backspace at the start changes nothing
        {VK_DELETE, L"", 0},    {VK_BACK, L"", 0},      {VK_DELETE, L"", 0},
    };
    for (const Step& s : steps) {
        Press(s.key);
        EXPECT_EQ(edit->GetText(), s.text) << "key " << s.key;
        EXPECT_EQ(edit->GetCaretPos(), s.caret) << "key " << s.key;
    }
    // Emptied again, the caret is back at the text's top-left, a space tall.
    EXPECT_EQ(CaretRect(edit), (RECT{3, 2, 4, 2 + SpaceHeight()}));
}

TEST_F(TextEdits, CyrillicTypedAsCharactersIsInsertedAtTheCaret)
{
    IMEditBar* bar = MakeBar();
    bar->SetFocus(true);
    IMTextEdit* edit = bar->edit;
    Type("Ёжик");
    Press(VK_LEFT, 2);
    Type("щ");
    EXPECT_EQ(bar->GetText(), L"Ёжщик");
    EXPECT_EQ(edit->GetCaretPos(), 3);
    for (int i = 0; i < edit->GlyphCount(); ++i)
        EXPECT_GT(edit->GetCharRect(i).right - edit->GetCharRect(i).left, 2) << i;   // real glyphs, not blanks
    EXPECT_EQ(CaretRect(edit).left, 3 + edit->GetCharRect(2).right);
    Press(VK_BACK);
    EXPECT_EQ(bar->GetText(), L"Ёжик");
}

TEST_F(TextEdits, UpAndDownOverWrappedLinesKeepTheColumnAllEditsShare)
{
    // A wrapped edit whose lines are "aaaaaa ", "aa " and "aaaaaa".
    IMTextView measure;
    measure.SetText(L"aaaaaa ");
    IMDialog* box = CreateDialog(window, 100, 200, 300, 100);
    auto* wrapped = new IMTextEdit(box);
    wrapped->wrap = true;
    wrapped->SetRect(RECT{0, 0, measure.GetSourceRect().right, 80});
    auto* other = new IMEditBar(window);
    other->SetRect(RECT{100, 100, 300, 120});
    Pass();

    Click(110, 205);
    ASSERT_TRUE(wrapped->HasFocus());
    Type("aaaaaa aa aaaaaa");
    ASSERT_EQ(wrapped->LineStarts(), (std::vector<int>{0, 7, 10}));
    ASSERT_EQ(wrapped->GetCaretPos(), 16);

    Press(VK_LEFT);   // column 5 of the last line
    EXPECT_EQ(IMTextEdit::PreferredColumn(), 5);
    struct Move {
        UINT key;
        int caret;
    };
    const std::vector<Move> moves{
        {VK_UP, 9},                                   // the short line above: its end, before the space it broke at
        {VK_UP, 5},                                   // the column again on the long first line
        {VK_UP, 5},                                   // Up on the first line leaves the caret alone
        {VK_DOWN, 9}, {VK_DOWN, 15}, {VK_DOWN, 15},   // Down on the last line leaves it alone
    };
    for (const Move& m : moves) {
        Press(m.key);
        EXPECT_EQ(wrapped->GetCaretPos(), m.caret) << "key " << m.key;
    }
    EXPECT_EQ(IMTextEdit::PreferredColumn(), 5);   // Up and Down do not change it
    // The caret is drawn on the line it moved to.
    Press(VK_UP, 2);
    EXPECT_EQ(CaretRect(wrapped).top, 0);
    EXPECT_EQ(CaretRect(wrapped).left, wrapped->GetCharRect(4).right);
    Press(VK_DOWN, 2);
    EXPECT_EQ(CaretRect(wrapped).top, wrapped->GetCharRect(10).top);
    EXPECT_GT(CaretRect(wrapped).top, 0);
    // A column as long as the shorter line below lands on the start of the line after it.
    Press(VK_UP, 2);
    Press(VK_LEFT, 2);
    ASSERT_EQ(IMTextEdit::PreferredColumn(), 3);
    Press(VK_DOWN);
    EXPECT_EQ(wrapped->GetCaretPos(), 10);

    // A column set in another edit is the one Up uses here.
    Click(150, 110);
    ASSERT_TRUE(other->edit->HasFocus());
    ASSERT_FALSE(wrapped->HasFocus());
    Type("x");
    Press(VK_LEFT);
    EXPECT_EQ(IMTextEdit::PreferredColumn(), 0);
    Click(110, 205);
    ASSERT_TRUE(wrapped->HasFocus());
    Press(VK_UP);
    EXPECT_EQ(wrapped->GetCaretPos(), 7);   // column 0 of the middle line
}

TEST_F(TextEdits, CaretBlinksEveryHalfSecondOnlyWhileFocused)
{
    IMEditBar* bar = MakeBar();
    IMTextEdit::Caret* caret = bar->edit->GetCaret();
    EXPECT_TRUE(caret->IsHidden());
    RunFor(1000);
    EXPECT_TRUE(caret->IsHidden());   // no focus: no blink

    // The timer's phase runs from the edit's creation, 1000 ms ago now.
    bar->SetFocus(true);
    EXPECT_FALSE(caret->IsHidden());
    RunFor(499);
    EXPECT_FALSE(caret->IsHidden());
    RunFor(1);
    EXPECT_TRUE(caret->IsHidden());
    RunFor(499);
    EXPECT_TRUE(caret->IsHidden());
    Press(VK_RIGHT);   // an arrow shows it at once
    EXPECT_FALSE(caret->IsHidden());
    RunFor(1);
    EXPECT_TRUE(caret->IsHidden());   // the blink goes on in its own rhythm
    RunFor(500);
    EXPECT_FALSE(caret->IsHidden());

    bar->SetFocus(false);
    EXPECT_TRUE(caret->IsHidden());
    RunFor(1500);
    EXPECT_TRUE(caret->IsHidden());
}

TEST_F(TextEdits, FocusShowsASpaceTallCaretAtTheTopLeftAndMovingFocusAwayHidesIt)
{
    IMEditBar* first = MakeBar(100, 100);
    IMEditBar* second = MakeBar(100, 150);
    IMTextEdit::Caret* caret = first->edit->GetCaret();
    EXPECT_TRUE(caret->IsHidden());

    Click(150, 110);
    EXPECT_TRUE(first->edit->HasFocus());
    EXPECT_FALSE(caret->IsHidden());
    EXPECT_EQ(caret->GetRect(), (RECT{3, 2, 4, 2 + SpaceHeight()}));
    // The space measured for the height leaves nothing behind in the texture table.
    EXPECT_EQ(g_engine->FindTexture(L"TempSpaceBar"), g_engine->SlotCount());

    // Typed keys go to the focused field only.
    Type("a");
    Click(150, 160);
    EXPECT_TRUE(caret->IsHidden());
    EXPECT_FALSE(first->edit->HasFocus());
    EXPECT_FALSE(second->edit->GetCaret()->IsHidden());
    Type("b");
    EXPECT_EQ(first->GetText(), L"a");
    EXPECT_EQ(second->GetText(), L"b");

    // Clicking the frame or the background of the same bar keeps its focus.
    Click(100, 150);
    EXPECT_TRUE(second->edit->HasFocus());
}

TEST_F(TextEdits, TheCaretIsDrawnAfterTheLastGlyphAndBlinksOnScreen)
{
    IMEditBar* bar = MakeBar();
    bar->SetFocus(true);
    Type("Ab");
    const RECT c = CaretRect(bar->edit);
    const int x = 100 + c.left, top = 100 + c.top, bottom = 100 + c.bottom;
    ASSERT_GT(bottom - top, 10);
    auto frame = ReadFrame();
    for (int y = top; y < bottom; ++y)
        EXPECT_EQ(frame.At(x, y), kCaretColour) << "row " << y;
    EXPECT_EQ(frame.At(x + 1, (top + bottom) / 2), kWhite);   // nothing but background after it
    EXPECT_EQ(frame.At(x, bottom), kWhite);                   // one glyph tall, no more
    // The frame: a border pixel of the caret's colour around a white inside.
    EXPECT_EQ(frame.At(100, 100), kCaretColour);
    EXPECT_EQ(frame.At(299, 119), kCaretColour);
    EXPECT_EQ(frame.At(101, 101), kWhite);

    RunFor(500);   // blinked off after that pass drew; the next pass draws it gone
    Pass();
    frame = ReadFrame();
    EXPECT_EQ(frame.At(x, (top + bottom) / 2), kWhite);
}

TEST_F(TextEdits, ClosingTheFieldTakesItsCaretAndItsBlinkTimer)
{
    ASSERT_FALSE(window->HasTimers());
    IMEditBar* bar = MakeBar();
    // The caret blinks only in the focused field: no timer wakes the program for the others.
    EXPECT_FALSE(window->HasTimers());
    bar->SetFocus(true);
    EXPECT_TRUE(window->HasTimers());
    bar->SetFocus(false);
    EXPECT_FALSE(window->HasTimers());
    bar->SetFocus(true);
    bar->Close();
    Pass();
    EXPECT_EQ(window->LiveChildCount(), 0u);
    EXPECT_FALSE(window->HasTimers());

    // An edit on its own: destroying it removes its caret from the parent too.
    IMDialog* box = CreateDialog(window, 0, 0, 100, 30);
    auto* edit = new IMTextEdit(box);
    Pass();
    ASSERT_EQ(box->LiveChildCount(), 2u);
    edit->Destroy();
    Pass();
    EXPECT_EQ(box->LiveChildCount(), 0u);
    EXPECT_FALSE(window->HasTimers());
}

TEST_F(TextEdits, ASelectionIsReplacedErasedOrDroppedByTheFirstKeyOrClick)
{
    IMEditBar* bar = MakeBar();
    bar->SetFocus(true);
    IMTextEdit* edit = bar->edit;
    edit->caretFollowsClicks = true;
    // Pixels of the selection's background inside glyphs `from` … `to` − 1, as drawn now.
    auto selectionPixels = [&](int from, int to) {
        const auto frame = ReadFrame();
        int n = 0;
        for (int i = from; i < to; ++i) {
            const RECT g = edit->GetCharRect(i);
            const RECT e = edit->GetRect();
            for (int y = 100 + e.top + g.top; y < 100 + e.top + g.bottom; ++y)
                for (int x = 100 + e.left + g.left; x < 100 + e.left + g.right; ++x)
                    n += frame.At(x, y) == IMTextEdit::kSelectionBack;
        }
        return n;
    };

    struct Case {
        const char* what;
        std::function<void()> act;
        std::wstring text;
        int caret;
    };
    // A click on the right half of the third glyph puts the caret after it.
    auto clickThird = [&] {
        const RECT g = edit->GetCharRect(2), e = edit->GetRect();
        Click(100 + e.left + g.right - 2, 100 + e.top + (g.top + g.bottom) / 2);
    };
    const Case cases[] = {
        {"a typed letter", [&] { Type("З"); }, L"З.jpg", 1}, {"Backspace", [&] { Press(VK_BACK); }, L".jpg", 0},
        {"Delete", [&] { Press(VK_DELETE); }, L".jpg", 0},   {"Left", [&] { Press(VK_LEFT); }, L"Лето.jpg", 0},
        {"Right", [&] { Press(VK_RIGHT); }, L"Лето.jpg", 4}, {"Home", [&] { Press(VK_HOME); }, L"Лето.jpg", 0},
        {"End", [&] { Press(VK_END); }, L"Лето.jpg", 8},     {"a click", clickThird, L"Лето.jpg", 3},
    };
    for (const Case& c : cases) {
        bar->SetText(L"Лето.jpg");
        edit->Select(0, 4);
        Pass();
        ASSERT_TRUE(edit->HasSelection());
        EXPECT_EQ(edit->GetCaretPos(), 4) << c.what << ": the caret after the selection";
        EXPECT_GT(selectionPixels(0, 4), 20) << c.what << ": the selection is drawn behind its glyphs";
        EXPECT_EQ(selectionPixels(4, 8), 0) << c.what << ": and behind them alone";
        c.act();
        EXPECT_EQ(edit->GetText(), c.text) << c.what;
        EXPECT_EQ(edit->GetCaretPos(), c.caret) << c.what;
        EXPECT_FALSE(edit->HasSelection()) << c.what;
        EXPECT_EQ(selectionPixels(0, edit->GlyphCount()), 0) << c.what << ": nothing looks selected after";
        // A second key acts at the caret as ever.
        Type("ы");
        std::wstring expected = c.text;
        expected.insert(static_cast<std::size_t>(c.caret), L"ы");
        EXPECT_EQ(edit->GetText(), expected) << c.what;
    }

    // A field whose owner did not ask for it keeps its caret where it is on a click.
    edit->caretFollowsClicks = false;
    bar->SetText(L"Лето.jpg");
    clickThird();
    EXPECT_EQ(edit->GetCaretPos(), 8);
}
