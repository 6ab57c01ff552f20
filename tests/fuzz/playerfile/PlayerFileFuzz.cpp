// The players' model and motion files, expanded, as their loaders decode them:
// the same bytes are read as a model file and as a motion file.
#include "src/player/PlayerCore.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (PlayerFile* models = PlayerModelFileDecode(data, size)) PlayerModelFileFree(models);
    if (PlayerFile* motions = PlayerMotionFileDecode(data, size)) PlayerMotionFileFree(motions);
    fuzzsupport::EndInput();
    return 0;
}
