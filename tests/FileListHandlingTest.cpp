// The file list as an unsteady child handles it, through real pointer and key events: a double click or a
// drag on a selected name never turns into a rename, a press soon after a click on the same file still drags
// it, a press with no move before it reaches what now lies under the pointer, dropped items settle in free
// cells of the grid, the rename field stays in the pane and on its item however the text comes, opens with the
// name selected for the first letter to replace and keeps its frame and caret when emptied, keys typed into it
// are its own, a drag shows its target folder and a drop on a folder that is itself selected moves the others
// into it; and the first task solved that way, with double clicks on selected folders, drags by the name and
// loose drops.
#include "support/ExercisePlay.h"
#include "support/ExplorerOnDrive.h"
#include "xml/SafeXmlParser.h"

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::wstring>;

bool Overlap(const RECT& a, const RECT& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

class FileListHandling : public ExplorerOnDrive {
protected:
    // A point of the list's white background in the strip the grid keeps free at the right, where no item
    // ever settles.
    POINT Background() { return Screen(list, list->Width() - 4, 250); }
    void WaitDoubleClickTime()
    {
        clock->AdvanceMs(GetDoubleClickTime() + 1);
        Pass();
    }

    // The fault of the grid now: an item's icon over another's, off its cell, or outside the list; or "".
    std::string GridFault()
    {
        const auto& entries = list->entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const RECT a = entries[i]->icon->GetRect();
            const std::string name = NarrowForMessage(ToXmlString(entries[i]->label->GetText()).c_str());
            if (a.left < 0 || a.top < 0 || a.right > list->Width() || a.bottom > list->Height())
                return name + " lies outside the list";
            if (a.left % 92 != 92 / 2 - 61 / 2 || a.top % 92 != 0)
                return name + " lies off the grid";
            for (std::size_t j = i + 1; j < entries.size(); ++j)
                if (Overlap(a, entries[j]->icon->GetRect()))
                    return name + " lies over another item";
        }
        return "";
    }
    // The grid cell (column, row) of an item's icon.
    POINT CellOf(const std::wstring& name)
    {
        const POINT at = Item(name).icon->GetPosition();
        return POINT{at.x / 92, at.y / 92};
    }
};

}

TEST_F(FileListHandling, DoubleClickAndDragOnASelectedNameNeverRename)
{
    // A double click on the name of a selected folder opens it.
    Click(IconOf(L"Времена года"));
    DoubleClick(LabelOf(L"Времена года"));
    EXPECT_EQ(list->GetPath(), L"C:\\Времена года");
    EXPECT_EQ(list->renameField, nullptr);
    WaitDoubleClickTime();
    EXPECT_EQ(list->renameField, nullptr) << "and no rename starts afterwards";
    Click(Centre(explorer->upButton));

    // A selected file dragged by its name moves.
    Click(IconOf(L"Бабочка.jpg"));
    Drag(LabelOf(L"Бабочка.jpg"), IconOf(L"Музыка"));
    EXPECT_EQ(list->renameField, nullptr);
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима.jpg Лето{}} Музыка{Бабочка.jpg} Вертолет.wav Весна.txt Зима.jpg}");
    WaitDoubleClickTime();
    EXPECT_EQ(list->renameField, nullptr);

    // A slow second click on the name still renames, once the double-click time is over; a press elsewhere
    // before then takes it back.
    Click(IconOf(L"Весна.txt"));
    Click(LabelOf(L"Весна.txt"));
    EXPECT_EQ(list->renameField, nullptr) << "not before a double click is ruled out";
    WaitDoubleClickTime();
    ASSERT_NE(list->renameField, nullptr);
    EXPECT_EQ(list->renameField->GetText(), L"Весна.txt");
    EXPECT_TRUE(Selected().empty());
    Press(VK_ESCAPE);
    Click(IconOf(L"Весна.txt"));
    Click(LabelOf(L"Весна.txt"));
    clock->AdvanceMs(100);
    Click(IconOf(L"Зима.jpg"));
    WaitDoubleClickTime();
    EXPECT_EQ(list->renameField, nullptr);
    EXPECT_EQ(Selected(), Names{L"Зима.jpg"});
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима.jpg Лето{}} Музыка{Бабочка.jpg} Вертолет.wav Весна.txt Зима.jpg}");
}

