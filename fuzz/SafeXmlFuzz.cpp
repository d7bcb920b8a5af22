// libFuzzer entry for the hardened XML parser: any text gives a document or an error, never both or neither.
#include "fuzz/FuzzInputs.h"
#include "xml/XercesPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The library stays initialised between inputs, as it does while the program runs; initialising it
    // afresh for every parse would take most of the time.
    static const XercesPlatform library;
    fuzz::AbortOnFinding(fuzz::FeedSafeXml(fuzz::Bytes(data, size)));
    return 0;
}
