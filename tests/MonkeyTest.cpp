// A child who clicks everywhere: seeded random pointer moves, presses and releases of either button, double
// clicks, drags, wheel turns, the hot keys and typed Cyrillic, over the whole program. After every event the
// program still runs (or has ended by one of its own exits, and is started again), the running task's drive
// is still a tree of folders and files under "C:" holding no file that was neither in the start tree nor
// copied from one, no control pointer of the program names a control that has gone, the last row of each
// file list can be scrolled into view, and no item's icon in the file list lies over another's once a drop
// is over.
#include "support/ExercisePlay.h"
#include "support/ProgramInvariants.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// The first monkey's events, kept so that its seeds replay exactly what they played when they found a fault,
// and the wider set of keys, texts and second-button double clicks that came after.
enum class Repertoire { First, Wide };

// One monkey: its seed, how many events it plays and with which repertoire.
struct MonkeyRun {
    std::string name;
    unsigned seed;
    int events;
    Repertoire repertoire = Repertoire::Wide;
};

void PrintTo(const MonkeyRun& run, std::ostream* out)
{
    *out << run.name;
}

std::string RunName(const testing::TestParamInfo<MonkeyRun>& info)
{
    return info.param.name;
}

class Monkey : public ExerciseProgram, public testing::WithParamInterface<MonkeyRun> {
protected:
    // One random event; false when the program has ended.
    bool Step(std::mt19937& random, Repertoire repertoire)
    {
        const bool wide = repertoire == Repertoire::Wide;
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const POINT p{pick(800), pick(600)};
        static const UINT keys[] = {VK_F1,     VK_F2,   VK_F12,   VK_ESCAPE, VK_RETURN, VK_SPACE, VK_BACK,
                                    VK_DELETE, VK_LEFT, VK_RIGHT, 'X',       'C',       'V',      'A',
                                    'I',       VK_UP,   VK_DOWN,  VK_TAB,    VK_HOME,   VK_END,   VK_SHIFT};
        const int firstKeys = 18;
        switch (pick(12)) {
        case 0:
        case 1:
        case 2:
            platform::headless::PushMouseMove(p.x, p.y);
            break;
        case 3:
        case 4: {
            const int button = 1 + pick(2);
            platform::headless::PushMouseButton(button, true, p.x, p.y);
            platform::headless::PushMouseButton(button, false, p.x, p.y);
            break;
        }
        case 5: {   // a drag with either button
            const int button = 1 + pick(2);
            platform::headless::PushMouseMove(p.x, p.y);
            platform::headless::PushMouseButton(button, true, p.x, p.y);
            if (!Pass())
                return false;
            const POINT q{pick(800), pick(600)};
            platform::headless::PushMouseMove((p.x + q.x) / 2, (p.y + q.y) / 2);
            if (!Pass())
                return false;
            platform::headless::PushMouseMove(q.x, q.y);
            platform::headless::PushMouseButton(button, false, q.x, q.y);
            break;
        }
        case 6: {   // a double click, mostly with the first button
            const int button = !wide || pick(4) ? 1 : 2;
            for (int i = 0; i < 2; ++i) {
                platform::headless::PushMouseButton(button, true, p.x, p.y);
                platform::headless::PushMouseButton(button, false, p.x, p.y);
            }
            break;
        }
        case 7:
            platform::headless::PushMouseWheel(pick(2) ? 1 : -1);
            break;
        case 8:
        case 9: {
            const bool ctrl = pick(3) == 0;
            const UINT key = keys[pick(wide ? static_cast<int>(std::size(keys)) : firstKeys)];
            if (ctrl)
                platform::headless::PushKey(VK_CONTROL, true);
            platform::headless::PushKey(key, true);
            platform::headless::PushKey(key, false);
            if (ctrl)
                platform::headless::PushKey(VK_CONTROL, false);
            break;
        }
        case 10: {
            // Cyrillic, a name with an extension, a taken name, and backslashes that make a rename a move.
            static const char* const texts[] = {"Ёж", "а1.txt", "Новая папка", "..\\Ж", "Ъ\\", " "};
            platform::headless::PushText(texts[wide ? pick(static_cast<int>(std::size(texts))) : 1 - pick(2)]);
            break;
        }
        default:   // time goes by: videos, praise, blinking
            clock->AdvanceMs(static_cast<std::int64_t>(200 + pick(3000)));
            break;
        }
        clock->AdvanceMs(static_cast<std::int64_t>(pick(400)));
        return Pass();
    }

    // The faults of the program's state now, or "".
    std::string Fault()
    {
        std::string fault = ControlTreeCheck::Fault(window, app);
        if (fault.empty() && TaskScreen() && app->beginDocument) {
            DriveOrigins::Instance().MarkOnce(app->beginDocument.Root());
            fault = DriveOrigins::Fault(app->beginDocument.Root());
        }
        if (fault.empty() && TaskScreen()) {
            Walk(TaskScreen(), [&](IMControl* c) {
                if (auto* explorer = dynamic_cast<IMFileViewDialog<XMLFileSystem>*>(c); explorer && fault.empty())
                    fault = ListReach::Fault(explorer);
            });
        }
        return fault;
    }
};

// A few thousand events on every seed the build runs, each seed its own test so that they run side by side.
std::vector<MonkeyRun> BuildSeeds()
{
    std::vector<MonkeyRun> runs;
    for (unsigned seed = 1; seed <= 8; ++seed)
        runs.push_back({"Seed" + std::to_string(seed), seed, 1500});
    return runs;
}