TEST_F(FileListHandling, APressSoonAfterAClickOnTheSameFileStillDrags)
{
    // The pointer stands still between the click and the press, as a child's hand does, and the press comes
    // within the double-click time: the press is the second of a double click, and it still drags.
    struct Case {
        const char* what;
        const wchar_t* first;   // clicked first, plainly
        const wchar_t* added;   // then Ctrl+clicked, or null
        bool byName;
    };
    const Case cases[] = {
        {"a file held by its icon", L"Бабочка.jpg", nullptr, false},
        {"a file held by its name", L"Вертолет.wav", nullptr, true},
        {"two files, held by the one Ctrl+clicked last", L"Весна.txt", L"Зима.jpg", false},
    };
    for (const Case& c : cases) {
        const std::wstring held = c.added ? c.added : c.first;
        const POINT from = c.byName ? LabelOf(held) : IconOf(held);
        const POINT to = IconOf(L"Музыка");
        if (c.added) {
            Click(IconOf(c.first));
            CtrlClick(from);
        } else {
            Click(from);
        }
        clock->AdvanceMs(300);
        PointerButton(kLeftButton, true, from);
        for (int step = 1; step <= 4; ++step)
            Move(POINT{from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4});
        PointerButton(kLeftButton, false, to);
        EXPECT_EQ(Index(held), -1) << c.what << ": still in the folder shown";
        EXPECT_EQ(list->renameField, nullptr) << c.what;
        WaitDoubleClickTime();
    }
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима.jpg Лето{}} Музыка{Бабочка.jpg Вертолет.wav Весна.txt Зима.jpg}}");
}

TEST_F(FileListHandling, APressWithNoMoveReachesWhatNowLiesUnderThePointer)
{
    // A folder opened by a double click: its first file lies where the folder was.
    const POINT p = IconOf(L"Времена года");
    DoubleClick(p);
    ASSERT_EQ(list->GetPath(), L"C:\\Времена года");
    Passes(2);
    const RECT icon = Item(L"Зима.jpg").icon->GetRect();
    const POINT local{p.x - Screen(list, 0, 0).x, p.y - Screen(list, 0, 0).y};
    ASSERT_TRUE(icon.left <= local.x && local.x < icon.right && icon.top <= local.y && local.y < icon.bottom);
    clock->AdvanceMs(1000);
    PointerButton(kLeftButton, true, p);
    PointerButton(kLeftButton, false, p);
    EXPECT_EQ(Selected(), Names{L"Зима.jpg"});

    // A menu closing over the list: its row "Вставить" lies over a folder's icon, and choosing it with an
    // empty clipboard lists the folder anew; the next press there reaches the folder.
    Click(Centre(explorer->upButton));
    Click(Centre(explorer->editLabel));
    IMMenuItem* row = explorer->editMenu->items.at(2).get();
    ASSERT_EQ(row->label->GetText(), L"Вставить (Ctrl V)");
    const POINT q{IconOf(L"Музыка").x, Centre(row->label).y};
    const RECT under = Item(L"Музыка").icon->GetRect();
    const POINT inList{q.x - Screen(list, 0, 0).x, q.y - Screen(list, 0, 0).y};
    ASSERT_TRUE(under.left <= inList.x && inList.x < under.right && under.top <= inList.y && inList.y < under.bottom)
        << "the row must lie over the folder's icon";
    Click(q);
    ASSERT_TRUE(explorer->editMenu->IsHidden());
    clock->AdvanceMs(1000);
    PointerButton(kLeftButton, true, q);
    PointerButton(kLeftButton, false, q);
    EXPECT_EQ(Selected(), Names{L"Музыка"});
}

