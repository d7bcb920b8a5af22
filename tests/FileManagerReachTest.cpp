// What of the file manager window a child can reach and read, played with real pointer, wheel and key events:
// the list's scroll range after the commands that add and remove items, the wheel over the list and the
// tree, names that do not fit their labels, the full name after a rest, and the tree's hover look.
#include "gui/IMScroll.h"
#include "gui/IMTooltip.h"
#include "support/ExplorerOnDrive.h"
#include "support/ProgramInvariants.h"

#include <string>
#include <vector>

namespace {

const std::wstring kLong = L"Времена года (Vivazodizo).mp3";

// Thirty-four numbered folders besides the two named ones: more rows than the list pane and the tree pane
// show at once.
std::string Drive()
{
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?><Folder Name="C:">)"
                      R"(<Folder Name="Времена года (Vivazodizo).mp3"><File Name="Зима.jpg"/></Folder>)"
                      R"(<Folder Name="Музыка"/>)";
    for (int i = 1; i <= 34; ++i)
        xml += "<Folder Name=\"Папка " + std::to_string(i) + "\"/>";
    xml += R"(<File Name="Бабочка.jpg"/><File Name="Вертолет.wav"/></Folder>)";
    return xml;
}

class FileManagerReach : public ExplorerOnDrive {
protected:
    std::string DriveXml() override { return Drive(); }
    void SetUp() override
    {
        ExplorerOnDrive::SetUp();
        bar = explorer->scrollBar;
    }

    void Wheel(int notches)
    {
        platform::headless::PushMouseWheel(notches);
        Pass();
    }
    // Whether a rectangle of the list's space lies wholly in the part the pane shows.
    bool InView(const RECT& r) { return r.top >= bar->position && r.bottom <= bar->position + bar->page; }
    int LastPosition() { return bar->rangeMax - bar->page; }
    const TreeNode& Node(const std::wstring& name)
    {
        for (const auto& node : explorer->folderTree->rootNode->children)
            if (node->Name() == name)
                return *node;
        ADD_FAILURE() << "no node";
        return *explorer->folderTree->rootNode;
    }

    IMScroll* bar = nullptr;
};

}

TEST_F(FileManagerReach, ScrollRangeFollowsNewFoldersPasteAndDelete)
{
    ASSERT_EQ(ListReach::Fault(explorer), "");
    // Each new folder comes last, below the rows shown; it is scrolled into view with its name field at once.
    for (int i = 0; i < 24; ++i) {
        Click(explorer->fileLabel);
        Choose(explorer->fileMenu, L"Создать Папку");
        ASSERT_NE(list->renameField, nullptr);
        EXPECT_TRUE(InView(list->renameField->GetRect())) << "folder " << i;
        Press(VK_RETURN);
        EXPECT_TRUE(InView(list->entries.back()->icon->GetRect())) << "folder " << i;
        EXPECT_TRUE(InView(list->entries.back()->label->GetRect())) << "folder " << i;
        ASSERT_EQ(ListReach::Fault(explorer), "") << "folder " << i;
    }

    // The last row is reached by the wheel and its item takes a click.
    Move(Centre(explorer->listPane));
    for (int i = 0; i < 20; ++i)
        Wheel(1);
    EXPECT_EQ(bar->position, 0);
    for (int i = 0; i < 40; ++i)
        Wheel(-1);
    EXPECT_EQ(bar->position, LastPosition());
    const std::wstring last = list->entries.back()->label->GetText();
    Click(IconOf(last));
    EXPECT_EQ(Selected(), std::vector<std::wstring>{last});

    // Everything pasted into another folder: a list as long again, its end reachable.
    Ctrl('A');
    Ctrl('C');
    for (int i = 0; i < 40; ++i)
        Wheel(1);
    DoubleClick(IconOf(L"Музыка"));
    ASSERT_EQ(list->GetPath(), L"C:\\Музыка");
    Ctrl('V');
    EXPECT_GT(list->entries.size(), 50u);
    EXPECT_EQ(ListReach::Fault(explorer), "");
    Move(Centre(explorer->listPane));
    for (int i = 0; i < 40; ++i)
        Wheel(-1);
    EXPECT_TRUE(InView(list->entries.back()->label->GetRect()));

    // Deleting it all leaves nothing to scroll to.
    Click(IconOf(list->entries.back()->label->GetText()));
    Ctrl('A');
    Click(explorer->deleteButton);
    EXPECT_TRUE(list->entries.empty());
    EXPECT_EQ(ListReach::Fault(explorer), "");
    EXPECT_EQ(bar->position, 0);
    EXPECT_EQ(bar->rangeMax, explorer->listPane->Height());
}

