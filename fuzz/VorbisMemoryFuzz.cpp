// libFuzzer entry for Ogg Vorbis recordings in memory: opened and read through the memory callbacks.
#include "fuzz/FuzzInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::AbortOnFinding(fuzz::FeedVorbisMemory(fuzz::Bytes(data, size)));
    return 0;
}