TEST_F(FileListHandling, DroppedItemsTakeTheNearestFreeCells)
{
    // One row of six items in a list six cells wide; dropped on the fifth, Бабочка.jpg takes the cell below.
    ASSERT_EQ(CellOf(L"Весна.txt").y, 0);
    ASSERT_EQ(CellOf(L"Весна.txt").x, 4);
    const POINT others = Item(L"Вертолет.wav").icon->GetPosition();
    Click(IconOf(L"Бабочка.jpg"));
    Drag(IconOf(L"Бабочка.jpg"), IconOf(L"Весна.txt"));
    EXPECT_EQ(GridFault(), "");
    EXPECT_EQ(CellOf(L"Бабочка.jpg").x, 4);
    EXPECT_EQ(CellOf(L"Бабочка.jpg").y, 1);
    EXPECT_EQ(Item(L"Вертолет.wav").icon->GetPosition().x, others.x) << "the rest of the grid stays";
    EXPECT_EQ(CellOf(L"Весна.txt").x, 4);
    EXPECT_EQ(CellOf(L"Весна.txt").y, 0);

    // Every other way of letting go: between cells, out of the list, with the second button onto a file or
    // empty space, and onto a folder with the drop menu dismissed or answered with a refused move.
    struct Case {
        const char* what;
        POINT to;
        int button;
        bool dropMenu;
    };
    const POINT right = Screen(list, list->Width() - 5, 100);
    const Case cases[] = {
        {"between cells", Screen(list, 92 * 2 + 80, 92 + 60), kLeftButton, false},
        {"out of the list", POINT{right.x + 30, right.y}, kLeftButton, false},
        {"second button onto a file", IconOf(L"Вертолет.wav"), kRightButton, false},
        {"second button onto empty space", Background(), kRightButton, false},
        {"drop menu dismissed", IconOf(L"Музыка"), kRightButton, true},
    };
    for (const Case& c : cases) {
        // Away from the context menu the last case may have left open at the background point.
        Click(Screen(list, list->Width() - 4, 40));
        Click(IconOf(L"Зима.jpg"));
        CtrlClick(IconOf(L"Бабочка.jpg"));
        Drag(IconOf(L"Зима.jpg"), c.to, c.button);
        if (c.dropMenu) {
            ASSERT_NE(list->dropMenu, nullptr) << c.what;
            Pass();
            Click(Background());
        }
        EXPECT_EQ(GridFault(), "") << c.what;
        EXPECT_EQ(Tree(), kSampleTree) << c.what;
    }

    // Onto a folder that holds a file of the same name: the refused one goes back to a cell of its own.
    Click(Background());
    Click(IconOf(L"Зима.jpg"));
    Drag(IconOf(L"Зима.jpg"), IconOf(L"Вертолет.wav"));
    Drag(IconOf(L"Зима.jpg"), IconOf(L"Времена года"));
    EXPECT_EQ(Tree(), kSampleTree);
    EXPECT_EQ(GridFault(), "");
}

TEST_F(FileListHandling, ADropNearThePanesLowerEdgeStaysInView)
{
    // Thirty-three files: five full rows the pane shows whole, and a sixth it shows only in part.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Folder Name=\"C:\">";
    for (int i = 0; i < 33; ++i)
        xml += "<File Name=\"f" + std::to_string(i) + ".txt\"/>";
    xml += "</Folder>";
    XmlDocument many = SafeXmlParser().ParseMemory(std::string_view(xml), L"many").document;
    ASSERT_TRUE(many);
    currentDocument = many.get();
    auto* window2 = new IMFileViewDialog<XMLFileSystem>(window, 0, L"");
    window2->SetRect(RECT{110, 10, 690, 590});
    currentDocument = nullptr;
    explorer->Hide();
    list = window2->list;
    Pass();
    const int paneBottom = window2->listPane->Height();
    ASSERT_LT(5 * 92, paneBottom);
    ASSERT_GT(6 * 92, paneBottom) << "the sixth row is cut by the pane";

    // Dropped where the sixth row's free cell lies, the file takes the one free cell in view: its own.
    Click(IconOf(L"f0.txt"));
    Drag(IconOf(L"f0.txt"), Screen(list, 4 * 92 + 46, paneBottom - 8));
    EXPECT_EQ(GridFault(), "");
    EXPECT_EQ(CellOf(L"f0.txt").x, 0);
    EXPECT_EQ(CellOf(L"f0.txt").y, 0);
    window2->Close();
    Pass();
}

