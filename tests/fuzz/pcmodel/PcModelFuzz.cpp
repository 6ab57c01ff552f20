// The platform model file, decoded as the game reads "vkc\model\cube2" (its
// textures are looked up in the scratch tree and found missing).
#include "graphics/kw/KwPcModel.h"
#include "platform/loading/AsynDo.h"
#include "platform/resource/PakTexture.h"
#include "tests/fuzz/FuzzGraphics.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterScratchTree();
    // Reads run their loading job here: a worker thread for each costs more than the read.
    VKC_AsynDoRunOnCaller(true);
    fuzzsupport::StartNullGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (PcModel* model = PcModelDecode(data, size, "fuzz input")) kwReleasePcModel(model);
    fuzzsupport::EndInput();
    return 0;
}
