// The file manager window played as a child plays it: real pointer and key events on the headless device,
// and the pretend drive read back afterwards. Selection, band, both kinds of drag, the two pop-up menus, the
// clipboard commands, renaming, new folders, the folder tree, the toolbar and menus, and the example window.
#include "gui/IMScroll.h"
#include "platform/TextEncoding.h"
#include "support/ExplorerOnDrive.h"
#include "support/GoldenFrame.h"
#include "xml/SafeXmlParser.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using platform::headless::PushKey;
using platform::headless::PushMouseButton;
using platform::headless::PushMouseMove;

namespace {

class FileManager : public ExplorerOnDrive {
protected:
    // A point on the list's white background, below the items.
    POINT Background() { return Screen(list, 300, 250); }

    std::map<std::wstring, bool> Enabled(IMMenu* menu)
    {
        std::map<std::wstring, bool> rows;
        for (const auto& item : menu->items)
            rows[item->label->GetText()] = item->enabled;
        return rows;
    }
    std::vector<std::wstring> TreeRows()
    {
        std::vector<std::wstring> out;
        // Pre-order with indent, as the tree lays them out.
        struct Walk {
            static void Go(const TreeNode& n, int depth, std::vector<std::wstring>& out)
            {
                out.push_back(std::wstring(static_cast<std::size_t>(depth) * 2, L' ') + n.Name());
                for (const auto& c : n.children)
                    Go(*c, depth + 1, out);
            }
        };
        Walk::Go(*explorer->folderTree->rootNode, 0, out);
        return out;
    }
};

using Names = std::vector<std::wstring>;

}

TEST_F(FileManager, GridHoldsOneCellLessThanFitsAndWrapsLongNames)
{
    // A list of its own on a drive of twelve short-named files and one long name.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Folder Name=\"C:\">";
    for (int i = 0; i < 12; ++i)
        xml += "<File Name=\"f" + std::to_string(i) + ".txt\"/>";
    xml += "<File Name=\"Очень длинное имя файла.txt\"/></Folder>";
    XmlDocument grid = SafeXmlParser().ParseMemory(std::string_view(xml), L"grid").document;
    currentDocument = grid.get();
    auto* own = new IMvfs<XMLFileSystem>(window, 0, L"");
    currentDocument = nullptr;
    for (const auto& [width, perRow] : {std::pair{740, 8}, std::pair{736, 7}}) {
        own->SetRect(RECT{0, 0, width, 500});
        int firstRow = 0;
        for (const auto& entry : own->entries) {
            const RECT icon = entry->icon->GetRect();
            EXPECT_EQ(icon.right - icon.left, 61);
            EXPECT_EQ(icon.bottom - icon.top, 61);
            EXPECT_EQ(entry->label->GetRect().top, icon.bottom) << "label directly below its icon";
            EXPECT_EQ(icon.top % 92, 0) << "rows 92 px apart";
            // Centred in its cell.
            EXPECT_EQ(icon.left % 92, 92 / 2 - 61 / 2);
            firstRow += icon.top == 0;
        }
        EXPECT_EQ(firstRow, perRow) << "width " << width;
    }
    const RECT longLabel = own->entries.back()->label->GetRect();
    EXPECT_EQ(longLabel.right - longLabel.left, 92);
    EXPECT_EQ(longLabel.bottom - longLabel.top, 2 * 16) << "two whole lines of the 16-pixel font";
    EXPECT_TRUE(own->entries.back()->label->wrap);
    own->Close();
    Pass();
}

