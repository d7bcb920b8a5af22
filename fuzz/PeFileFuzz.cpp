// libFuzzer entry for the resource-library reader: any input must parse or fail without reading outside it.
#include "fuzz/FuzzInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::AbortOnFinding(fuzz::FeedPeFile(fuzz::Bytes(data, size)));
    return 0;
}
