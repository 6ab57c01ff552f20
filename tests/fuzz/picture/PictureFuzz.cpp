// Picture files (DDS and PNG) made into engine textures as the packs and loose
// files are: the full chain and one level.
#include "graphics/rendercore/Resources.h"
#include "tests/fuzz/FuzzGraphics.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::StartNullGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (int mips : {0, 1}) {
        Runix::RenderCore::Texture texture;
        texture.CreateFromMemory(data, static_cast<std::uint32_t>(size), mips, 1);
    }
    fuzzsupport::EndInput();
    return 0;
}