TEST_F(FileManager, ClicksAndCtrlClicksSelect)
{
    Click(IconOf(L"Бабочка.jpg"));
    EXPECT_EQ(Selected(), Names{L"Бабочка.jpg"});
    Click(IconOf(L"Весна.txt"));
    EXPECT_EQ(Selected(), Names{L"Весна.txt"});
    CtrlClick(IconOf(L"Зима.jpg"));
    CtrlClick(IconOf(L"Бабочка.jpg"));
    EXPECT_EQ(Selected(), (Names{L"Весна.txt", L"Зима.jpg", L"Бабочка.jpg"}));
    EXPECT_EQ(Item(L"Бабочка.jpg").icon->GetColour(), 0xFF8080FFu);
    EXPECT_EQ(Item(L"Бабочка.jpg").label->GetBackColour(), 0xFF8080FFu);
    CtrlClick(IconOf(L"Зима.jpg"));
    EXPECT_EQ(Selected(), (Names{L"Весна.txt", L"Бабочка.jpg"}));
    EXPECT_EQ(Item(L"Зима.jpg").icon->GetColour(), 0xFFFFFFFFu);

    // Ctrl on the background starts a band that keeps the selection.
    CtrlClick(Background());
    EXPECT_EQ(Selected(), (Names{L"Весна.txt", L"Бабочка.jpg"}));
    // A press on one of the selected keeps them all; the release without a move leaves that one alone.
    CtrlClick(IconOf(L"Музыка"));
    clock->AdvanceMs(1000);
    Move(IconOf(L"Весна.txt"));
    PointerButton(kLeftButton, true, IconOf(L"Весна.txt"));
    EXPECT_EQ(Selected().size(), 3u);
    PointerButton(kLeftButton, false, IconOf(L"Весна.txt"));
    EXPECT_EQ(Selected(), Names{L"Весна.txt"});
    // A plain click on the background clears it; keys other than the commands' do nothing.
    Click(Background());
    EXPECT_TRUE(Selected().empty());
    Click(IconOf(L"Весна.txt"));
    Press(VK_DELETE);
    EXPECT_EQ(Tree(), kSampleTree);
}

TEST_F(FileManager, BandSelectsWhatItTouchesAndCtrlBandInverts)
{
    const RECT first = Item(L"Бабочка.jpg").icon->GetRect();
    const RECT second = Item(L"Вертолет.wav").icon->GetRect();
    // From below-right of the two, up over both, then back so that only the second stays touched.
    const POINT anchor = Screen(list, second.right + 10, second.bottom + 50);
    clock->AdvanceMs(1000);
    Move(anchor);
    PointerButton(kLeftButton, true, anchor);
    EXPECT_FALSE(list->bandRect->IsHidden());
    Move(Screen(list, first.left + 10, first.top + 10));
    EXPECT_EQ(Selected(), (Names{L"Бабочка.jpg", L"Вертолет.wav"}));
    Move(Screen(list, second.left + 10, second.top + 10));
    EXPECT_EQ(Selected(), Names{L"Вертолет.wav"});
    PointerButton(kLeftButton, false, Screen(list, second.left + 10, second.top + 10));
    EXPECT_TRUE(list->bandRect->IsHidden());

    // With Ctrl: the selected second and the unselected first swap, and come back when the band leaves.
    Key(VK_CONTROL, true);
    clock->AdvanceMs(1000);
    Move(anchor);
    PointerButton(kLeftButton, true, anchor);
    Move(Screen(list, first.left + 10, first.top + 10));
    EXPECT_EQ(Selected(), Names{L"Бабочка.jpg"});
    Move(anchor);
    EXPECT_EQ(Selected(), Names{L"Вертолет.wav"});
    PointerButton(kLeftButton, false, anchor);
    Key(VK_CONTROL, false);
}

