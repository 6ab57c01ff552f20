// Demo records (the recorded pad input a stage replays), decoded into the demo area.
#include "src/main_gc/Game.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    DemoDecode(data, size);
    fuzzsupport::EndInput();
    return 0;
}
