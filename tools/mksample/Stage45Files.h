#pragma once
// Where stage 45's sample files put things, for the builders and the tests.
#include <cstdint>

namespace mksample::stage45 {

// Object-list rows.
inline constexpr std::uint16_t RowKaiten = 35, RowFence = 36, RowAshiba = 37, RowTsubo = 39, RowPillar2 = 40,
                               RowPillar3 = 41, RowFire4 = 43, RowTaimatsu = 44;
// The turning platform beside the start: 256 angle units a frame.
inline constexpr float KaitenX = 200.0f, KaitenZ = 0.0f;
inline constexpr std::int16_t KaitenRate = 0x100;

} // namespace mksample::stage45
