#pragma once
#include <filesystem>

namespace mksample {

// Builds every file of the sample tree below root (root/resource/gd_PC/...).
// Each format's builder adds itself to the list in SampleTree.cpp.
bool BuildSampleTree(const std::filesystem::path& root);

} // namespace mksample