TEST_F(FileManager, FirstButtonDragMovesOntoAFolderOnly)
{
    // Onto a file and onto empty space: nothing moves, the items stay where they were dropped.
    for (const bool ontoFile : {true, false}) {
        Click(IconOf(L"Бабочка.jpg"));
        const POINT start = Item(L"Бабочка.jpg").icon->GetPosition();
        Drag(IconOf(L"Бабочка.jpg"), ontoFile ? IconOf(L"Весна.txt") : Background());
        EXPECT_EQ(Tree(), kSampleTree);
        const POINT dropped = Item(L"Бабочка.jpg").icon->GetPosition();
        EXPECT_FALSE(dropped.x == start.x && dropped.y == start.y);
        EXPECT_EQ(Item(L"Бабочка.jpg").icon->GetColour(), 0xFF8080FFu) << "back to the selected look";
        list->Layout();
    }
    // A folder dragged by its label keeps the label under the pointer: dropped there, it moves nothing
    // and goes back to its place.
    Click(Background());
    const POINT home = Item(L"Музыка").icon->GetPosition();
    const POINT grip = LabelOf(L"Музыка");
    clock->AdvanceMs(1000);
    Move(grip);
    PointerButton(kLeftButton, true, grip);
    Move(POINT{grip.x + 1, grip.y});
    Move(POINT{grip.x + 40, grip.y + 20});
    EXPECT_EQ(Item(L"Музыка").icon->GetColour(), 0x808080FFu) << "dragged items are dimmed";
    PointerButton(kLeftButton, false, POINT{grip.x + 40, grip.y + 20});
    EXPECT_EQ(Tree(), kSampleTree);
    EXPECT_EQ(Item(L"Музыка").icon->GetPosition().x, home.x);
    EXPECT_EQ(Item(L"Музыка").icon->GetPosition().y, home.y);

    // Three files onto a folder: all three move, the other items keep their cells.
    Click(IconOf(L"Бабочка.jpg"));
    CtrlClick(IconOf(L"Вертолет.wav"));
    CtrlClick(IconOf(L"Весна.txt"));
    const POINT kept = Item(L"Зима.jpg").icon->GetPosition();
    Drag(IconOf(L"Весна.txt"), IconOf(L"Музыка"));
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима.jpg Лето{}} Музыка{Бабочка.jpg Вертолет.wav Весна.txt} Зима.jpg}");
    EXPECT_EQ(list->entries.size(), 3u);
    EXPECT_EQ(Item(L"Зима.jpg").icon->GetPosition().x, kept.x) << "gaps are left, nothing re-laid out";
}

TEST_F(FileManager, SecondButtonDragAsksWhetherToCopyOrMove)
{
    // Зима.jpg is already in "Времена года": it returns to its cell while Бабочка.jpg moves.
    Click(IconOf(L"Бабочка.jpg"));
    CtrlClick(IconOf(L"Зима.jpg"));
    Drag(IconOf(L"Зима.jpg"), IconOf(L"Времена года"), kRightButton);
    ASSERT_NE(list->dropMenu, nullptr);
    Pass();
    EXPECT_TRUE(list->contextMenu->IsHidden()) << "the drop menu opens instead of the context menu";
    Choose(list->dropMenu, L"Переместить");
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима.jpg Лето{} Бабочка.jpg} Музыка{} Вертолет.wav Весна.txt Зима.jpg}");
    EXPECT_EQ(Index(L"Бабочка.jpg"), -1);
    EXPECT_GE(Index(L"Зима.jpg"), 0);

    // "Копировать": both return to their cells and the folder holds copies.
    list->Rebuild();
    Pass();
    Click(IconOf(L"Вертолет.wav"));
    CtrlClick(IconOf(L"Весна.txt"));
    const POINT home = Item(L"Весна.txt").icon->GetPosition();
    Drag(IconOf(L"Весна.txt"), IconOf(L"Музыка"), kRightButton);
    ASSERT_NE(list->dropMenu, nullptr);
    Pass();
    Choose(list->dropMenu, L"Копировать");
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима.jpg Лето{} Бабочка.jpg} Музыка{Вертолет.wav Весна.txt} Вертолет.wav "
                      L"Весна.txt Зима.jpg}");
    EXPECT_EQ(Item(L"Весна.txt").icon->GetPosition().x, home.x);
    EXPECT_EQ(Item(L"Весна.txt").icon->GetPosition().y, home.y);
    const std::wstring afterCopy = Tree();

    // Dismissed by a press elsewhere, or by the pointer leaving the list: no change to the drive, and the
    // dragged item back in its cell, on the list's own layer, not left dimmed where it was dropped.
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "pointer left" : "press elsewhere");
        Drag(IconOf(L"Весна.txt"), IconOf(L"Времена года"), kRightButton);
        ASSERT_NE(list->dropMenu, nullptr);
        Pass();
        if (leave)
            Move(Centre(explorer->cutButton));
        else
            Click(Background());
        Pass();
        EXPECT_EQ(list->dropMenu, nullptr);
        EXPECT_EQ(Tree(), afterCopy);
        const FileEntry& item = Item(L"Весна.txt");
        EXPECT_EQ(item.icon->GetPosition().x, home.x);
        EXPECT_EQ(item.icon->GetPosition().y, home.y);
        EXPECT_NE(item.icon->GetColour(), IMvfs<XMLFileSystem>::kDimmed.icon);
        EXPECT_NE(item.label->GetTextColour(), IMvfs<XMLFileSystem>::kDimmed.text);
        EXPECT_EQ(list->GetChildLayer(item.icon), 0);
        EXPECT_EQ(list->GetChildLayer(item.label), 0);
        Click(IconOf(L"Весна.txt"));
    }

    // Onto empty space: no drop menu, the context menu opens at the release point.
    Drag(IconOf(L"Весна.txt"), Background(), kRightButton);
    EXPECT_EQ(list->dropMenu, nullptr);
    EXPECT_FALSE(list->contextMenu->IsHidden());
    const POINT menuAt =
        Screen(list->contextMenu->GetParent(), list->contextMenu->GetRect().left, list->contextMenu->GetRect().top);
    EXPECT_EQ(menuAt.x, Background().x);
    EXPECT_EQ(menuAt.y, Background().y);
    EXPECT_EQ(Tree(), afterCopy);
}

