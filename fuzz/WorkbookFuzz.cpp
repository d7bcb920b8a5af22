// libFuzzer entry for the results workbook: whatever file is found where the workbook lives, opening it,
// adding a run and saving must leave a workbook holding that run.
#include "fuzz/FuzzInputs.h"
#include "fuzz/ScratchFolder.h"
#include "xml/XercesPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The library stays initialised between inputs, as it does while the program runs; initialising it
    // afresh for every parse would take most of the time.
    static const XercesPlatform library;
    static const ScratchFolder scratch("workbook_fuzz");
    fuzz::AbortOnFinding(fuzz::FeedWorkbook(fuzz::Bytes(data, size), scratch.Path() / "results"));
    return 0;
}
