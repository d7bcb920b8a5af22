// libFuzzer entry for the resource-library reader: any input must parse or fail without reading outside it.
#include "platform/PeFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size, so a read one byte past it is caught.
    const std::vector<std::uint8_t> image(data, data + size);
    const auto pe = platform::PeFile::Parse(image);
    if (!pe)
        return 0;
    unsigned sum = 0;
    const WORD ids[] = {101, 202, 303, 7777, 10, 0};
    for (const WORD type : {WORD{10}, WORD{300}, WORD{2}}) {
        for (const WORD id : ids) {
            if (const auto found = pe->FindResource(type, id))
                for (const std::uint8_t b : *found)
                    sum += b;
        }
    }
    return static_cast<int>(sum & 0);
}
