// Basic models (the bodies of "KWBM" chunks and unpacked model files) decoded
// on their own: the model record at the start of the buffer.
#include "graphics/kw/KwBasicModelDecode.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kwDecodeBasicModel(data, size, 0);
    fuzzsupport::EndInput();
    return 0;
}
