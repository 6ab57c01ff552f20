#pragma once
// Where stage 47's sample files put things, for the builders and the tests.
#include <cstdint>

namespace mksample::stage47 {

inline constexpr std::uint16_t RowWall = 74;
// The walls, turned a quarter so their faces look along x: one in the
// yard's far half, one of the odd stone beside it.
inline constexpr float WallX = 100.0f, WallZ = -200.0f;
inline constexpr float OddWallX = 100.0f, OddWallZ = -60.0f;
inline constexpr std::int16_t WallYaw = 0x4000;

} // namespace mksample::stage47