TEST_F(FileListHandling, RenameFieldStaysInThePaneCentredOnItsItemHoweverTextArrives)
{
    // The first column's item: a long name typed in one go (as an input method or a paste brings it).
    Click(IconOf(L"Времена года"));
    Press(VK_F2);
    ASSERT_NE(list->renameField, nullptr);
    Type("Мои самые любимые времена года");
    RECT field = list->renameField->GetRect();
    EXPECT_EQ(field.left, 0) << "kept inside the pane's left edge";
    Type(" и ещё много-много других слов, так что вместе они выходят длиннее всей панели файлов");
    field = list->renameField->GetRect();
    EXPECT_GE(field.left, 0);
    EXPECT_LE(field.right, list->Width()) << "kept inside the pane's right edge";
    Press(VK_ESCAPE);

    // An item in the middle: after every change of the text, however it came, the field fits the text and is
    // centred on the item.
    Click(IconOf(L"Бабочка.jpg"));
    Press(VK_F2);
    ASSERT_NE(list->renameField, nullptr);
    const RECT label = Item(L"Бабочка.jpg").label->GetRect();
    auto fitsAndCentred = [&](const char* after) {
        const RECT field = list->renameField->GetRect();
        const RECT text = list->renameField->GetSourceRect();
        EXPECT_EQ(field.right - field.left, text.right - text.left) << "the field fits its text after " << after;
        EXPECT_LE(std::abs((field.left + field.right) - (label.left + label.right)), 1) << "centred after " << after;
    };
    for (const char* text : {"ШШ", "ЩЩЩЩ", "Ж"}) {
        Type(text);
        fitsAndCentred(text);
    }
    Press(VK_BACK);
    fitsAndCentred("a backspace");
    Press(VK_ESCAPE);
    EXPECT_EQ(Tree(), kSampleTree);
}

TEST_F(FileListHandling, KeysTypedIntoTheRenameFieldAreItsAlone)
{
    Click(IconOf(L"Весна.txt"));
    Ctrl('C');
    Click(IconOf(L"Бабочка.jpg"));
    Press(VK_F2);
    IMEditBar* field = list->renameField;
    ASSERT_NE(field, nullptr);
    for (const UINT key : {'A', 'X', 'C', 'V'}) {
        Ctrl(key);
        EXPECT_EQ(list->renameField, field) << static_cast<char>(key);
        EXPECT_EQ(Selected(), Names{L"Бабочка.jpg"}) << static_cast<char>(key);
        EXPECT_EQ(list->clipboardNames, Names{L"Весна.txt"}) << static_cast<char>(key);
        EXPECT_EQ(list->clipboardIsCopy, 1) << static_cast<char>(key);
    }
    Press(VK_F2);
    EXPECT_EQ(list->renameField, field);
    TypeName("Мотылёк.jpg");
    Press(VK_RETURN);
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима.jpg Лето{}} Музыка{} Мотылёк.jpg Вертолет.wav Весна.txt Зима.jpg}");
    // Closed, the keys are the list's again.
    Click(IconOf(L"Зима.jpg"));
    Ctrl('A');
    EXPECT_EQ(Selected().size(), list->entries.size());
}

