#include "tools/mksample/ChunkModels.h"
#include "tools/chunk/ChunkBuild.h"

#include <cstdio>
#include <fstream>

namespace mksample {

bool BuildChunkModels(const std::filesystem::path& gd) {
    const std::string bytes =
        chunkbuild::ObjectTreeChunk(chunkbuild::CubeTree(10.0f)) + chunkbuild::TextureListChunk({"sample_cube"});
    const auto path = gd / "SAMPLE_CUBE.BIN";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "mksample: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace mksample
