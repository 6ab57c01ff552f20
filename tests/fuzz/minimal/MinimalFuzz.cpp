// The small animals' model files (expanded): the header's sizes, the object
// tree, the texture archive of at most sixteen textures and the motion,
// decoded into one slot and released again, as the stage start loads them.
#include "src/OBJECT/ObjectPhysics.h"
#include "tests/fuzz/FuzzGraphics.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::StartNullGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MinimalSlot slot = {};
    MinimalDecode(data, size, &slot);
    MinimalSlotRelease(&slot);
    fuzzsupport::ResetTextures();
    fuzzsupport::EndInput();
    return 0;
}
