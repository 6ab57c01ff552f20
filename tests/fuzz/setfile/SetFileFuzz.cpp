// Set files as the stage loader decodes them: the "_s" file alone, and the
// input split into an "_s" and a "_u" file at a point its first byte picks.
#include "src/set/SetObject.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SetFileFree(SetFileDecode(64, data, size, nullptr, 0));
    const std::size_t split = size ? (data[0] * size) / 256 : 0;
    SetFileFree(SetFileDecode(1024, data, split, data + split, size - split));
    fuzzsupport::EndInput();
    return 0;
}
