// chunkbuild cube HALF OUTPUT [TEXTURENAME]
// chunkbuild texlist OUTPUT NAME...
// Writes chunk files with their pointer-offset chunks: a one-node tree
// holding a textured cube of half-size HALF ("KWCM", followed by a "KWTL"
// list naming its texture when TEXTURENAME is given), or a texture-name list.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/chunk/ChunkBuild.h"

namespace {

int ChunkBuildWrite(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "chunkbuild: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    if (kind == "cube" && (argc == 4 || argc == 5)) {
        const float half = std::strtof(argv[2], nullptr);
        if (!(half > 0.0f)) {
            std::fprintf(stderr, "chunkbuild: HALF must be positive\n");
            return 2;
        }
        std::string bytes = chunkbuild::ObjectTreeChunk(chunkbuild::CubeTree(half));
        if (argc == 5) bytes += chunkbuild::TextureListChunk({argv[4]});
        return ChunkBuildWrite(argv[3], bytes);
    }
    if (kind == "texlist" && argc >= 4) {
        std::vector<std::string> names(argv + 3, argv + argc);
        return ChunkBuildWrite(argv[2], chunkbuild::TextureListChunk(names));
    }
    std::fprintf(stderr, "usage: chunkbuild cube HALF OUTPUT [TEXTURENAME]\n"
                         "       chunkbuild texlist OUTPUT NAME...\n");
    return 2;
}
