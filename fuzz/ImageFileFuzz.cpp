// libFuzzer entry for pictures loaded by file path: PNG, then JPEG, never writing outside the picture.
#include "fuzz/FuzzInputs.h"
#include "fuzz/ScratchFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFolder scratch("image_file_fuzz");
    fuzz::AbortOnFinding(fuzz::FeedImageFile(fuzz::Bytes(data, size), scratch.Path() / "pictures"));
    return 0;
}
