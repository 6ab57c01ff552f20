#pragma once
// Stage 55's sample files (Stage55Files.cpp): the rows of its object list that
// the placement uses and where it puts the dynamite, so that tests find them.
#include <cstdint>
#include <filesystem>

namespace mksample {

bool BuildStage55Files(const std::filesystem::path& gd);

namespace stage55 {
inline constexpr std::uint16_t RowRing = 0, RowItemBox = 10, RowDynamite = 18, RowYolm = 56;
// Two sticks of dynamite apart on the arena floor.
inline constexpr float DynamiteAt[2][3] = {{0.0f, 0.0f, 150.0f}, {-300.0f, 0.0f, -300.0f}};
// A yolm just behind the first stick, inside its blast: the blast destroys it
// and its explosion lights the dark.
inline constexpr float YolmAt[3] = {0.0f, 10.0f, 230.0f};
} // namespace stage55

} // namespace mksample
