// Message files (expanded): every text the game may ask for, each read to its
// end and, as a mission text is, formatted with a time limit; and the stage
// text sets read the same bytes as a run of offsets.
#include "src/Text/Message.h"
#include "src/Text/SafeFormat.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t count = MessageCount(data, size);
    volatile std::size_t total = 0;
    for (int index = -1; index <= static_cast<int>(count) + 1 && index < 4096; ++index)
    {
        const char* text = MessageFromFile(data, size, index);
        total = total + std::strlen(text);
        SafeFormat(text, {{'i', 4}, {'i', 59}});
    }
    // The same bytes as a stage text set (hint and messenger texts): a run of
    // offsets ended by 0xFFFFFFFF.
    const std::int32_t entries = MessageRunCount(data, size);
    for (int index = -1; index <= entries && index < 4096; ++index)
        if (const char* text = MessageRunText(data, size, entries, index)) total = total + std::strlen(text);
    return 0;
}
