// Chunk files (models, basic models, motions, cameras, texture-name lists) as
// the loaders read them: one chunk after another until the stream ends.
#include "src/Kwutil/KwChunkFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t offset = 0;
    for (int chunks = 0; offset < size && chunks < 64; ++chunks) {
        const std::size_t before = offset;
        char tag[4];
        void* object = kwReadChunk(data, size, &offset, tag);
        kwFreeChunk(object);
        if (offset <= before) break;
    }
    fuzzsupport::EndInput();
    return 0;
}