TEST_F(FileManagerReach, WheelScrollsTheListAndTheTree)
{
    // Half a row a notch, over the list or its scroll bar, within the range.
    Move(Centre(explorer->listPane));
    Wheel(-1);
    EXPECT_EQ(bar->position, 46);
    Wheel(-2);
    EXPECT_EQ(bar->position, 138);
    Wheel(1);
    EXPECT_EQ(bar->position, 92);
    Move(Centre(explorer->scrollBar));
    Wheel(-1);
    EXPECT_EQ(bar->position, 138);
    Wheel(5);
    EXPECT_EQ(bar->position, 0);
    Move(Centre(explorer->listPane));
    for (int i = 0; i < 30; ++i)
        Wheel(-1);
    EXPECT_EQ(bar->position, LastPosition());
    EXPECT_GT(LastPosition(), 0);
    Wheel(30);

    // A press after the wheel, with the pointer not moved, takes the item that came under it: a row on.
    const POINT p = IconOf(list->entries[0]->label->GetText());
    Move(p);
    Wheel(-2);
    PointerButton(kLeftButton, true, p);
    PointerButton(kLeftButton, false, p);
    const std::size_t perRow = 6;
    EXPECT_EQ(Selected(), std::vector<std::wstring>{list->entries[perRow]->label->GetText()});

    // Three rows of the tree a notch; a click then opens the node that came under the pointer.
    Click(explorer->folderButton);
    IMTreevfs<XMLFileSystem>* tree = explorer->folderTree;
    const std::vector<std::unique_ptr<TreeNode>>& nodes = tree->rootNode->children;
    const POINT q = Centre(nodes[2]->label);
    Move(q);
    Wheel(-1);
    Click(q);
    EXPECT_EQ(list->GetPath(), L"C:\\" + nodes[5]->Name());
    // At the end of the wheel the last node shows whole at the pane's bottom, and the tree goes no further.
    Move(q);
    for (int i = 0; i < 20; ++i)
        Wheel(-1);
    const RECT lastRow = nodes.back()->label->GetRect();
    EXPECT_EQ(lastRow.bottom + tree->GetRect().top, explorer->treePane->Height());
    for (int i = 0; i < 20; ++i)
        Wheel(1);
    EXPECT_EQ(tree->GetRect().top, 0);
}

TEST_F(FileManagerReach, TheTreeScrollsToTheFolderTheListOpens)
{
    Click(explorer->folderButton);
    IMTreevfs<XMLFileSystem>* tree = explorer->folderTree;
    auto shown = [&](const TreeNode& node) {
        const RECT r = node.label->GetRect();
        const int top = tree->GetRect().top;
        return r.top + top >= 0 && r.bottom + top <= explorer->treePane->Height();
    };
    Move(Centre(explorer->listPane));
    for (int i = 0; i < 30; ++i)
        Wheel(-1);
    DoubleClick(IconOf(L"Папка 34"));
    ASSERT_EQ(list->GetPath(), L"C:\\Папка 34");
    EXPECT_TRUE(shown(Node(L"Папка 34")));
    Click(explorer->upButton);
    EXPECT_TRUE(shown(*tree->rootNode));
}

