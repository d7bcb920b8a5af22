// Everything on a task screen within the child's reach, through real pointer and key events: pop-up menus
// open wholly inside the window and above the task's note, the note shows its whole text and its side
// button tells the truth about it, the keyboard reaches the screen below a closed exit menu, the list's hot
// keys work after a click in the folder tree, a menu command or Enter in the address field, an open menu has
// the keys to itself, closes on Esc and opens with no old row lit, and a wrong "done" shows where to look.
#include "exercise/ExampleHint.h"
#include "platform/resources/ResourceNames.h"
#include "support/ExercisePlay.h"
#include "support/LayoutCheck.h"

#include <functional>
#include <string>

namespace {

// Drives the real task screen with simulated clicks, drags and keys, then checks what the child
// would see and what the list holds. Most tests first walk from the start screen to the first
// task, because the working window and its list exist only from then on. Layout checks compare a
// control's full rectangle with the part left visible, while behaviour checks read the list's
// selection and clipboard and compare text dumps of the folder tree taken before and after. Screen
// objects are looked up through the fixture again whenever a step may have replaced them.
class TaskScreenReach : public ExercisePlay {
protected:
    void ToTheFirstTask()
    {
        // Enter takes the typed name and shows the instruction; Escape leaves that for the first
        // task. The function returns void because ASSERT_NE needs a plain return to leave by.
        Type("Мила");
        Press(VK_RETURN);
        Press(VK_ESCAPE);
        ASSERT_NE(Explorer(), nullptr);
    }
    static bool WhollyShown(IMControl* c)
    {
        // A control cut by its parent has a visible rectangle smaller than its full one, so all
        // four edges must agree. The window test is separate: a menu from x = 700 that is 150 wide
        // ends at 850 and fails against 800.
        const RECT r = LayoutCheck::ScreenRect(c);
        const RECT v = LayoutCheck::VisibleRect(c);
        return LayoutCheck::Inside(r, RECT{0, 0, 800, 600}) && v.left == r.left && v.top == r.top &&
               v.right == r.right && v.bottom == r.bottom;
    }
    static bool Contains(const RECT& r, POINT p)
    {
        // Half-open like a Win32 RECT: with {0, 0, 10, 10} the point (9, 9) is inside and (10, 9)
        // is not.
        return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
    }
    POINT RowOf(IMMenu* menu, const std::wstring& caption)
    {
        // The caption must match in full, shortcut text included, as in «Выделить все (Ctrl A)».
        for (const auto& item : menu->items)
            if (item->label->GetText() == caption)
                return Centre(item->label);
        // ADD_FAILURE marks the test failed but lets it run on, so a point must still be returned;
        // an ASSERT cannot be used in a function that returns a value.
        ADD_FAILURE() << "no such row";
        return POINT{0, 0};
    }
    IMNote* Note()
    {
        // Takes whatever note is found, hidden or collapsed ones too, so callers check for null
        // and for its state themselves.
        return Find<IMNote>([](IMNote*) { return true; });
    }
};

}

TEST_F(TaskScreenReach, ContextMenuNearTheListsCornerOpensWhollyInsideTheWindow)
{
    ToTheFirstTask();
    const RECT area = LayoutCheck::VisibleRect(FileList());
    // Four pixels from the corner leave no room for a menu that opens down and to the right, so it
    // has to be shifted to stay whole.
    Click(POINT{area.right - 4, area.bottom - 4}, kRightButton);
    IMMenu* menu = FileList()->contextMenu;
    ASSERT_FALSE(menu->IsHidden());
    EXPECT_TRUE(WhollyShown(menu)) << "moved up and left to stay whole";
    Choose(menu, L"Создать Папку");
    ASSERT_NE(FileList()->renameField, nullptr) << "the only enabled row over empty space is reached";
    // Enter accepts the suggested name, which the next check finds in the list; Index gives -1 for
    // a name that is not there.
    Press(VK_RETURN);
    EXPECT_GE(Index(L"Новая папка"), 0);
}

