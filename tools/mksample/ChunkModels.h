#pragma once
#include <filesystem>

namespace mksample {
// Chunk-model files below gd_PC/: SAMPLE_CUBE.BIN, a textured cube ("KWCM"
// tree, then the "KWTL" list naming its texture "sample_cube").
bool BuildChunkModels(const std::filesystem::path& gd);
}
