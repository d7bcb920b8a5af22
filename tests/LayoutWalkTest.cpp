// Every screen along the child's road read from its control tree rather than from its pixels, so that a fault
// stored in a golden image is still seen: the start screen, the instruction, the help, each task with its
// note and example shown, the context menu opened at each corner of the list, the drop menu over a folder
// in each column, the praise, the results, the save-as and printer panels, the exit menu and the credits.
#include "exercise/IMSaveAsDialog.h"
#include "exercise/IMSelectPrinterDialog.h"
#include "gui/IMList.h"
#include "platform/resources/ResourceNames.h"
#include "support/ExercisePlay.h"
#include "support/LayoutCheck.h"
#include "support/PrivateCups.h"

#include <set>
#include <string>
#include <vector>

namespace {

// Faults another change mends, each named; a mark goes once its fault is mended, since a mark whose fault is
// seen on none of the screens it names fails the test. A mark applies to every screen whose name starts with
// its own.
struct KnownFault {
    const char* screen;
    const char* fault;   // a part of the fault's sentence
};
// Faults seen and not yet mended, each with a comment naming it; none at present.
const std::vector<KnownFault> kKnownFaults = {};

class LayoutWalk : public ExercisePlay {
protected:
    // Checks the screen as it stands; a fault not marked as known fails, and so does a mark not seen.
    void Check(const std::string& screen)
    {
        Pass();
        std::vector<std::string> faults = LayoutCheck::Faults(window);
        for (std::size_t k = 0; k < kKnownFaults.size(); ++k) {
            const KnownFault& known = kKnownFaults[k];
            if (screen.rfind(known.screen, 0) != 0)
                continue;
            const auto before = faults.size();
            faults.erase(std::remove_if(faults.begin(), faults.end(),
                                        [&](const std::string& f) { return f.find(known.fault) != std::string::npos; }),
                         faults.end());
            if (faults.size() != before)
                seenKnown.insert(k);
        }
        for (const std::string& f : faults)
            ADD_FAILURE() << screen << ": " << f;
        // The frame beside the verdict, for a person to look at.
        std::string file = "walk-" + screen;
        for (char& ch : file)
            if (ch == ' ' || ch == ',')
                ch = '-';
        SaveFrame(file);
    }
    void ExpectEveryKnownFaultSeen()
    {
        for (std::size_t k = 0; k < kKnownFaults.size(); ++k)
            EXPECT_TRUE(seenKnown.count(k)) << "the known fault \"" << kKnownFaults[k].fault << "\" on "
                                            << kKnownFaults[k].screen << " is gone: remove its mark";
    }
    // The list's visible area on screen.
    RECT ListArea() { return LayoutCheck::VisibleRect(FileList()); }
    // Above the buttons, right of the file manager, where no menu opens.
    void PointerAway() { Move(POINT{700, 40}); }

    // The context menu opened at each corner of the list, each checked, then put away.
    void MenusAtTheCorners(const std::string& task)
    {
        const RECT a = ListArea();
        const std::pair<const char*, POINT> corners[] = {{"top left", POINT{a.left + 3, a.top + 3}},
                                                         {"top right", POINT{a.right - 4, a.top + 3}},
                                                         {"bottom left", POINT{a.left + 3, a.bottom - 4}},
                                                         {"bottom right", POINT{a.right - 4, a.bottom - 4}}};
        for (const auto& [corner, p] : corners) {
            Click(p, kRightButton);
            ASSERT_FALSE(FileList()->contextMenu->IsHidden()) << corner;
            Check(task + ", context menu at the " + corner);
            PointerAway();
            ASSERT_TRUE(FileList()->contextMenu->IsHidden());
        }
    }