TEST_F(FileListHandling, TheFolderUnderADragLightsUp)
{
    FileEntry& music = Item(L"Музыка");
    const DWORD icon = music.icon->GetColour(), back = music.label->GetBackColour();
    Click(IconOf(L"Бабочка.jpg"));
    clock->AdvanceMs(1000);
    const POINT from = IconOf(L"Бабочка.jpg");
    Move(from);
    PointerButton(kLeftButton, true, from);
    Move(POINT{from.x + 1, from.y});
    const POINT over = IconOf(L"Музыка");
    Move(POINT{over.x + 20, over.y});
    Move(over);
    EXPECT_EQ(music.icon->GetColour(), IMvfs<XMLFileSystem>::kDropTarget.icon);
    EXPECT_EQ(music.label->GetBackColour(), IMvfs<XMLFileSystem>::kDropTarget.back);
    // Off it, over a file, and over the background: it looks as before, and no file lights up.
    for (const POINT p : {IconOf(L"Весна.txt"), Background()}) {
        Move(p);
        EXPECT_EQ(music.icon->GetColour(), icon);
        EXPECT_EQ(music.label->GetBackColour(), back);
        EXPECT_NE(Item(L"Весна.txt").icon->GetColour(), IMvfs<XMLFileSystem>::kDropTarget.icon);
    }
    // Back over it and let go: the file goes in, the folder looks as before.
    Move(over);
    EXPECT_EQ(music.icon->GetColour(), IMvfs<XMLFileSystem>::kDropTarget.icon);
    PointerButton(kLeftButton, false, over);
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима.jpg Лето{}} Музыка{Бабочка.jpg} Вертолет.wav Весна.txt Зима.jpg}");
    EXPECT_EQ(music.icon->GetColour(), icon);
    EXPECT_EQ(music.label->GetBackColour(), back);
}

class UnsteadyChild : public ExercisePlay {
protected:
    bool IconsApart()
    {
        const auto& entries = FileList()->entries;
        for (std::size_t i = 0; i < entries.size(); ++i)
            for (std::size_t j = i + 1; j < entries.size(); ++j)
                if (Overlap(entries[i]->icon->GetRect(), entries[j]->icon->GetRect()))
                    return false;
        return true;
    }
};

TEST_F(UnsteadyChild, SolvesTheFirstTaskByNamesDoubleClicksAndLooseDrops)
{
    Type("Мила");
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    ASSERT_NE(Explorer(), nullptr);
    MakeFolder("Времена года");
    MakeFolder("Насекомые");
    MakeFolder("Техника");

    // A file let go on empty space, and one on another file: both lie in cells of their own.
    Click(IconOf(L"Бабочка.jpg"));
    Drag(LabelOf(L"Бабочка.jpg"), Background());
    Click(IconOf(L"Сканер.tif"));
    Drag(LabelOf(L"Сканер.tif"), IconOf(L"Трамвай.jpg"));
    EXPECT_TRUE(IconsApart());

    // Each new folder looked into with a double click on its selected name.
    for (const std::wstring folder : {L"Времена года", L"Насекомые", L"Техника"}) {
        Click(IconOf(folder));
        DoubleClick(LabelOf(folder));
        ASSERT_EQ(Folder(), L"C:\\" + folder);
        EXPECT_EQ(FileList()->renameField, nullptr);
        Up();
    }

    // The files dragged by their names onto the folders' names.
    const std::pair<Names, std::wstring> groups[] = {
        {{L"Зима2.gif", L"Лето.jpg", L"Осень.jpg", L"Весна.txt", L"Весна2.png", L"Времена года (Vivazodizo).mp3"},
         L"Времена года"},
        {{L"Бабочка.jpg", L"Кузнечик.jpg", L"Про кузнечика.txt"}, L"Насекомые"},
        {{L"Вертолет.jpg", L"Вертолет.wav", L"Мониторы.jpg", L"Сканер.tif", L"Трамвай.jpg"}, L"Техника"},
    };
    for (const auto& [names, folder] : groups) {
        SelectItems(names);
        Drag(LabelOf(names.back()), LabelOf(folder));
        EXPECT_EQ(FileList()->renameField, nullptr);
        EXPECT_TRUE(IconsApart());
    }
    Pass();
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима2.gif Лето.jpg Осень.jpg Весна.txt Весна2.png Времена года "
                      L"(Vivazodizo).mp3} Насекомые{Бабочка.jpg Кузнечик.jpg Про кузнечика.txt} "
                      L"Техника{Вертолет.jpg Вертолет.wav Мониторы.jpg Сканер.tif Трамвай.jpg}}");
    DoneAndPraise("unsteady-praise1");
}