// A long campaign run once by hand: DORVELIN_MONKEY_SEEDS=first-last, DORVELIN_MONKEY_EVENTS=n.
std::vector<MonkeyRun> CampaignSeeds()
{
    std::vector<MonkeyRun> runs;
    const char* seeds = std::getenv("DORVELIN_MONKEY_SEEDS");
    const char* events = std::getenv("DORVELIN_MONKEY_EVENTS");
    if (!seeds)
        return runs;
    unsigned first = 0, last = 0;
    if (std::sscanf(seeds, "%u-%u", &first, &last) != 2 || last < first) {
        std::fprintf(stderr, "DORVELIN_MONKEY_SEEDS must read first-last, not \"%s\"\n", seeds);
        return runs;
    }
    const int n = events ? std::atoi(events) : 5000;
    for (unsigned seed = first; seed <= last; ++seed)
        runs.push_back({"Seed" + std::to_string(seed), seed, n > 0 ? n : 5000});
    return runs;
}

}

TEST_P(Monkey, ClicksEverywhereAndTheProgramAndItsDriveSurvive)
{
    const MonkeyRun& run = GetParam();
    std::mt19937 random(run.seed);
    int restarts = 0, inTasks = 0;
    for (int event = 0; event < run.events; ++event) {
        if (!Step(random, run.repertoire)) {
            // One of the program's own exits was hit: start it again, as a child would.
            ++restarts;
            TearDown();
            SetUp();
            continue;
        }
        inTasks += TaskScreen() != nullptr;
        const std::string fault = Fault();
        ASSERT_EQ(fault, "") << "seed " << run.seed << ", event " << event;
    }
    RecordProperty("restarts", restarts);
    RecordProperty("eventsInTasks", inTasks);
    std::printf("seed %u: %d events, %d in tasks, %d restarts\n", run.seed, run.events, inTasks, restarts);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey, testing::ValuesIn(BuildSeeds()), RunName);
// Seeds that once found a fault, kept as they were when they found it.
// The first monkey's three seeds, one of which found the rename field deleted inside its own focus handler.
INSTANTIATE_TEST_SUITE_P(Regressions, Monkey,
                         testing::Values(MonkeyRun{"FirstSeed1", 1u, 1500, Repertoire::First},
                                         MonkeyRun{"FirstSeed2", 2u, 1500, Repertoire::First},
                                         MonkeyRun{"FirstSeed3", 3u, 1500, Repertoire::First}),
                         RunName);
INSTANTIATE_TEST_SUITE_P(Campaign, Monkey, testing::ValuesIn(CampaignSeeds()), RunName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Monkey);

// The monkey's checks themselves: copies and moves made through the model pass, a file made from nothing and
// a control pointer to a control of another container do not.
class MonkeyChecks : public ExercisePlay {};

TEST_F(MonkeyChecks, TellMadeUpFilesAndStrayControlsFromCopiesAndMoves)
{
    Type("Мила");
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    ASSERT_NE(FileList(), nullptr);
    xercesc::DOMElement* root = app->beginDocument.Root();
    DriveOrigins::Instance().MarkOnce(root);
    IMvfs<XMLFileSystem>* list = FileList();

    // A folder with a file moved into it, copied whole: the copy's file is a copy of a start file.
    ASSERT_NE(list->CreateFolder(L"C:\\А"), nullptr);
    ASSERT_NE(list->CreateFolder(L"C:\\Б"), nullptr);
    ASSERT_TRUE(list->MoveItem(L"C:\\А\\001.jpg", L"C:\\Лето.jpg"));
    ASSERT_TRUE(list->CopyItem(L"C:\\Б\\А", L"C:\\А"));
    ASSERT_TRUE(list->CopyItem(L"C:\\Б\\Осень.jpg", L"C:\\Осень.jpg"));
    list->Rebuild();
    Pass();
    EXPECT_EQ(DriveOrigins::Fault(root), "");
    EXPECT_EQ(ControlTreeCheck::Fault(window, app), "");

    xercesc::DOMElement* madeUp = app->beginDocument.get()->createElement(u"File");
    madeUp->setAttribute(u"Name", u"Ёж.txt");
    list->FindFolder(L"C:\\Б\\А")->appendChild(madeUp);
    EXPECT_EQ(DriveOrigins::Fault(root), "a file that was neither in the start tree nor copied from one of its files");
    madeUp->getParentNode()->removeChild(madeUp);
    EXPECT_EQ(DriveOrigins::Fault(root), "");

    // A list left shorter than its rows: its last row is out of the scroll bar's reach.
    IMFileViewDialog<XMLFileSystem>* explorer = Explorer();
    EXPECT_EQ(ListReach::Fault(explorer), "");
    list->Resize(list->Width(), 10);
    EXPECT_EQ(ListReach::Fault(explorer), "the list is shorter than its rows reach");
    explorer->LayoutPanes();
    EXPECT_EQ(ListReach::Fault(explorer), "");

    // A field of the task screen's own, not the list's.
    list->renameField = new IMEditBar(TaskScreen());
    EXPECT_EQ(ControlTreeCheck::Fault(window, app), "the rename field is no longer in its container");
    list->renameField = nullptr;
}
