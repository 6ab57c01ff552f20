#pragma once
// Stage 06's sample files (Stage06Files.cpp): the rows of its object list that
// the placement uses and where it puts its objects, so that tests find them.
#include <cstdint>
#include <filesystem>

namespace mksample {

bool BuildStage06Files(const std::filesystem::path& gd);

namespace stage06 {
// The meadow falls along +x, so that the rails' grinders keep their speed.
inline constexpr float Slope = 0.12f;
inline constexpr float GroundY(float x) { return -Slope * x; }
inline constexpr std::uint16_t RowRing = 0, RowGoal = 14, RowMissile = 27, RowPnp = 38, RowTim = 40, RowDrum = 42,
                               RowStatue = 43, RowMotool = 44, RowMoasiba = 45, RowWoodead = 46, RowKakasi = 47,
                               RowKusa = 48, RowFence = 49, RowRcross = 50, RowRailA = 51, RowRailBL = 52,
                               RowRailBR = 53, RowMovent = 54, RowRailCL = 56, RowRailCR = 57, RowKazani = 84;
// The pad on the running line (its ceiling 20 higher than the least).
inline constexpr float PadX = 1850.0f, PadZ = 0.0f;
// The rocket's silo beside the line, aimed at the drum of its link group.
inline constexpr float SiloX = 2100.0f, SiloZ = 120.0f;
inline constexpr float DrumX = 2300.0f, DrumZ = 120.0f;
inline constexpr std::int16_t LinkGroup = 5;
// The fire statue south of the line, facing across it; a puff every third frame.
inline constexpr float StatueX = 2500.0f, StatueZ = -30.0f;
// The swarm of eight over the meadow.
inline constexpr float SwarmX = 1900.0f, SwarmY = 60.0f, SwarmZ = -150.0f;
inline constexpr float GoalX = 5500.0f;
} // namespace stage06

} // namespace mksample