TEST_F(FileListHandling, ARenameFieldOpensWithTheNameSelectedAndTheFirstLetterReplacesIt)
{
    struct Case {
        const char* what;
        std::wstring item;   // "" for a new folder from the context menu
        std::wstring selected;
        std::string typed;
        std::wstring renamed;
    };
    const Case cases[] = {
        {"a file by F2: the part before the extension", L"Весна.txt", L"Весна", "Лето", L"Лето.txt"},
        {"a folder by F2: the whole name", L"Времена года", L"Времена года", "Сезоны", L"Сезоны"},
        {"a new folder: its whole default name", L"", L"Новая папка", "Жуки", L"Жуки"},
    };
    for (const Case& c : cases) {
        if (c.item.empty()) {
            Click(Background(), kRightButton);
            Choose(list->contextMenu, L"Создать Папку");
        } else {
            Click(IconOf(c.item));
            Press(VK_F2);
        }
        ASSERT_NE(list->renameField, nullptr) << c.what;
        IMTextEdit* edit = list->renameField->edit;
        ASSERT_TRUE(edit->HasSelection()) << c.what;
        const std::wstring text = edit->GetText();
        EXPECT_EQ(text.substr(static_cast<std::size_t>(edit->SelectionStart()),
                              static_cast<std::size_t>(edit->SelectionEnd() - edit->SelectionStart())),
                  c.selected)
            << c.what;
        Type(c.typed);
        Press(VK_RETURN);
        EXPECT_EQ(list->renameField, nullptr) << c.what;
        EXPECT_GE(Index(c.renamed), 0) << c.what;
    }
    EXPECT_EQ(Tree(), L"C:{Сезоны{Зима.jpg Лето{}} Музыка{} Бабочка.jpg Вертолет.wav Лето.txt Зима.jpg Жуки{}}");

    // A click in the field drops the selection and puts the caret there: the letter goes in, nothing goes.
    Click(IconOf(L"Бабочка.jpg"));
    Press(VK_F2);
    ASSERT_NE(list->renameField, nullptr);
    IMTextEdit* edit = list->renameField->edit;
    const RECT first = edit->GetCharRect(0);
    Click(Screen(edit, first.left + 1, first.bottom / 2));
    ASSERT_NE(list->renameField, nullptr) << "a click in the field keeps it open";
    EXPECT_FALSE(edit->HasSelection());
    EXPECT_EQ(edit->GetCaretPos(), 0);
    Type("Я");
    Press(VK_RETURN);
    EXPECT_GE(Index(L"ЯБабочка.jpg"), 0) << NarrowForMessage(ToXmlString(Tree()).c_str());
}