TEST_F(FileManagerReach, TreeNamesFollowThePointerHoweverItLeaves)
{
    Click(explorer->folderButton);
    const TreeNode& music = Node(L"Музыка");
    const TreeNode& other = Node(L"Папка 1");
    // Straight out of the pane in every direction, and out of the window, in one move each.
    const POINT outs[] = {{50, 100}, {400, 100}, {150, 5}, {150, 595}, {111, 100}, {5, 5}};
    for (const POINT out : outs) {
        Move(Centre(music.label));
        ASSERT_EQ(music.label->GetTextColour(), 0xFF000080u);
        Move(out);
        EXPECT_EQ(music.label->GetTextColour(), 0xFF000000u) << out.x << "," << out.y;
        EXPECT_FALSE(music.label->GetUnderline()) << out.x << "," << out.y;
    }
    // From one name to another and back in single jumps.
    Move(Centre(music.label));
    Move(Centre(other.label));
    EXPECT_EQ(music.label->GetTextColour(), 0xFF000000u);
    EXPECT_EQ(other.label->GetTextColour(), 0xFF000080u);
    Move(POINT{400, 300});
    EXPECT_EQ(other.label->GetTextColour(), 0xFF000000u);
}

TEST_F(FileManagerReach, NamesThatDoNotFitEndInAnEllipsisAndShowInFullAfterARest)
{
    // The list: two whole lines, then "…"; the name itself is untouched.
    IMStaticPictureBase<IMTextView>* label = Item(kLong).label;
    EXPECT_EQ(label->GetText(), kLong);
    const std::wstring shown = label->ShownText();
    // The second line is filled up to the sign, so it says more than the other folder's name would.
    EXPECT_EQ(shown.substr(0, 14), L"Времена года (") << "shows " << NarrowForMessage(ToXmlString(shown).c_str());
    EXPECT_EQ(shown.back(), L'…');
    EXPECT_EQ(label->Height(), 2 * 16) << "two whole lines";
    EXPECT_EQ(Item(L"Музыка").label->ShownText(), L"Музыка");

    // The tree: the name ends at the pane's edge in "…".
    Click(explorer->folderButton);
    const TreeNode& node = Node(kLong);
    EXPECT_LE(node.label->GetRect().right, explorer->treePane->Width());
    EXPECT_EQ(node.label->ShownText().back(), L'…');
    EXPECT_EQ(node.Name(), kLong);
    EXPECT_EQ(Node(L"Музыка").label->ShownText(), L"Музыка");

    // The full name comes after a short rest on a cut name, inside the window, and goes with the next move.
    IMTooltip* tip = explorer->tooltip;
    Move(LabelOf(kLong));
    RunFor(300, 50);
    EXPECT_TRUE(tip->IsHidden()) << "not at once";
    RunFor(400, 50);
    ASSERT_FALSE(tip->IsHidden());
    EXPECT_EQ(tip->GetText(), kLong);
    const RECT r = tip->GetRect();
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= explorer->Width() && r.bottom <= explorer->Height());
    Move(POINT{LabelOf(kLong).x + 1, LabelOf(kLong).y});
    EXPECT_TRUE(tip->IsHidden());
    RunFor(700, 50);
    EXPECT_FALSE(tip->IsHidden());
    PointerButton(kLeftButton, true, POINT{LabelOf(kLong).x + 1, LabelOf(kLong).y});
    EXPECT_TRUE(tip->IsHidden()) << "a press ends it";
    PointerButton(kLeftButton, false, POINT{LabelOf(kLong).x + 1, LabelOf(kLong).y});

    // A name shown whole needs none; a cut tree name gets one as well.
    Move(IconOf(L"Музыка"));
    RunFor(1000, 50);
    EXPECT_TRUE(tip->IsHidden());
    Move(Centre(node.label));
    RunFor(700, 50);
    ASSERT_FALSE(tip->IsHidden());
    EXPECT_EQ(tip->GetText(), kLong);
}
