#include "tools/mksample/ChunkModels.h"
#include "tools/common/ToolFiles.h"
#include "tools/chunk/ChunkBuild.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace mksample {

namespace {

// The turning arm: a hub cube (half size 4) with an arm cube (half size 3)
// 12 units out along x, then one motion that turns the hub about z once in
// 60 frames (a third of a turn every 20 frames; the arm has no keys).
std::string SampleArmFile() {
    chunkbuild::TreeDesc tree;
    tree.models = {chunkbuild::CubeModel(4.0f), chunkbuild::CubeModel(3.0f)};
    chunkbuild::NodeDesc hub;
    hub.model = 0;
    hub.child = 1;
    chunkbuild::NodeDesc arm;
    arm.model = 1;
    arm.position = {12.0f, 0.0f, 0.0f};
    tree.nodes = {hub, arm};

    chunkbuild::MotionDesc turn;
    turn.frameCount = 60;
    turn.typeBits = 0x0002;  // angles
    turn.trackWord = 1;
    std::vector<chunkbuild::MotionKeyDesc> keys;
    for (std::uint32_t k = 0; k <= 3; ++k) keys.push_back({k * 20, {0.0f, 0.0f, static_cast<float>(k * 0x10000 / 3), 0.0f}});
    turn.tracks = {{keys}, {{}}};
    return chunkbuild::ObjectTreeChunk(tree) + chunkbuild::MotionChunk(turn);
}

} // namespace

bool BuildChunkModels(const std::filesystem::path& gd) {
    const std::string bytes =
        chunkbuild::ObjectTreeChunk(chunkbuild::CubeTree(10.0f)) + chunkbuild::TextureListChunk({"sample_cube"});
    std::string error;
    if (!toolfiles::WriteWhole(gd / "SAMPLE_CUBE.BIN", bytes, &error) ||
        !toolfiles::WriteWhole(gd / "SAMPLE_ARM.BIN", SampleArmFile(), &error)) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace mksample
