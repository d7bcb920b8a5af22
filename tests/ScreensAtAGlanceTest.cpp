// What a child takes in at a glance: the key legend of the start screen reads in one row with nothing under
// another key's picture, each task screen names its task, and the example window looks unlike the drive
// being worked on, opens in front of it, shows its editing buttons greyed and closes by its own box.
#include "exercise/ExampleWindow.h"
#include "exercise/ScreenText.h"
#include "exercise/TaskCard.h"
#include "graphics/IMResourceManager.h"
#include "gui/IMNote.h"
#include "gui/IMTextureView.h"
#include "platform/resources/ResourceNames.h"
#include "support/ExercisePlay.h"
#include "vfs/FileEntry.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

class ScreensAtAGlance : public ExercisePlay {
protected:
    using Picture = IMStaticPictureBase<IMTextureView>;
    Picture* PictureOf(const std::wstring& texture)
    {
        return Find<Picture>([&](Picture* p) {
            const TextureEntry* e = g_engine->Entry(static_cast<unsigned>(p->GetTexture()));
            return p->HasTexture() && e && e->name == texture;
        });
    }
    static RECT OnScreen(IMControl* c)
    {
        const RECT r = c->GetRect();
        const POINT p = Screen(c->GetParent(), r.left, r.top);
        return RECT{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
    }
    static int ChannelsApart(std::uint32_t pixel, DWORD colour)
    {
        int worst = 0;
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(int(pixel >> shift & 0xFF) - int(colour >> shift & 0xFF)));
        return worst;
    }
    // Pixels of the text's rectangle drawn in the screens' dark blue, give or take the glyphs' smoothing.
    static long InkIn(const RECT& r)
    {
        const auto frame = platform::headless::ReadFrame();
        long ink = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                ink += ChannelsApart(frame.At(x, y), kScreenTextColour) < 40;
        return ink;
    }
    // The task screen's own title: a text of the screen itself, not the note's.
    ScreenText* TaskTitle(const std::wstring& title)
    {
        return Find<ScreenText>([&](ScreenText* t) { return t->GetText() == title && t->GetParent() == TaskScreen(); },
                                TaskScreen());
    }
    void ExpectTitleShown(int task)
    {
        SCOPED_TRACE("task " + std::to_string(task));
        const std::wstring title = L"Задание " + std::to_wstring(task);
        ScreenText* heading = TaskTitle(title);
        ASSERT_NE(heading, nullptr) << "the task screen names its task";
        const RECT r = OnScreen(heading);
        const RECT working = OnScreen(Explorer());
        const RECT noteButton = OnScreen(Button(kNoteButton));
        EXPECT_GE(r.left, working.right) << "beside the file manager, not over it";
        EXPECT_LE(r.right, 800);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.bottom, noteButton.top) << "above the three buttons";
        const int centre = (r.left + r.right) / 2, buttonsCentre = (noteButton.left + noteButton.right) / 2;
        EXPECT_LE(std::abs(centre - buttonsCentre), 1) << "centred over the buttons";
        EXPECT_EQ(heading->GetCharTextColour(0), kScreenTextColour);
        EXPECT_TRUE(heading->GetBold());
        EXPECT_EQ(heading->GetFontSize(), 18);
        Pass();
        EXPECT_GT(InkIn(r), 40) << "drawn";
        auto* note = Find<IMNote>([](IMNote*) { return true; }, TaskScreen());
        EXPECT_EQ(note, nullptr) << "the note still starts hidden";
    }
};

TEST_F(ScreensAtAGlance, KeyLegendReadsInOneRowWithNothingUnderTheNextKey)
{
    const std::vector<std::pair<std::wstring, std::wstring>> legend = {
        {L"EscButton", L"- пропустить инструкцию;"},
        {L"F1Button", L"- повторить инструкцию;"},
        {L"F12Button", L"- выход"},
    };
    LONG rightSoFar = OnScreen(Text(L"Клавиши:")).right;
    for (const auto& [key, words] : legend) {
        SCOPED_TRACE(std::string(key.begin(), key.end()));
        Picture* picture = PictureOf(key);
        ScreenText* text = Text(words);
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(text, nullptr);
        const RECT p = OnScreen(picture), t = OnScreen(text);
        EXPECT_GT(p.left, rightSoFar) << "the key comes after what stands before it";
        EXPECT_GT(t.left, p.right) << "its words after the key's picture";
        const RECT extent = text->GetSourceRect();
        EXPECT_GE(t.right - t.left, extent.right - extent.left) << "the words are not cut by their own box";
        // The words overlap no key picture of the row.
        for (const auto& other : legend) {
            const RECT o = OnScreen(PictureOf(other.first));
            const bool apart = t.right <= o.left || o.right <= t.left || t.bottom <= o.top || o.bottom <= t.top;
            EXPECT_TRUE(apart) << "the words run under the picture of "
                               << std::string(other.first.begin(), other.first.end());
        }
        EXPECT_LE(t.right, 800 - 10) << "the row ends inside the screen";
        EXPECT_GT(InkIn(t), 20);
        rightSoFar = t.right;
    }
}

