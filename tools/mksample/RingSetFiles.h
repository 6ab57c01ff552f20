#pragma once
#include <filesystem>

namespace mksample {

// The rings of the sample stage (stage 58, set0002_s.bin / set0002_u.bin below
// gd_PC/): a line on the runner's lane that follows the ground, one that never
// does (rotation x 1), and one riding the moving platform.
bool BuildRingSetFiles(const std::filesystem::path& gd);

} // namespace mksample
