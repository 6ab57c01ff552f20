#pragma once
#include <filesystem>

namespace mksample {

// The sample stage's placement files (set0001_s.bin / set0001_u.bin and their
// two-player variant) below gd_PC/.
bool BuildSetFiles(const std::filesystem::path& gd);

} // namespace mksample