TEST_F(FileManager, ContextMenuOffersWhatMakesSense)
{
    IMMenu* menu = list->contextMenu;
    using Rows = std::map<std::wstring, bool>;
    auto rows = [](bool cut, bool paste, bool rename, bool create) {
        return Rows{{L"Вырезать", cut}, {L"Копировать", cut},       {L"Вставить", paste},
                    {L"Удалить", cut},  {L"Переименовать", rename}, {L"Создать Папку", create}};
    };
    Click(IconOf(L"Бабочка.jpg"), kRightButton);
    EXPECT_EQ(Selected(), Names{L"Бабочка.jpg"});
    EXPECT_FALSE(menu->IsHidden());
    EXPECT_EQ(Enabled(menu), rows(true, false, true, false));

    Click(Background());
    EXPECT_TRUE(menu->IsHidden()) << "a press outside hides it";
    Click(IconOf(L"Бабочка.jpg"));
    CtrlClick(IconOf(L"Весна.txt"));
    CtrlClick(IconOf(L"Зима.jpg"));
    Click(IconOf(L"Весна.txt"), kRightButton);
    EXPECT_EQ(Selected().size(), 3u);
    EXPECT_EQ(Enabled(menu), rows(true, false, false, false));

    Click(Background(), kRightButton);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Enabled(menu), rows(false, false, false, true));

    // After a copy the background offers paste; an item does not.
    Click(IconOf(L"Бабочка.jpg"), kRightButton);
    Choose(menu, L"Копировать");
    EXPECT_TRUE(menu->IsHidden()) << "a choice hides it";
    Click(Background(), kRightButton);
    EXPECT_EQ(Enabled(menu), rows(false, true, false, true));
    Click(IconOf(L"Весна.txt"), kRightButton);
    EXPECT_EQ(Enabled(menu), rows(true, false, true, false));

    // A greyed row runs nothing; the pointer going to the toolbar hides the menu.
    Choose(menu, L"Вставить");
    EXPECT_EQ(Tree(), kSampleTree);
    Click(IconOf(L"Весна.txt"), kRightButton);
    Move(Centre(explorer->copyButton));
    EXPECT_TRUE(menu->IsHidden());
}

