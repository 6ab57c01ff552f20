// Mini-event files: the script and the subtitle file of an event, and the
// attachment record that the event data's first slot word names.
#include "src/Kwutil/KwChunkFile.h"
#include "src/misc/MiniEvent.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MiniEventScriptDecode(data, size);
    MiniEventSubtitlesDecode(data, size, size ? data[0] % 16 : 0);
    if (size >= 12) {
        const std::uint32_t at = static_cast<std::uint32_t>(data[8]) << 24 | static_cast<std::uint32_t>(data[9]) << 16 |
                                 static_cast<std::uint32_t>(data[10]) << 8 | data[11];
        MiniEventPartsRecord parts;
        std::vector<void*> blocks;
        MiniEventPartsDecode(data, size, at, parts, blocks);
        for (void* block : blocks) kwFreeChunk(block);
    }
    fuzzsupport::EndInput();
    return 0;
}