    // The column of an item's icon in the grid.
    int Column(const std::wstring& name) { return Item(name).icon->GetRect().left / FileList()->cellWidth; }
    // A second-button drag of `file` onto a folder in every column of the grid, each drop menu checked and
    // then dismissed; folders are made where a column has none, and deleted again afterwards.
    void DropMenusOverEveryColumn(const std::string& task, const std::wstring& file)
    {
        const int columns = std::max(1, (FileList()->Width() - FileList()->cellWidth) / FileList()->cellWidth);
        std::vector<std::wstring> made;
        auto folderIn = [&](int column) -> std::wstring {
            for (const auto& entry : FileList()->entries)
                if (entry->isFolder && Column(entry->label->GetText()) == column)
                    return entry->label->GetText();
            return L"";
        };
        for (int n = 0; n < 2 * columns; ++n) {
            bool all = true;
            for (int c = 0; c < columns; ++c)
                all = all && !folderIn(c).empty();
            if (all)
                break;
            const std::string name = "Папка " + std::to_string(n + 1);
            MakeFolder(name);
            made.push_back(FileList()->entries.back()->label->GetText());
        }
        for (int c = 0; c < columns; ++c) {
            const std::wstring folder = folderIn(c);
            ASSERT_FALSE(folder.empty()) << "no folder in column " << c;
            Click(IconOf(file));
            Drag(IconOf(file), IconOf(folder), kRightButton);
            ASSERT_NE(FileList()->dropMenu, nullptr) << c;
            Pass();
            Check(task + ", drop menu over column " + std::to_string(c + 1));
            PointerAway();
            EXPECT_EQ(FileList()->dropMenu, nullptr);
            FileList()->Layout();
            Pass();
        }
        if (!made.empty()) {
            SelectItems(made);
            Click(Explorer()->deleteButton);
        }
    }

    void NoteAndExample(const std::string& task)
    {
        Click(Button(kNoteButton));
        Click(Button(kExampleButton));
        PointerAway();
        Check(task + " with its note and example");
        Click(Button(kExampleButton));
    }

    std::set<std::size_t> seenKnown;
};

}

TEST_F(LayoutWalk, NothingIsCutOffOrCoveredAlongTheRoad)
{
    // The printer panel as a classroom sees it, with printers to list.
    PrivateCups cups;
    ASSERT_EQ(cups.Error(), "") << "the private print server does not run";
    for (const char* name : {"Kabinet1", "Kabinet2"})
        ASSERT_EQ(cups.AddPrinter(name, "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"), "");

    Type("Мила");
    PointerAway();
    Check("start");
    Press(VK_RETURN);
    Wait(1000);
    Check("instruction");

    // The help comes when the video ends.
    IMStaticPictureBase<IMTextureView>* space = nullptr;
    for (int t = 0; t < 600 && !space; ++t) {
        Wait(200, 100);
        space = Find<IMStaticPictureBase<IMTextureView>>([](IMStaticPictureBase<IMTextureView>* p) {
            const TextureEntry* e = g_engine->Entry(static_cast<unsigned>(p->GetTexture()));
            return p->HasTexture() && e && e->name == L"KEYSPACE";
        });
    }
    ASSERT_NE(space, nullptr);
    Check("help");
    Press(VK_SPACE);

    // Task 1: note and example, the menus, then solved for the praise.
    ASSERT_NE(Explorer(), nullptr);
    NoteAndExample("task 1");
    MenusAtTheCorners("task 1");
    // The note would take the drags aimed at the folders under it.
    Click(Button(kFoldNoteButton));
    DropMenusOverEveryColumn("task 1", L"Бабочка.jpg");
    ArrangeTheFirstTask();
    Click(Button(kDoneButton));
    ASSERT_NE(Cloud(), nullptr);
    Wait(1000);
    Check("praise");
    for (int t = 0; t < 100 && Cloud(); ++t)
        Wait(100);

    for (const int task : {2, 3}) {
        ASSERT_NE(Explorer(), nullptr) << task;
        NoteAndExample("task " + std::to_string(task));
        TaskScreen()->Close();
        Pass();
    }

    ASSERT_NE(Text(L"ЗАДАНИЕ ВЫПОЛНЕНО"), nullptr);
    PointerAway();
    Check("results");
    Click(Button(L"SaveAsButton"));
    auto* saveAs = Find<IMSaveAsDialog>([](IMSaveAsDialog*) { return true; });
    ASSERT_NE(saveAs, nullptr);
    Check("save-as");
    Click(saveAs->closeButton);
    Pass();
    Click(Button(L"PrintButton"));
    auto* printer = Find<IMSelectPrinterDialog>([](IMSelectPrinterDialog*) { return true; });
    ASSERT_NE(printer, nullptr);
    ASSERT_EQ(printer->printerList->rows.size(), 2u);
    Check("printer panel");
    Click(printer->closeButton);
    Pass();

    Press(VK_F12);
    Check("exit menu");
    Click(Button(L"CancelButton"));
    Pass();
    Ctrl('I');
    Check("credits");

    ExpectEveryKnownFaultSeen();
}