TEST_F(FileManager, CutCopyAndPasteGoByNameAndFolder)
{
    // Cut two files, open a folder, paste: both move, the cut pastes once.
    Click(IconOf(L"Бабочка.jpg"));
    CtrlClick(IconOf(L"Вертолет.wav"));
    Ctrl('X');
    EXPECT_EQ(Item(L"Бабочка.jpg").icon->GetColour(), 0x808080FFu) << "cut items are dimmed";
    // Copied instead, they are no longer waiting to move, and look selected again; cut again, dimmed.
    Ctrl('C');
    EXPECT_EQ(Item(L"Бабочка.jpg").icon->GetColour(), IMvfs<XMLFileSystem>::kSelected.icon);
    EXPECT_EQ(Item(L"Вертолет.wav").label->GetTextColour(), IMvfs<XMLFileSystem>::kSelected.text);
    Ctrl('X');
    EXPECT_EQ(Item(L"Вертолет.wav").icon->GetColour(), IMvfs<XMLFileSystem>::kDimmed.icon);
    int contentsChanged = 0;
    list->ConnectContentsChanged([&](const IMEvent&) { return long(++contentsChanged); });
    DoubleClick(IconOf(L"Музыка"));
    EXPECT_EQ(list->GetPath(), L"C:\\Музыка");
    Click(Background());
    Ctrl('V');
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима.jpg Лето{}} Музыка{Бабочка.jpg Вертолет.wav} Весна.txt Зима.jpg}");
    EXPECT_EQ(contentsChanged, 2);
    EXPECT_TRUE(list->clipboardNames.empty());
    Ctrl('V');
    EXPECT_EQ(contentsChanged, 2);

    // Copy one file and paste it into two folders; into its own folder nothing happens.
    Click(IconOf(L"Бабочка.jpg"));
    Click(Centre(explorer->copyButton));
    Click(Centre(explorer->pasteButton));
    EXPECT_EQ(list->entries.size(), 2u);
    Click(Centre(explorer->upButton));
    Click(Centre(explorer->pasteButton));
    DoubleClick(IconOf(L"Времена года"));
    Click(Centre(explorer->pasteButton));
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима.jpg Лето{} Бабочка.jpg} Музыка{Бабочка.jpg Вертолет.wav} Весна.txt "
                      L"Зима.jpg Бабочка.jpg}");

    // A folder cut and pasted into itself is refused, and the clipboard is emptied all the same.
    Click(IconOf(L"Лето"));
    Click(Centre(explorer->cutButton));
    DoubleClick(IconOf(L"Лето"));
    Click(Centre(explorer->pasteButton));
    EXPECT_EQ(list->GetPath(), L"C:\\Времена года\\Лето");
    EXPECT_TRUE(list->entries.empty());
    EXPECT_TRUE(list->clipboardNames.empty());

    // A file renamed after its cut is not found under its old name.
    Click(Centre(explorer->upButton));
    Click(IconOf(L"Зима.jpg"));
    Ctrl('X');
    Press(VK_F2);
    TypeName("Снег.jpg");
    Press(VK_RETURN);
    Click(Centre(explorer->upButton));
    const std::wstring before = Tree();
    Ctrl('V');
    EXPECT_EQ(Tree(), before);
}

TEST_F(FileManager, DeleteRemovesTheSelectionAndLeavesGaps)
{
    explorer->ToggleFolders();
    Pass();
    const POINT kept = Item(L"Весна.txt").icon->GetPosition();
    Click(IconOf(L"Музыка"));
    CtrlClick(IconOf(L"Бабочка.jpg"));
    CtrlClick(IconOf(L"Времена года"));
    Click(Centre(explorer->deleteButton));
    EXPECT_EQ(Tree(), L"C:{Вертолет.wav Весна.txt Зима.jpg}");
    EXPECT_EQ(Item(L"Весна.txt").icon->GetPosition().x, kept.x);
    EXPECT_EQ(TreeRows(), Names{L"C:"}) << "the tree loses deleted folders at once";
}

TEST_F(FileManager, RenameInPlace)
{
    // F2 with two selected does nothing; with one it opens the field on it.
    Click(IconOf(L"Бабочка.jpg"));
    CtrlClick(IconOf(L"Весна.txt"));
    Press(VK_F2);
    EXPECT_EQ(list->renameField, nullptr);
    Click(IconOf(L"Весна.txt"));
    Press(VK_F2);
    ASSERT_NE(list->renameField, nullptr);
    EXPECT_TRUE(Item(L"Весна.txt").label->IsHidden());
    EXPECT_EQ(list->renameField->GetText(), L"Весна.txt");
    TypeName("Весна.TXT");
    Press(VK_RETURN);
    EXPECT_EQ(list->renameField, nullptr);
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима.jpg Лето{}} Музыка{} Бабочка.jpg Вертолет.wav Весна.TXT Зима.jpg}");
    const TextureEntry* icon = g_engine->Entry(static_cast<unsigned>(Item(L"Весна.TXT").icon->GetTexture()));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->name, L"DefaultFileIcon");
    EXPECT_FALSE(Item(L"Весна.TXT").label->IsHidden());

    // Rejected names keep the old one, shown again; Esc restores what was typed over.
    struct Case {
        const char* typed;
        UINT endKey;
    };
    for (const Case& c : {Case{"", VK_RETURN}, Case{"Бабочка.jpg", VK_RETURN}, Case{"Музыка", VK_RETURN},
                          Case{"Нет\\Зима.jpg", VK_RETURN}, Case{"Зима.jpg", VK_RETURN}, Case{"Лист.txt", VK_ESCAPE}}) {
        const std::wstring before = Tree();
        Click(IconOf(L"Зима.jpg"));
        Press(VK_F2);
        TypeName(c.typed);
        Press(c.endKey);
        EXPECT_EQ(Tree(), before) << c.typed;
        EXPECT_EQ(list->renameField, nullptr);
        EXPECT_FALSE(Item(L"Зима.jpg").label->IsHidden());
    }

    // A click on a selected label opens the field too, once no double click can follow; a name with "\"
    // moves into an existing folder.
    Click(IconOf(L"Бабочка.jpg"));
    Click(LabelOf(L"Бабочка.jpg"));
    RunFor(static_cast<int>(GetDoubleClickTime()) + 1, 50);
    ASSERT_NE(list->renameField, nullptr);
    TypeName("Музыка\\Бабочка.jpg");
    Click(Background());
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима.jpg Лето{}} Музыка{Бабочка.jpg} Вертолет.wav Весна.TXT Зима.jpg}");
}

