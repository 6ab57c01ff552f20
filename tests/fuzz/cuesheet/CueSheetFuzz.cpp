// Cue-sheet files of the sound banks: the table and every cue's ADX header.
#include "src/sound/CueSheet.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CueSheetIndex index;
    if (CueSheetDecode(data, size, index, "fuzz input")) {
        for (const CueSheetEntry& e : index.entries) index.Find(e.number);
    }
    return 0;
}