TEST_F(TaskScreenReach, MenusLieAboveTheTasksNote)
{
    ToTheFirstTask();
    Click(Button(kNoteButton));
    IMNote* note = Note();
    ASSERT_NE(note, nullptr);
    // The note opens clear of the items; put where the child could drag it, over the first file's menu.
    note->MoveTo(100, 100);
    Click(IconOf(L"Бабочка.jpg"), kRightButton);
    const POINT copy = RowOf(FileList()->contextMenu, L"Копировать");
    // Without this overlap the click would reach the menu whatever the stacking order, and the
    // test would prove nothing.
    ASSERT_TRUE(Contains(LayoutCheck::VisibleRect(note), copy)) << "the row lies over the note";
    Choose(FileList()->contextMenu, L"Копировать");
    EXPECT_EQ(FileList()->clipboardNames, (Names{L"Бабочка.jpg"})) << "the row, not the note, took the click";

    // The window's own menu too.
    note->MoveTo(30, 60);
    Click(Explorer()->editLabel);
    const POINT all = RowOf(Explorer()->editMenu, L"Выделить все (Ctrl A)");
    ASSERT_TRUE(Contains(LayoutCheck::VisibleRect(note), all));
    Choose(Explorer()->editMenu, L"Выделить все (Ctrl A)");
    EXPECT_EQ(FileList()->selection.size(), FileList()->entries.size());
}

TEST_F(TaskScreenReach, DropMenuOverTheRightHandColumnOpensWholly)
{
    ToTheFirstTask();
    // One cell's width is set aside before dividing: a list 500 wide with cells of 100 gives (500
    // - 100) / 100 = 4 columns. The last has index 3 and holds icons whose left edge is from 300
    // to 399.
    const int columns = (FileList()->Width() - FileList()->cellWidth) / FileList()->cellWidth;
    auto lastColumnFolder = [&]() -> std::wstring {
        for (const auto& entry : FileList()->entries)
            if (entry->isFolder && entry->icon->GetRect().left / FileList()->cellWidth == columns - 1)
                return entry->label->GetText();
        return L"";
    };
    // Folders are added only until one stands in the last column, and no more of them than there
    // are columns; the assertion below reports if none got there.
    for (int n = 1; n <= columns && lastColumnFolder().empty(); ++n)
        MakeFolder("Папка " + std::to_string(n));
    const std::wstring folder = lastColumnFolder();
    ASSERT_FALSE(folder.empty());
    Click(IconOf(L"Лето.jpg"));
    Drag(IconOf(L"Лето.jpg"), IconOf(folder), kRightButton);
    ASSERT_NE(FileList()->dropMenu, nullptr);
    Pass();
    EXPECT_TRUE(WhollyShown(FileList()->dropMenu)) << "not a sliver at the pane's edge";
    Choose(FileList()->dropMenu, L"Переместить");
    EXPECT_EQ(Index(L"Лето.jpg"), -1);
    // The dump writes a folder as its name with the contents in braces, so this finds the file as
    // the folder's sole item. Together with its absence from the list above, that tells a move
    // from a copy.
    EXPECT_NE(Tree().find(folder + L"{Лето.jpg}"), std::wstring::npos);
}

