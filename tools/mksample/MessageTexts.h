#pragma once
#include <filesystem>

namespace mksample {
// Message texts of every language, below gd_PC/ (Message/, MessageK/, mcwarn_*.prs).
bool BuildMessageTexts(const std::filesystem::path& gd);
}
