// Mini-event files: the script and the subtitle file of an event.
#include "src/misc/MiniEvent.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MiniEventScriptDecode(data, size);
    MiniEventSubtitlesDecode(data, size, size ? data[0] % 16 : 0);
    fuzzsupport::EndInput();
    return 0;
}
