// libFuzzer entry for a run's file in the shared folder: whatever bytes are planted among the runs, reading
// them and compiling the folder must stay sound.
#include "fuzz/FuzzInputs.h"
#include "fuzz/ScratchFolder.h"
#include "xml/XercesPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const XercesPlatform library;
    static const ScratchFolder scratch("run_file_fuzz");
    fuzz::AbortOnFinding(fuzz::FeedRunFile(fuzz::Bytes(data, size), scratch.Path() / "results"));
    return 0;
}
