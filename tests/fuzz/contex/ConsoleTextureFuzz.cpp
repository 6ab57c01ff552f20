// Console textures (a GBIX chunk, then a GVRT or PVRT chunk) as a loose ".GVR"
// file is loaded: decoded and converted into an engine texture.
#include "platform/texlist/TexList.h"
#include "tests/fuzz/FuzzGraphics.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::StartNullGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ConsoleTextureLoad(-1, data, size);
    fuzzsupport::ResetTextures();
    fuzzsupport::EndInput();
    return 0;
}