TEST_F(TaskScreenReach, TheNoteShowsItsWholeTextAndItsSideButtonFollowsIt)
{
    ToTheFirstTask();
    // The screen is looked up afresh for the second close, since the first one ends the screen it
    // was called on.
    TaskScreen()->Close();
    Pass();
    TaskScreen()->Close();
    Pass();
    Click(Button(kNoteButton));
    IMNote* note = Note();
    ASSERT_NE(note, nullptr);
    const int last = note->body->GlyphCount() - 1;
    // Makes sure the glyph measured below really is the end of the text, the ellipsis that closes
    // the example line.
    ASSERT_EQ(note->body->GetChar(last), L'…');
    const RECT body = LayoutCheck::ScreenRect(note->body);
    const RECT ellipsis = note->body->GetCharRect(last);
    const RECT shown = LayoutCheck::VisibleRect(note->body);
    // The glyph's rectangle is relative to the body, so the body's top is added to get a screen
    // position: a top of 120 and a glyph bottom of 200 give 320, which must not pass the visible
    // bottom.
    EXPECT_LE(body.top + ellipsis.bottom, shown.bottom) << "the example line's end shows";
    EXPECT_TRUE(LayoutCheck::Inside(LayoutCheck::ScreenRect(note), RECT{0, 0, 800, 600}));

    // Collapsed by its own button: the side button offers to show the task, and does.
    Click(note->hideButton);
    // Collapsed and hidden are separate states: the note's own button toggles expanded, while the
    // side button can hide the note altogether. The fold button exists only while the note is
    // shown in full.
    EXPECT_FALSE(note->expanded);
    EXPECT_EQ(Button(kFoldNoteButton), nullptr);
    ASSERT_NE(Button(kNoteButton), nullptr);
    Click(Button(kNoteButton));
    EXPECT_TRUE(note->expanded);
    EXPECT_FALSE(note->IsHidden());
    ASSERT_NE(Button(kFoldNoteButton), nullptr);
    Click(note->hideButton);
    Click(note->hideButton);
    EXPECT_NE(Button(kFoldNoteButton), nullptr) << "expanded again, the side button hides it";
    Click(Button(kFoldNoteButton));
    EXPECT_TRUE(note->IsHidden());
    EXPECT_NE(Button(kNoteButton), nullptr);
}

TEST_F(TaskScreenReach, EnterStartsAfterTheExitMenuIsCancelled)
{
    Type("Мила");
    Press(VK_F12);
    Click(Button(L"CancelButton"));
    Pass();
    ASSERT_EQ(app->exitMenu, nullptr);
    // Nothing is clicked between cancelling and Enter, so the key gets through only if closing the
    // menu gave the focus back.
    Press(VK_RETURN);
    EXPECT_TRUE(app->instructionShowing) << "the keyboard went back to the start screen";
}

