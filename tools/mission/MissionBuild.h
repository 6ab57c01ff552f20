#pragma once
// Builds mission text files: a message table (big-endian 32-bit offsets from the start
// of the table, each to a zero-ended string; an absent text has offset 0), PRS-packed
// as the game reads "Message/MISSIONE.PRS" and its kin. Entry = row x 5 + mission.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace missionbuild {

// One entry per index; std::nullopt leaves the entry without text (offset 0).
std::vector<std::uint8_t> MessageTable(const std::vector<std::optional<std::string>>& texts);
std::vector<std::uint8_t> Packed(const std::vector<std::optional<std::string>>& texts);
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace missionbuild
