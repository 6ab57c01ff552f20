#pragma once
#include <filesystem>

namespace mksample {
// Chunk-model files below gd_PC/: SAMPLE_CUBE.BIN, a textured cube ("KWCM"
// tree, then the "KWTL" list naming its texture "sample_cube"); SAMPLE_ARM.BIN,
// a hub cube with an arm cube ("KWCM" tree) and the "KMDM" motion that turns
// the hub about z once in 60 frames.
bool BuildChunkModels(const std::filesystem::path& gd);
}