TEST_F(FileManager, NewFoldersGetFreeNumberedNames)
{
    explorer->ToggleFolders();
    DoubleClick(IconOf(L"Музыка"));
    for (int i = 0; i < 3; ++i) {
        Click(Background(), kRightButton);
        Choose(list->contextMenu, L"Создать Папку");
        ASSERT_NE(list->renameField, nullptr) << "opened for naming at once";
        Press(VK_RETURN);
    }
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима.jpg Лето{}} Музыка{Новая папка{} Новая папка(1){} Новая папка(2){}} "
                      L"Бабочка.jpg Вертолет.wav Весна.txt Зима.jpg}");
    EXPECT_EQ(TreeRows(), (Names{L"C:", L"  Времена года", L"  Музыка", L"    Новая папка", L"    Новая папка(1)",
                                 L"    Новая папка(2)"}));

    // A file already called so makes the name taken as well, so no two siblings share a name.
    Click(Centre(explorer->upButton));
    Click(IconOf(L"Весна.txt"));
    Press(VK_F2);
    TypeName("Новая папка");
    Press(VK_RETURN);
    Click(Centre(explorer->fileLabel));
    Choose(explorer->fileMenu, L"Создать Папку");
    EXPECT_TRUE(explorer->fileMenu->IsHidden());
    TypeName("Мои рисунки");
    Press(VK_RETURN);
    EXPECT_EQ(Tree(), L"C:{Времена года{Зима.jpg Лето{}} Музыка{Новая папка{} Новая папка(1){} Новая папка(2){}} "
                      L"Бабочка.jpg Вертолет.wav Новая папка Зима.jpg Мои рисунки{}}");
    Click(Centre(explorer->fileLabel));
    Choose(explorer->fileMenu, L"Создать Папку");
    Press(VK_ESCAPE);
    EXPECT_NE(Tree().find(L"Мои рисунки{} Новая папка(1){}}"), std::wstring::npos);
}

TEST_F(FileManager, TreeFollowsTheListAndOpensFolders)
{
    explorer->ToggleFolders();
    Pass();
    EXPECT_EQ(TreeRows(), (Names{L"C:", L"  Времена года", L"  Музыка"}));
    DoubleClick(IconOf(L"Времена года"));
    EXPECT_EQ(TreeRows(), (Names{L"C:", L"  Времена года", L"    Лето", L"  Музыка"}));
    EXPECT_EQ(explorer->addressField->GetText(), L"C:\\Времена года");

    // A click on a node opens its folder in both panes; the branch opened before stays.
    const TreeNode& music = *explorer->folderTree->rootNode->children.at(1);
    Click(Centre(music.label));
    EXPECT_EQ(list->GetPath(), L"C:\\Музыка");
    EXPECT_EQ(explorer->folderTree->GetPath(), L"C:\\Музыка");
    EXPECT_EQ(TreeRows(), (Names{L"C:", L"  Времена года", L"    Лето", L"  Музыка"}));
    EXPECT_EQ(music.label->GetTextColour(), 0xFF000080u) << "the name under the pointer is navy";
    EXPECT_TRUE(music.label->GetUnderline());

    // Renaming a folder of the current level puts its node last, under the new name.
    Click(Centre(explorer->folderTree->rootNode->icon));
    EXPECT_EQ(list->GetPath(), L"C:");
    Click(IconOf(L"Времена года"));
    Press(VK_F2);
    TypeName("Год");
    Press(VK_RETURN);
    EXPECT_EQ(TreeRows(), (Names{L"C:", L"  Музыка", L"  Год"}));
}

