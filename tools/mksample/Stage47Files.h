#pragma once
// Where stage 47's sample files put things, for the builders and the tests.
#include <cstdint>

namespace mksample::stage47 {

inline constexpr std::uint16_t RowWall = 74;
// The walls: one facing the start on the causeway's side, one of the odd
// stone beside it.
inline constexpr float WallX = 0.0f, WallZ = -200.0f;
inline constexpr float OddWallX = 150.0f, OddWallZ = -200.0f;

} // namespace mksample::stage47
