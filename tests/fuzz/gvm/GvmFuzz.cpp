// Console texture archives (expanded): the archive header and every texture
// of it loaded into a list, as the stage and object archives are.
#include "graphics/kw/KwObject.h"
#include "platform/texlist/TexList.h"
#include "tests/fuzz/FuzzGraphics.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::StartNullGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KwTexName names[16] = {};
    KwTexList list{names, 0};
    GvmArchiveLoad(&list, 16, data, size);
    fuzzsupport::ResetTextures();
    fuzzsupport::EndInput();
    return 0;
}