TEST_F(FileManager, WindowToolbarAddressAndMenus)
{
    const std::vector<int> lefts{1, 69, 142, 226, 314, 414};
    std::vector<int> actual;
    for (IMButton* b : {explorer->upButton, explorer->folderButton, explorer->deleteButton, explorer->cutButton,
                        explorer->copyButton, explorer->pasteButton}) {
        actual.push_back(b->GetRect().left);
        EXPECT_EQ(b->GetRect().top, explorer->fileLabel->GetRect().bottom + 2);
    }
    EXPECT_EQ(actual, lefts);
    const RECT address = explorer->addressField->GetRect();
    EXPECT_EQ(address.right - address.left, 578);
    EXPECT_EQ(address.bottom - address.top, 20);
    EXPECT_EQ(address.top, explorer->upButton->GetRect().bottom + 1);

    // Up: disabled at the root, one level down it takes the list back.
    EXPECT_FALSE(explorer->upButton->IsEnabled());
    Click(Centre(explorer->upButton));
    EXPECT_EQ(list->GetPath(), L"C:");
    DoubleClick(LabelOf(L"Времена года"));
    EXPECT_TRUE(explorer->upButton->IsEnabled());
    DoubleClick(LabelOf(L"Зима.jpg"));
    EXPECT_EQ(list->GetPath(), L"C:\\Времена года") << "a file opens nothing";

    // Address field: a folder and Enter goes there; anything else changes nothing.
    Click(Centre(explorer->addressField));
    Retype(explorer->addressField, "Нет такой");
    Press(VK_RETURN);
    EXPECT_EQ(list->GetPath(), L"C:\\Времена года");
    Retype(explorer->addressField, "C:");
    Press(VK_RETURN);
    EXPECT_EQ(list->GetPath(), L"C:");
    EXPECT_FALSE(explorer->upButton->IsEnabled());
    EXPECT_TRUE(list->HasFocus()) << "gone there, the keys are the list's again";

    // Folders shows the tree pane at the left and shrinks the list pane; a second click hides it.
    Click(Centre(explorer->folderButton));
    EXPECT_FALSE(explorer->treePane->IsHidden());
    EXPECT_EQ(explorer->treePane->GetRect().right, 150);
    EXPECT_EQ(explorer->listPane->GetRect().left, 150);
    Click(Centre(explorer->folderButton));
    EXPECT_TRUE(explorer->treePane->IsHidden());
    EXPECT_EQ(explorer->listPane->GetRect().left, 1);

    // "Правка" opens below its label; a click elsewhere closes it; its rows run the list's commands.
    Click(Centre(explorer->editLabel));
    EXPECT_FALSE(explorer->editMenu->IsHidden());
    Click(Centre(explorer->editLabel));
    EXPECT_EQ(Screen(explorer->editMenu->GetParent(), 0, explorer->editMenu->GetRect().top).y,
              Screen(explorer, 0, explorer->editLabel->GetRect().bottom).y)
        << "the menu opens below its label";
    Click(Centre(explorer->folderButton));
    Click(Centre(explorer->folderButton));
    EXPECT_TRUE(explorer->editMenu->IsHidden());
    Click(Centre(explorer->editLabel));
    Choose(explorer->editMenu, L"Выделить все (Ctrl A)");
    EXPECT_EQ(list->selection.size(), list->entries.size());
    for (const auto& item : explorer->editMenu->items)
        EXPECT_EQ(item->icon->HasTexture(), item->label->GetText() != L"Выделить все (Ctrl A)");
}