TEST_F(TaskScreenReach, ListHotKeysWorkAfterTheTreeAMenuCommandOrTheAddressField)
{
    ToTheFirstTask();
    Click(Explorer()->folderButton);
    ASSERT_FALSE(Explorer()->treePane->IsHidden());
    struct Way {
        const char* what;
        // Each way moves the focus or runs a command outside the list's own keys; the shared loop
        // then tries the same hot keys after it.
        std::function<void()> take;
    };
    const Way ways[] = {
        {"a click in the folder tree",
         [&] {
             const RECT tree = LayoutCheck::VisibleRect(Explorer()->treePane);
             Click(POINT{(tree.left + tree.right) / 2, tree.bottom - 10});
             // Confirms that the focus really left the list; otherwise the hot keys would work
             // trivially.
             ASSERT_EQ(Explorer()->FocusChild(), Explorer()->treePane);
         }},
        {"a click on the list's scroll bar",
         [&] {
             Click(Centre(Explorer()->scrollBar));
             ASSERT_EQ(Explorer()->FocusChild(), Explorer()->scrollBar);
         }},
        {"«Правка» → «Выделить все»",
         [&] {
             Click(Explorer()->editLabel);
             Choose(Explorer()->editMenu, L"Выделить все (Ctrl A)");
         }},
        {"«Правка» → «Копировать»",
         [&] {
             Click(Explorer()->editLabel);
             Choose(Explorer()->editMenu, L"Копировать (Ctrl C)");
         }},
        {"the context menu's «Копировать»",
         [&] {
             Click(IconOf(L"Лето.jpg"), kRightButton);
             Choose(FileList()->contextMenu, L"Копировать");
         }},
        {"Enter in the address field",
         [&] {
             Click(Explorer()->addressField);
             Press(VK_RETURN);
         }},
        {"a click on the task's note",
         [&] {
             // The note may be missing, hidden or collapsed at this point, and the same side
             // button brings it up in full from each of these.
             if (!Note() || Note()->IsHidden() || !Note()->expanded)
                 Click(Button(kNoteButton));
             ASSERT_NE(Note(), nullptr);
             Click(Centre(Note()->body));
         }},
    };
    const std::wstring tree = Tree();
    for (const Way& way : ways) {
        // Starts each round from one selected file, so the previous round's Ctrl+A cannot count.
        // After «Выделить все» everything is selected already, and there Ctrl+X and Ctrl+V carry
        // the check.
        Click(IconOf(L"Лето.jpg"));
        way.take();
        Ctrl('A');
        EXPECT_EQ(FileList()->selection.size(), FileList()->entries.size()) << way.what << ": Ctrl+A";
        Ctrl('X');
        EXPECT_EQ(FileList()->clipboardNames.size(), FileList()->entries.size()) << way.what << ": Ctrl+X";
        // Zero means cut. The «Копировать» ways leave one copied file on the clipboard, so the
        // count and this flag show that Ctrl+X replaced it.
        EXPECT_EQ(FileList()->clipboardIsCopy, 0) << way.what << ": Ctrl+X";
        // Pasted where they are, cut items stay and the clipboard empties.
        Ctrl('V');
        EXPECT_TRUE(FileList()->clipboardNames.empty()) << way.what << ": Ctrl+V";
        EXPECT_EQ(Tree(), tree) << way.what;
    }
    Click(Note()->hideButton);

    // Typing in the address field is not taken for the list's keys.
    Click(IconOf(L"Лето.jpg"));
    Click(Explorer()->addressField);
    Press(VK_F2);
    // A file is selected, so F2 reaching the list would have opened its rename field.
    EXPECT_EQ(FileList()->renameField, nullptr);
}

TEST_F(TaskScreenReach, AnOpenMenuHasTheKeysClosesOnEscAndOpensWithNoOldRowLit)
{
    ToTheFirstTask();
    struct Case {
        const char* what;
        // Returns the menu instead of storing it, because the drop menu comes into being with the
        // drag and its pointer has to be fetched after each opening.
        std::function<IMMenu*()> open;
    };
    const Case cases[] = {
        {"«Файл»",
         [&] {
             Click(Explorer()->fileLabel);
             return Explorer()->fileMenu;
         }},
        {"«Правка»",
         [&] {
             Click(Explorer()->editLabel);
             return Explorer()->editMenu;
         }},
        {"the context menu",
         [&] {
             Click(IconOf(L"Лето.jpg"), kRightButton);
             return FileList()->contextMenu;
         }},
        {"the drop menu",
         [&] {
             Drag(IconOf(L"Лето.jpg"), IconOf(L"Жуки"), kRightButton);
             Pass();
             return FileList()->dropMenu;
         }},
    };
    // The folder is the drop menu's target and must exist before the tree is recorded below, or
    // every comparison with that record would fail.
    MakeFolder("Жуки");
    IMDialogBase<IMEmptyView>* screen = TaskScreen();
    const std::wstring tree = Tree();
    for (const Case& c : cases) {
        Click(IconOf(L"Лето.jpg"));
        IMMenu* menu = c.open();
        ASSERT_NE(menu, nullptr) << c.what;
        ASSERT_FALSE(menu->IsHidden()) << c.what;
        EXPECT_EQ(menu->HighlightedRow(), -1) << c.what;
        // The pointer over the first row lights it.
        Move(Centre(menu->items.front()->label));
        EXPECT_EQ(menu->HighlightedRow(), 0) << c.what;

        // While it is open, keys are the menu's: the list underneath takes none.
        Ctrl('A');
        // Exactly one file was selected before opening, so a Ctrl+A that leaked through to the
        // list would show here as a longer selection.
        EXPECT_EQ(Selected(), Names{L"Лето.jpg"}) << c.what;
        Press(VK_ESCAPE);
        EXPECT_TRUE(menu->IsHidden()) << c.what << ": Esc closes it";
        EXPECT_EQ(TaskScreen(), screen) << c.what << ": and does nothing else";
        EXPECT_EQ(Tree(), tree) << c.what << ": no row ran";
        EXPECT_EQ(Item(L"Лето.jpg").icon->GetColour(), IMvfs<XMLFileSystem>::kSelected.icon) << c.what;
        Ctrl('A');
        EXPECT_EQ(FileList()->selection.size(), FileList()->entries.size())
            << c.what << ": the keys are the list's again";

        // Opened again with the pointer off its rows, no row is lit, the last one used included.
        Click(IconOf(L"Лето.jpg"));
        menu = c.open();
        ASSERT_NE(menu, nullptr) << c.what;
        ASSERT_FALSE(menu->IsHidden()) << c.what;
        EXPECT_EQ(menu->HighlightedRow(), -1) << c.what;
        // Checks the drawn highlight as well as the row index, since a stale bar could stay
        // visible with no row current.
        EXPECT_TRUE(menu->maskMiddle->IsHidden()) << c.what;
        Press(VK_ESCAPE);
    }
}

