// chunkbuild cube HALF OUTPUT [TEXTURENAME]
// chunkbuild texlist OUTPUT NAME...
// chunkbuild layers LAYERS OUTPUT
// chunkbuild plate HALF OUTPUT
// Writes chunk files with their pointer-offset chunks: a one-node tree
// holding a textured cube of half-size HALF ("KWCM", followed by a "KWTL"
// list naming its texture when TEXTURENAME is given), a texture-name list,
// a one-node tree holding a quad drawn as a layer group of LAYERS (1..4)
// textured strip chunks (texture entries 0..LAYERS-1), or a one-node tree of
// a basic model ("KWBM"): a square land plate of half-size HALF at y = 0.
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
    if (kind == "layers" && argc == 4) {
        const long layers = std::strtol(argv[2], nullptr, 10);
        if (layers < 1 || layers > 4) {
            std::fprintf(stderr, "chunkbuild: LAYERS must be 1 to 4\n");
            return 2;
        }
        chunkbuild::TreeDesc tree;
        tree.models.push_back(chunkbuild::LayeredQuadModel(static_cast<std::uint8_t>(layers)));
        chunkbuild::NodeDesc root;
        root.model = 0;
        tree.nodes.push_back(root);
        return ChunkBuildWrite(argv[3], chunkbuild::ObjectTreeChunk(tree));
    }
    if (kind == "plate" && argc == 4) {
        const float half = std::strtof(argv[2], nullptr);
        if (!(half > 0.0f)) {
            std::fprintf(stderr, "chunkbuild: HALF must be positive\n");
            return 2;
        }
        chunkbuild::BasicTreeDesc tree;
        tree.models.push_back(chunkbuild::BasicPlateModel(half));
        chunkbuild::NodeDesc root;
        root.model = 0;
        tree.nodes.push_back(root);
        return ChunkBuildWrite(argv[3], chunkbuild::BasicTreeChunk(tree));
    }
    if (kind == "texlist" && argc >= 4) {
        std::vector<std::string> names(argv + 3, argv + argc);
        return ChunkBuildWrite(argv[2], chunkbuild::TextureListChunk(names));
    }
    std::fprintf(stderr, "usage: chunkbuild cube HALF OUTPUT [TEXTURENAME]\n"
                         "       chunkbuild texlist OUTPUT NAME...\n"
                         "       chunkbuild layers LAYERS OUTPUT\n"
                         "       chunkbuild plate HALF OUTPUT\n");
    return 2;
}
