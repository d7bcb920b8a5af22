// libFuzzer entry for the video view on damaged streams: errors come as runtime errors with their message.
#include "fuzz/FuzzInputs.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // One engine on the test backend serves every input, as one serves every video of the program.
    if (!fuzz::StartHeadlessEngine()) {
        std::fprintf(stderr, "theora_view_fuzz: the headless engine does not start\n");
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::AbortOnFinding(fuzz::FeedTheoraView(fuzz::Bytes(data, size)));
    return 0;
}