TEST_F(FileManager, OpeningAWindowMenuChangesNothingBesideIt)
{
    // With the folder tree shown too, as a child has it after "Папки": the list's files stay where they were.
    explorer->ToggleFolders();
    Click(IconOf(L"Бабочка.jpg"));
    // A label once under the pointer keeps a back colour its letters' edges are blended with; both have been.
    for (IMStaticPictureBase<IMTextView>* label : {explorer->fileLabel, explorer->editLabel})
        Move(Centre(label));
    Move(POINT{650, 560});
    Passes(2);
    const auto before = platform::headless::ReadFrame();
    for (auto [label, menu] :
         {std::pair{explorer->editLabel, explorer->editMenu}, std::pair{explorer->fileLabel, explorer->fileMenu}}) {
        SCOPED_TRACE(platform::WideToUtf8(label->GetText()));
        Click(Centre(label));
        Passes(2);
        ASSERT_FALSE(menu->IsHidden());
        const auto open = platform::headless::ReadFrame();
        const RECT m = menu->GetRect();
        const POINT at = Screen(menu->GetParent(), m.left, m.top);
        const RECT l = label->GetRect();
        const POINT labelAt = Screen(label->GetParent(), l.left, l.top);
        const auto inside = [](int x, int y, POINT p, const RECT& r) {
            return x >= p.x && y >= p.y && x < p.x + (r.right - r.left) && y < p.y + (r.bottom - r.top);
        };
        int changed = 0;
        for (int y = 0; y < open.height; ++y)
            for (int x = 0; x < open.width; ++x)
                if (!inside(x, y, at, m) && !inside(x, y, labelAt, l) && open.At(x, y) != before.At(x, y))
                    ++changed;
        EXPECT_EQ(changed, 0) << "pixels changed outside the open menu and its label";
        // Put away by a click on the bare part of the tool bar.
        Click(POINT{670, 45});
        Move(POINT{650, 560});
        Passes(2);
        EXPECT_TRUE(menu->IsHidden());
        const auto closed = platform::headless::ReadFrame();
        EXPECT_TRUE(closed.pixels == before.pixels) << "the window does not look as before the menu opened";
    }
}

TEST_F(FileManager, ExampleWindowOnlyNavigates)
{
    list->readOnly = true;
    Click(IconOf(L"Бабочка.jpg"));
    Click(IconOf(L"Бабочка.jpg"), kRightButton);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(list->contextMenu->IsHidden());
    list->SelectAll();
    EXPECT_TRUE(Selected().empty());
    for (IMButton* b : {explorer->deleteButton, explorer->cutButton, explorer->copyButton, explorer->pasteButton})
        Click(Centre(b));
    Click(Centre(explorer->fileLabel));
    Choose(explorer->fileMenu, L"Создать Папку");
    Drag(IconOf(L"Весна.txt"), IconOf(L"Музыка"));
    EXPECT_EQ(Tree(), kSampleTree);
    DoubleClick(IconOf(L"Времена года"));
    EXPECT_EQ(list->GetPath(), L"C:\\Времена года");
}

TEST_F(FileManager, WindowLooksAsStored)
{
    explorer->ToggleFolders();
    DoubleClick(IconOf(L"Времена года"));
    Click(Centre(explorer->folderTree->rootNode->label));
    Click(IconOf(L"Бабочка.jpg"));
    CtrlClick(IconOf(L"Весна.txt"));
    Click(Centre(explorer->editLabel));
    Move(Centre(explorer->editMenu->items[1]->label));
    Passes(2);
    ExpectFrameMatchesGolden("FileManagerWindow");
}

TEST_F(FileManager, RenameFieldClosedInThePassThatOpenedItGoesSafely)
{
    // F2 and a press elsewhere in one pass: the field commits and closes before it ever became live.
    Click(IconOf(L"Весна.txt"));
    const POINT elsewhere = Background();
    PushKey(VK_F2, true);
    PushKey(VK_F2, false);
    PushMouseButton(kLeftButton, true, elsewhere.x, elsewhere.y);
    PushMouseButton(kLeftButton, false, elsewhere.x, elsewhere.y);
    Pass();
    EXPECT_EQ(list->renameField, nullptr);
    Passes(2);
    EXPECT_FALSE(Item(L"Весна.txt").label->IsHidden());
    EXPECT_EQ(Tree(), kSampleTree);
    // And the list goes on taking renames.
    Click(IconOf(L"Весна.txt"));
    Press(VK_F2);
    TypeName("Лето.txt");
    Press(VK_RETURN);
    EXPECT_NE(Index(L"Лето.txt"), -1);
}