TEST_F(ScreensAtAGlance, EachTaskScreenNamesItsTaskAboveTheButtons)
{
    Type("Маша");
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    ExpectTitleShown(1);
    // Task 2 opens on the very tree task 1 ended with: only its title says that something happened.
    ArrangeTheFirstTask();
    DoneAndPraise("task-2-begins");
    ExpectTitleShown(2);
    EXPECT_EQ(TaskTitle(L"Задание 1"), nullptr);
    TaskScreen()->Close();
    Pass();
    ExpectTitleShown(3);
}

TEST_F(ScreensAtAGlance, ExampleWindowHasItsCaptionAndTintAndOpensInFront)
{
    Type("Маша");
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    TaskScreen()->Close();
    Pass();
    // In task 2 the child has clicked in the working window, which brings it to the front, before asking
    // for the example.
    Click(Background());
    Click(Button(kExampleButton));
    Pass();
    auto* example = Find<IMFileViewDialog<XMLFileSystem>>(
        [](IMFileViewDialog<XMLFileSystem>* w) { return w->list->readOnly; }, TaskScreen());
    ASSERT_NE(example, nullptr) << "the example shows";
    ScreenText* caption = Text(L"Пример");
    ASSERT_NE(caption, nullptr) << "the example window has its caption";
    SaveFrame("example-in-front");

    const auto frame = platform::headless::ReadFrame();
    const RECT working = OnScreen(Explorer()), list = OnScreen(example->listPane), c = OnScreen(caption);
    // Both points lie where the working window is too: the example is seen there only when in front.
    const POINT inList{(list.left + list.right) / 2, (list.top + list.bottom) / 2};
    const POINT besideCaption{c.right + 20, (c.top + c.bottom) / 2};
    for (const POINT& p : {inList, besideCaption})
        ASSERT_TRUE(p.x > working.left && p.x < working.right && p.y > working.top && p.y < working.bottom);
    EXPECT_GT(InkIn(c), 20) << "the caption is drawn";
    const std::uint32_t workingWhite = frame.At(working.left + 300, working.bottom - 20);
    EXPECT_GT(ChannelsApart(frame.At(inList.x, inList.y), workingWhite), 12)
        << "the example's list has a tint of its own, in front of the working window";
    EXPECT_GT(ChannelsApart(frame.At(besideCaption.x, besideCaption.y), workingWhite), 40)
        << "the caption band stands out, in front of the working window";
    // Hidden and shown again, it is still in front.
    Click(Button(kExampleButton));
    Click(Explorer()->upButton);
    Click(Button(kExampleButton));
    Pass();
    EXPECT_GT(ChannelsApart(platform::headless::ReadFrame().At(inList.x, inList.y), workingWhite), 12);
}

TEST_F(ScreensAtAGlance, ExampleWindowGreysItsEditingButtonsAndClosesByItsOwnBox)
{
    Type("Маша");
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    Click(Button(kExampleButton));
    Pass();
    auto* example = Find<ExampleWindow>([](ExampleWindow*) { return true; }, TaskScreen());
    ASSERT_NE(example, nullptr) << "the example shows";
    IMFileViewDialog<XMLFileSystem>* shown = example->Explorer();
    const auto look = [](IMButton* b) {
        const TextureEntry* e = g_engine->Entry(static_cast<unsigned>(b->GetTexture()));
        return e ? e->name : std::wstring();
    };
    const std::pair<IMButton*, IMButton*> editing[] = {{shown->deleteButton, Explorer()->deleteButton},
                                                       {shown->cutButton, Explorer()->cutButton},
                                                       {shown->copyButton, Explorer()->copyButton},
                                                       {shown->pasteButton, Explorer()->pasteButton}};
    for (const auto& [greyed, live] : editing) {
        const std::wstring name = look(live);
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        EXPECT_FALSE(greyed->IsEnabled());
        EXPECT_TRUE(look(greyed).ends_with(L"_disabled")) << "drawn greyed";
        EXPECT_TRUE(live->IsEnabled()) << "the working window's stay live";
    }
    // Browsing the example still works.
    EXPECT_TRUE(shown->folderButton->IsEnabled());
    DoubleClick(Centre(shown->list->entries.front()->icon));
    EXPECT_TRUE(shown->upButton->IsEnabled());

    // Its close box sits in the caption band, right of the caption, and is drawn there.
    IMButton* close = example->CloseButton();
    ASSERT_NE(close, nullptr);
    const RECT box = OnScreen(close), band = OnScreen(example), caption = OnScreen(example->Caption());
    EXPECT_GE(box.left, caption.right);
    EXPECT_LE(box.right, band.right - 2);
    EXPECT_GE(box.top, band.top);
    EXPECT_LE(box.bottom, band.top + ExampleWindow::kCaptionHeight);
    EXPECT_GT(InkIn(box), 10) << "its cross is drawn";
    SaveFrame("example-close-box");
    Click(close);
    Pass();
    EXPECT_TRUE(example->IsHidden()) << "the box closes the example";
    EXPECT_FALSE(TaskScreen()->IsHidden());
    Click(Button(kExampleButton));
    Pass();
    EXPECT_FALSE(example->IsHidden()) << "«Пример» shows it again";
    Click(Button(kExampleButton));
    Pass();
    EXPECT_TRUE(example->IsHidden()) << "and hides it";
}

