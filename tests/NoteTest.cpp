// The note panel: layout and re-wrapping, collapsing by its button, dragging by any part with the parent
// anywhere, the end of a drag, and its reference to the button picture.
#include "gui/IMNote.h"
#include "support/HeadlessProgram.h"

#include <cstring>

using platform::headless::PushMouseButton;
using platform::headless::PushMouseMove;

namespace {

const wchar_t kBody[] = L"Создай на диске C: папку «Времена года» и перемести в неё все картинки с временами года.";

int RefCount(const wchar_t* texture)
{
    const TextureEntry* entry = g_engine->Entry(g_engine->FindTexture(texture));
    return entry ? entry->refCount : 0;
}

class Note : public HeadlessProgram {
protected:
    // A note set up as the task screen does it, inside `parent`.
    IMNote* MakeNote(IMDialog* parent)
    {
        IMNote* note = new IMNote(parent);
        note->title->SetText(L"Задание 1");
        note->body->SetText(kBody);
        note->MoveTo(100, 100);
        note->Resize(200, 200);
        Pass();
        return note;
    }
    void At(int x, int y)
    {
        PushMouseMove(x, y);
        Pass();
    }
    void Button(bool down, int x, int y)
    {
        clock->AdvanceMs(1000);   // never a double click
        PushMouseButton(1, down, x, y);
        Pass();
    }
    // Screen position of a point given in the note's own coordinates.
    static POINT OnScreen(IMNote* note, int x, int y)
    {
        POINT p{note->GetRect().left + x, note->GetRect().top + y};
        for (IMDialog* c = note->GetParent(); c; c = c->GetParent()) {
            p.x += c->GetRect().left;
            p.y += c->GetRect().top;
        }
        return p;
    }
    // Widest right edge of the body's glyphs and its number of lines.
    static int RightmostGlyph(IMNote* note)
    {
        int right = 0;
        for (int i = 0; i < note->body->GlyphCount(); ++i)
            right = std::max<int>(right, note->body->GetCharRect(i).right);
        return right;
    }
};

}

TEST_F(Note, PartsAreLaidOutForTheSize)
{
    IMNote* note = MakeNote(window);
    EXPECT_EQ(note->GetParent(), window);
    EXPECT_EQ(window->GetChildLayer(note), 2);
    const int t = note->title->GetSourceRect().bottom;
    ASSERT_GT(t, 0);
    EXPECT_EQ(note->background->GetRect(), (RECT{0, 0, 200, 200}));
    EXPECT_EQ(note->background->GetColour(), 0xFFFFFF80u);
    EXPECT_EQ(note->hideButton->GetRect(), (RECT{185, 1, 199, 15}));
    EXPECT_EQ(note->title->GetRect(), (RECT{1, 1, 1 + 200 - 14 - 3, 1 + t}));
    EXPECT_EQ(note->body->GetRect(), (RECT{1, t, 199, 199}));
    EXPECT_TRUE(note->title->GetBold());
    EXPECT_EQ(note->title->GetCharTextColour(0), 0xFF000000u);
    EXPECT_EQ(note->body->GetCharTextColour(0), 0xFF000000u);
    EXPECT_EQ(note->body->GetBackColour(), 0xFFFFFF80u);
    EXPECT_TRUE(note->expanded);
}

TEST_F(Note, TheButtonCollapsesToTheTitleAndRestoresTheHeight)
{
    IMNote* note = MakeNote(window);
    note->Resize(200, 170);
    const int titleHeight = note->title->Height();
    const POINT button = OnScreen(note, 185 + 7, 1 + 7);
    // The last row of the panel shows only the light yellow background.
    Pass();
    EXPECT_EQ(platform::headless::ReadFrame().At(150, 269), 0xFFFFFF80u);
    At(button.x, button.y);
    Button(true, button.x, button.y);
    Button(false, button.x, button.y);
    EXPECT_FALSE(note->expanded);
    EXPECT_EQ(note->GetRect(), (RECT{100, 100, 300, 100 + titleHeight}));
    EXPECT_EQ(note->body->Height(), -1);
    EXPECT_EQ(note->hideButton->GetRect(), (RECT{185, 1, 199, 15}));

    // Below the title line the screen no longer shows the note.
    Pass();
    EXPECT_NE(platform::headless::ReadFrame().At(150, 269), 0xFFFFFF80u);

    Button(true, button.x, button.y);
    Button(false, button.x, button.y);
    EXPECT_TRUE(note->expanded);
    EXPECT_EQ(note->GetRect(), (RECT{100, 100, 300, 270}));
    EXPECT_EQ(note->body->GetRect().bottom, 169);
}

TEST_F(Note, ResizingReWrapsTheBodyAndTheSameRectangleChangesNothing)
{
    IMNote* note = MakeNote(window);
    const std::size_t wideLines = note->body->LineStarts().size();
    EXPECT_GT(wideLines, 1u);
    EXPECT_LE(RightmostGlyph(note), note->body->Width());

    note->Resize(120, 200);
    EXPECT_EQ(note->body->Width(), 118);
    EXPECT_GT(note->body->LineStarts().size(), wideLines);
    EXPECT_LE(RightmostGlyph(note), 118);
    EXPECT_EQ(note->hideButton->GetRect().left, 120 - 14 - 1);

    Pass();
    int invalidations = 0;
    note->ConnectInvalidated([&](const IMEvent&) {
        ++invalidations;
        return 0L;
    });
    note->body->ConnectInvalidated([&](const IMEvent&) {
        ++invalidations;
        return 0L;
    });
    const std::vector<int> lines = note->body->LineStarts();
    note->SetRect(note->GetRect());
    EXPECT_EQ(invalidations, 0);
    EXPECT_FALSE(window->IsDirty());
    EXPECT_EQ(note->body->LineStarts(), lines);
    // Moving keeps the size, so the parts stay where they are inside.
    note->MoveTo(150, 150);
    EXPECT_EQ(note->body->LineStarts(), lines);
    EXPECT_EQ(note->body->GetRect().right, 119);
}

