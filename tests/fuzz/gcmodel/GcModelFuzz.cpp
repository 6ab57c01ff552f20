// Console-format models as the loaders decode them: the model record at the
// start of the buffer, every offset of it relative to that start.
#include "graphics/kw/KwGcModelDecode.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kwDecodeGcModel(data, size, 0);
    fuzzsupport::EndInput();
    return 0;
}