// A new task is announced by a large card over its screen, gone after two seconds or at the first click,
// which still does its work on the screen under the card.
TEST_F(ScreensAtAGlance, EachTaskOpensUnderALargeCardWithItsName)
{
    const auto card = [this] { return Find<TaskCard>([](TaskCard*) { return true; }, TaskScreen()); };
    const auto expectCard = [&](int task) {
        SCOPED_TRACE("task " + std::to_string(task));
        TaskCard* shown = card();
        ASSERT_NE(shown, nullptr) << "the card shows as the task begins";
        const std::wstring title = L"Задание " + std::to_wstring(task);
        auto* words = Find<ScreenText>([&](ScreenText* t) { return t->GetText() == title; }, shown);
        ASSERT_NE(words, nullptr);
        EXPECT_GE(words->GetFontSize(), 40) << "large";
        EXPECT_TRUE(words->GetBold());
        EXPECT_EQ(words->GetCharTextColour(0), kScreenTextColour);
        const RECT r = OnScreen(shown), w = OnScreen(words);
        EXPECT_LE(std::abs((r.left + r.right) / 2 - 400), 2) << "over the middle of the screen";
        EXPECT_LE(std::abs((r.top + r.bottom) / 2 - 300), 2);
        EXPECT_TRUE(w.left >= r.left && w.right <= r.right && w.top >= r.top && w.bottom <= r.bottom);
        Pass();
        EXPECT_GT(InkIn(w), 400) << "drawn over the screen";
    };

    Type("Маша");
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    expectCard(1);
    SaveFrame("task-card");
    Wait(1800);
    EXPECT_NE(card(), nullptr) << "shown for about two seconds";
    Wait(400);
    EXPECT_EQ(card(), nullptr) << "then the screen as it was";

    ArrangeTheFirstTask();
    DoneAndPraise("task-card-2-begins");
    expectCard(2);
    // The first click takes the card away and still selects the folder under it.
    Click(IconOf(L"Насекомые"));
    EXPECT_EQ(card(), nullptr);
    Pass();
    EXPECT_EQ(Selected(), (Names{L"Насекомые"})) << "the click went through to the folder";

    TaskScreen()->Close();
    Pass();
    expectCard(3);
}

// The task note opens where it hides none of the working window's files and folders, on the screen and
// left of the side buttons; once the child has dragged it elsewhere, it opens there again.
TEST_F(ScreensAtAGlance, TaskNoteOpensWhereItHidesNoItemOfTheWorkingWindow)
{
    const auto expectClear = [&](int task) -> IMNote* {
        SCOPED_TRACE("task " + std::to_string(task));
        Click(Button(kNoteButton));
        Pass();
        auto* note = Find<IMNote>([](IMNote*) { return true; }, TaskScreen());
        EXPECT_NE(note, nullptr) << "the note shows";
        if (!note)
            return nullptr;
        const RECT n = OnScreen(note);
        EXPECT_GE(n.left, 0);
        EXPECT_GE(n.top, 0);
        EXPECT_LE(n.bottom, 600);
        EXPECT_LE(n.right, OnScreen(Button(kFoldNoteButton)).left) << "left of the side buttons";
        const auto body = note->body->GetSourceRect();
        EXPECT_GE(n.bottom - n.top, body.bottom - body.top) << "the whole text shows";
        for (const auto& entry : FileList()->entries) {
            const RECT a = OnScreen(entry->icon), b = OnScreen(entry->label);
            for (const RECT& part : {a, b}) {
                const bool apart =
                    n.right <= part.left || part.right <= n.left || n.bottom <= part.top || part.bottom <= n.top;
                EXPECT_TRUE(apart) << "the note hides "
                                   << std::string(entry->label->GetText().begin(), entry->label->GetText().end());
            }
        }
        return note;
    };

    Type("Маша");
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    expectClear(1);
    SaveFrame("note-task-1");
    TaskScreen()->Close();
    Pass();
    IMNote* note = expectClear(2);
    ASSERT_NE(note, nullptr);
    SaveFrame("note-task-2");

    // Dragged by its title to where the child wants it, hidden and shown again: it stays there.
    const RECT before = OnScreen(note);
    Drag(POINT{before.left + 30, before.top + 6}, POINT{before.left + 30 + 40, before.top + 6 + 30});
    const RECT moved = OnScreen(note);
    ASSERT_EQ(moved.left, before.left + 40);
    Click(Button(kFoldNoteButton));
    Click(Button(kNoteButton));
    Pass();
    EXPECT_EQ(OnScreen(note).left, moved.left);
    EXPECT_EQ(OnScreen(note).top, moved.top);
}