TEST_F(Note, DraggingByAnyPartMovesByExactlyThePointersMovement)
{
    struct Grab {
        const char* part;
        int x, y;   // in the note's coordinates
    };
    const Grab grabs[] = {{"title", 30, 8}, {"body", 60, 80}, {"background", 100, 199}};
    struct Parent {
        const char* where;
        int left, top;   // 0, 0: the window itself
    };
    for (const Parent place : {Parent{"at the origin", 0, 0}, Parent{"placed away", 60, 40}}) {
        IMDialog* parent = place.left == 0 ? window : CreateDialog(window, place.left, place.top, 600, 500);
        IMNote* note = MakeNote(parent);
        for (const Grab& grab : grabs) {
            SCOPED_TRACE(std::string(place.where) + ", by the " + grab.part);
            note->MoveTo(100, 100);
            Pass();
            const POINT p = OnScreen(note, grab.x, grab.y);
            At(p.x, p.y);
            Button(true, p.x, p.y);
            At(p.x + 7, p.y + 3);
            EXPECT_EQ(note->GetPosition(), (POINT{107, 103}));
            At(p.x + 37, p.y - 23);
            EXPECT_EQ(note->GetPosition(), (POINT{137, 77}));
            Button(false, p.x + 37, p.y - 23);
            At(p.x + 60, p.y);   // the release ended the drag
            EXPECT_EQ(note->GetPosition(), (POINT{137, 77}));
        }
        if (parent != window)
            parent->Close();
        else
            note->Close();
        Pass();
    }
}

TEST_F(Note, LeavingTheParentEndsTheDrag)
{
    IMDialog* parent = CreateDialog(window, 60, 40, 500, 400);
    IMNote* note = MakeNote(parent);
    const POINT p = OnScreen(note, 30, 8);
    At(p.x, p.y);
    Button(true, p.x, p.y);
    At(p.x + 10, p.y + 10);
    EXPECT_EQ(note->GetPosition(), (POINT{110, 110}));
    At(700, p.y + 10);   // outside the parent
    EXPECT_EQ(note->GetPosition(), (POINT{110, 110}));
    At(p.x + 50, p.y + 50);   // back inside with the button still held
    EXPECT_EQ(note->GetPosition(), (POINT{110, 110}));
    EXPECT_FALSE(note->dragConnection.connected());
}

TEST_F(Note, APressOnTheButtonDragsAndTheClickThenToggles)
{
    IMNote* note = MakeNote(window);
    const POINT b = OnScreen(note, 185 + 7, 1 + 7);
    At(b.x, b.y);
    Button(true, b.x, b.y);
    At(b.x + 15, b.y + 5);
    EXPECT_EQ(note->GetPosition(), (POINT{115, 105}));
    EXPECT_TRUE(note->expanded);
    Button(false, b.x + 15, b.y + 5);   // still over the button, which moved with the note
    EXPECT_FALSE(note->expanded);
    EXPECT_FALSE(note->dragConnection.connected());
    At(b.x + 40, b.y + 40);
    EXPECT_EQ(note->GetPosition(), (POINT{115, 105}));
}

TEST_F(Note, EachNoteHoldsOneReferenceToTheBuiltInButtonPicture)
{
    ASSERT_EQ(RefCount(L"IMNoteHideButton"), 0);
    IMNote* first = MakeNote(window);
    // The note's own reference and the button's.
    EXPECT_EQ(RefCount(L"IMNoteHideButton"), 2);
    g_engine->SyncCopy(g_engine->FindTexture(L"IMNoteHideButton"));
    const TextureEntry* picture = g_engine->Entry(g_engine->FindTexture(L"IMNoteHideButton"));
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->HasCopy());
    // The program's picture (an opaque black frame round a transparent square), not the placeholder.
    const auto pixel = [picture](int x, int y) {
        std::uint32_t p;
        std::memcpy(&p, &picture->sysCopy[static_cast<std::size_t>(y) * picture->sysPitch + x * 4], 4);
        return p;
    };
    EXPECT_EQ(pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(pixel(5, 5) >> 24, 0u);

    IMNote* second = MakeNote(window);
    EXPECT_EQ(RefCount(L"IMNoteHideButton"), 4);

    // Closing a note in the middle of a drag leaves nothing behind that a later move could reach.
    const POINT p = OnScreen(second, 30, 8);
    At(p.x, p.y);
    Button(true, p.x, p.y);
    second->Close();
    Pass();
    EXPECT_EQ(RefCount(L"IMNoteHideButton"), 2);
    At(p.x + 20, p.y + 20);
    Button(false, p.x + 20, p.y + 20);
    first->Close();
    Pass();
    EXPECT_EQ(RefCount(L"IMNoteHideButton"), 0);
}
