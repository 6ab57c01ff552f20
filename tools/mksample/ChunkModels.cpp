#include "tools/mksample/ChunkModels.h"
#include "tools/common/ToolFiles.h"
#include "tools/chunk/ChunkBuild.h"

#include <cstdio>
#include <fstream>

namespace mksample {

bool BuildChunkModels(const std::filesystem::path& gd) {
    const std::string bytes =
        chunkbuild::ObjectTreeChunk(chunkbuild::CubeTree(10.0f)) + chunkbuild::TextureListChunk({"sample_cube"});
    std::string error;
    if (toolfiles::WriteWhole(gd / "SAMPLE_CUBE.BIN", bytes, &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace mksample