TEST_F(FileListHandling, AnEmptiedRenameFieldKeepsItsFrameAndAVisibleCaret)
{
    Click(IconOf(L"Музыка"));
    Press(VK_F2);
    ASSERT_NE(list->renameField, nullptr);
    Press(VK_BACK);
    IMEditBar* field = list->renameField;
    ASSERT_EQ(field->GetText(), L"");
    Pass();
    const RECT r = field->GetRect();
    IMTextEdit::Caret* caret = field->edit->GetCaret();
    const RECT c = caret->GetRect();
    EXPECT_GE(r.right - r.left, 20) << "wide enough to see and to click into";
    EXPECT_GE(r.bottom - r.top, c.bottom - c.top + 2);
    ASSERT_FALSE(caret->IsHidden());
    EXPECT_GT(c.bottom - c.top, 10);
    EXPECT_TRUE(c.left >= 1 && c.right <= r.right - r.left - 1 && c.top >= 1 && c.bottom <= r.bottom - r.top)
        << "the caret inside the field";

    // On screen: the frame's four corners and the caret in the caret's colour, white inside.
    constexpr std::uint32_t kCaretColour = 0xFF072134;
    const auto frame = platform::headless::ReadFrame();
    const POINT tl = Screen(list, r.left, r.top), br = Screen(list, r.right - 1, r.bottom - 1);
    for (const POINT p : {tl, br, POINT{tl.x, br.y}, POINT{br.x, tl.y}})
        EXPECT_EQ(frame.At(p.x, p.y), kCaretColour) << p.x << "," << p.y;
    const POINT at = Screen(field, c.left, (c.top + c.bottom) / 2);
    EXPECT_EQ(frame.At(at.x, at.y), kCaretColour) << "the caret";
    EXPECT_EQ(frame.At(br.x - 2, at.y), 0xFFFFFFFFu) << "the white inside";
    Press(VK_ESCAPE);
    EXPECT_EQ(Tree(), kSampleTree);
}

TEST_F(FileListHandling, ADropOntoAFolderThatIsItselfSelectedMovesTheOthersIntoIt)
{
    // Everything selected but two files; a file held by its icon or its name let go on the selected folder's
    // icon or name, as the folder lay before the drag.
    struct Case {
        const char* what;
        bool byName;
        bool ontoName;
    };
    const Case cases[] = {
        {"held by the icon, onto the icon", false, false},
        {"held by the name, onto the name", true, true},
    };
    for (const Case& c : cases) {
        drive = SafeXmlParser().ParseMemory(std::string_view(kSampleDrive), L"drive").document;
        ASSERT_TRUE(drive);
        explorer->Close();
        currentDocument = drive.get();
        explorer = new IMFileViewDialog<XMLFileSystem>(window, 0, L"");
        explorer->SetRect(RECT{110, 10, 690, 590});
        currentDocument = nullptr;
        list = explorer->list;
        Pass();

        const POINT music = CellOf(L"Музыка"), helicopter = CellOf(L"Вертолет.wav"), winter = CellOf(L"Зима.jpg");
        Click(IconOf(L"Бабочка.jpg"));
        Ctrl('A');
        CtrlClick(IconOf(L"Вертолет.wav"));
        CtrlClick(IconOf(L"Зима.jpg"));
        ASSERT_EQ(Selected().size(), 4u) << c.what;
        const POINT from = c.byName ? LabelOf(L"Бабочка.jpg") : IconOf(L"Бабочка.jpg");
        Drag(from, c.ontoName ? LabelOf(L"Музыка") : IconOf(L"Музыка"));
        EXPECT_EQ(Tree(), L"C:{Музыка{Времена года{Зима.jpg Лето{}} Бабочка.jpg Весна.txt} Вертолет.wav Зима.jpg}")
            << c.what;
        EXPECT_EQ(GridFault(), "") << c.what;
        EXPECT_EQ(CellOf(L"Музыка").x, music.x) << c.what << ": the folder stays in its cell";
        EXPECT_EQ(CellOf(L"Музыка").y, music.y) << c.what;
        EXPECT_EQ(CellOf(L"Вертолет.wav").x, helicopter.x) << c.what << ": so do the items not dragged";
        EXPECT_EQ(CellOf(L"Зима.jpg").x, winter.x) << c.what;
    }

    // The folder held and let go a little way off, still over its own cell: nothing moves anywhere.
    Click(Background());
    Click(IconOf(L"Музыка"));
    CtrlClick(IconOf(L"Зима.jpg"));
    const POINT name = LabelOf(L"Музыка");
    Drag(name, POINT{name.x + 12, name.y - 6});
    EXPECT_EQ(Tree(), L"C:{Музыка{Времена года{Зима.jpg Лето{}} Бабочка.jpg Весна.txt} Вертолет.wav Зима.jpg}");
    EXPECT_EQ(GridFault(), "");
}
