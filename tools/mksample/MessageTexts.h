#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {
// Message texts of every language, below gd_PC/ (Message/, MessageK/, mcwarn_*.prs).
bool BuildMessageTexts(const std::filesystem::path& gd);
// A message file before packing: big-endian offsets from the file's start (ended by
// a word of all bits set when asked), then the zero-ended texts.
std::vector<std::uint8_t> MessageFileBytes(const std::vector<std::string>& texts, bool endWord = false);
}