TEST_F(TaskScreenReach, AWrongDoneFlashesTheExampleButton)
{
    ToTheFirstTask();
    IMButton* example = Button(kExampleButton);
    ASSERT_NE(example, nullptr);
    const std::wstring untouched = Tree();
    Click(Button(kDoneButton));
    EXPECT_TRUE(ErrorSoundPlaying()) << "the sound stays";
    EXPECT_EQ(example->StateTexture(0), kExampleButtonHover) << "the example button lights up";
    std::vector<std::wstring> looks;
    for (int t = 0; t < 10; ++t) {
        // Samples the button once per flash step, ten in all. One lit sample is enough to show
        // flashing, but the last must be the resting picture, so the flashing has to end within
        // these steps.
        Wait(ExampleHint::kStepMs, ExampleHint::kStepMs / 4);
        looks.push_back(example->StateTexture(0));
    }
    EXPECT_NE(std::count(looks.begin(), looks.end(), kExampleButtonHover), 0) << "it flashes";
    EXPECT_EQ(looks.back(), kExampleButton) << "and calms down";
    EXPECT_EQ(Tree(), untouched);
    EXPECT_EQ(Cloud(), nullptr);
    EXPECT_NE(TaskScreen(), nullptr);
}

TEST_F(TaskScreenReach, TheWindowsMenuGoesAwayOnAPressOutsideTheWindow)
{
    ToTheFirstTask();
    Click(Explorer()->fileLabel);
    ASSERT_FALSE(Explorer()->fileMenu->IsHidden());
    Click(Button(kExampleButton));
    EXPECT_TRUE(Explorer()->fileMenu->IsHidden()) << "it does not float over the example or the praise";

    // The example window's menu goes when the window is put away.
    auto* example =
        Find<IMFileViewDialog<XMLFileSystem>>([](IMFileViewDialog<XMLFileSystem>* w) { return w->list->readOnly; });
    // The example and the working window share this type; the read-only list is what picks out the
    // example.
    ASSERT_NE(example, nullptr);
    Click(POINT{610, 200});   // the strip the working window leaves free: the example comes to the front
    Click(example->fileLabel);
    ASSERT_FALSE(example->fileMenu->IsHidden());
    // Hidden by a direct call with no click outside the menu, so the window itself has to close
    // its menu.
    example->Hide();
    EXPECT_TRUE(example->fileMenu->IsHidden());
}
