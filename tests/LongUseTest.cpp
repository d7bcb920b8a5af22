// Long use: the whole exercise run fifty times in one process, from the start screen through the three
// tasks, their praise and the results screen back to the start screen with Retry. What the program holds
// between two runs (heap, resident memory, textures, timers, threads) must not grow from run to run; the
// sanitized build also checks at exit that nothing leaked.
#include "platform/resources/ResourceNames.h"
#include "support/ExercisePlay.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

// The address sanitizer's count of live heap bytes; absent (null) in a build without it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

// What the process holds at one moment.
struct Holdings {
    long residentKb = 0;
    long heapKb = 0;
    int textures = 0;
    int timers = 0;
    int threads = 0;
    long workbookBytes = 0;
};

long ResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long HeapKb()
{
    // The sanitizer's allocator replaces the C library's, whose own figures then say nothing.
    if (__sanitizer_get_current_allocated_bytes)
        return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

int Threads()
{
    int n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

// The bytes of the results folder: the workbook every run adds its rows to.
long FolderBytes(const std::filesystem::path& folder)
{
    long n = 0;
    std::error_code error;
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder, error))
        if (file.is_regular_file())
            n += static_cast<long>(file.file_size());
    return n;
}

int LiveTextures()
{
    int n = 0;
    for (unsigned slot = 0; slot < g_engine->SlotCount(); ++slot)
        n += g_engine->Entry(slot) != nullptr;
    return n;
}

class LongUse : public ExercisePlay {
protected:
    Holdings Now()
    {
        return Holdings{ResidentKb(),   HeapKb(),
                        LiveTextures(), static_cast<int>(window->TimerCount()),
                        Threads(),      FolderBytes(resultsFolder)};
    }

    // The quickest road through a task that still goes through the file manager and the praise: a folder
    // made with the context menu, the drive then given the expected tree through the model, the done button.
    void SolveTask(int run, int task)
    {
        for (int t = 0; t < 50 && !Explorer(); ++t)
            Wait(100, 50);
        ASSERT_NE(Explorer(), nullptr) << "run " << run << ", task " << task;
        MakeFolder("Ёж");
        xercesc::DOMDocument* document = app->beginDocument.get();
        xercesc::DOMElement* root = app->beginDocument.Root();
        // Removed items stay with the document until it goes, as the file manager's own deletes do.
        while (xercesc::DOMNode* child = root->getFirstChild())
            root->removeChild(child);
        for (xercesc::DOMNode* n = app->exampleDocument.Root()->getFirstChild(); n; n = n->getNextSibling())
            root->appendChild(document->importNode(n, true));
        IMDialogBase<IMEmptyView>* screen = TaskScreen();
        Click(Button(kDoneButton));
        ASSERT_NE(Cloud(), nullptr) << "run " << run << ", task " << task << ": the praise shows";
        for (int t = 0; t < 100 && TaskScreen() == screen; ++t)
            Wait(500, 500);
        ASSERT_NE(TaskScreen(), screen) << "run " << run << ", task " << task << ": the praise ends the task";
    }

    void OneRun(int run)
    {
        ASSERT_NE(Text(L"Ученик:"), nullptr) << "run " << run << " begins on the start screen";
        Type("Мила");
        Press(VK_RETURN);
        Wait(500, 250);
        Press(VK_ESCAPE);
        for (int task = 1; task <= 3; ++task)
            ASSERT_NO_FATAL_FAILURE(SolveTask(run, task));
        for (int t = 0; t < 50 && !Text(L"ЗАДАНИЕ ВЫПОЛНЕНО"); ++t)
            Wait(100, 50);
        ASSERT_NE(Text(L"ЗАДАНИЕ ВЫПОЛНЕНО"), nullptr) << "run " << run << " ends on the results screen";
        Click(Button(L"RetryButton"));
        // Sounds and narration of the run end and their streams go before the figures are read.
        Wait(3000, 1000);
    }
};

}

TEST_F(LongUse, FiftyRunsThroughRetryHoldNoMoreAtTheEndThanAfterTheTenth)
{
    constexpr int kRuns = 50;
    std::vector<Holdings> after;
    for (int run = 1; run <= kRuns; ++run) {
        ASSERT_NO_FATAL_FAILURE(OneRun(run));
        after.push_back(Now());
    }
    std::printf("run  resident KB  heap KB  textures  timers  threads  workbook bytes\n");
    for (int run = 1; run <= kRuns; ++run) {
        const Holdings& h = after[run - 1];
        std::printf("%3d  %11ld  %7ld  %8d  %6d  %7d  %14ld\n", run, h.residentKb, h.heapKb, h.textures, h.timers,
                    h.threads, h.workbookBytes);
    }
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kRuns * 5)) << "every run reported three starts and two totals";

    // From run 10 on the caches of fonts, glyphs and sounds are warm, so what is held there is the level.
    const Holdings& tenth = after[9];
    const Holdings& last = after[kRuns - 1];
    EXPECT_EQ(last.textures, tenth.textures) << "every run shows the same pictures and texts";
    EXPECT_LE(last.timers, tenth.timers);
    // Every playing sound has a thread of its own that ends with the sound in real time, so the count read
    // at one moment varies with the sounds still ending; a run plays a handful at most, while a worker left
    // behind by every run would pass the bound long before the fiftieth.
    int mostThreads = 0;
    for (const Holdings& h : after)
        mostThreads = std::max(mostThreads, h.threads);
    EXPECT_LE(mostThreads, 16);
    // The workbook grows by its rows every run and is held as a parsed document, which costs some twenty
    // times the bytes of its file (24 measured); so the bound follows the workbook's growth, at 32 times it,
    // and a screen, a file list or a decoded picture left behind by every run would still go far beyond it.
    const long workbookKb = (last.workbookBytes - tenth.workbookBytes) / 1024;
    EXPECT_GT(workbookKb, 0) << "the runs were saved";
    EXPECT_LE(last.heapKb - tenth.heapKb, 256 + 32 * workbookKb) << "heap grew from run 10 to run " << kRuns;
    if (!__sanitizer_get_current_allocated_bytes) {
        // Resident memory also moves with the allocator's free lists, hence the wider bound; under the
        // sanitizer it follows its quarantine of freed blocks and says nothing about the program.
        EXPECT_LE(last.residentKb - tenth.residentKb, 4096 + 32 * workbookKb)
            << "resident memory grew from run 10 to run " << kRuns;
    }
}
