#pragma once
// Stage 03's sample files (Stage03Files.cpp): the rows of its object list that
// the placement uses and where it puts its objects, so that tests find them.
#include <cstdint>
#include <filesystem>

namespace mksample {

bool BuildStage03Files(const std::filesystem::path& gd);

namespace stage03 {
inline constexpr std::uint16_t RowRing = 0, RowRoltuta = 9, RowRoltutat = 13, RowOlvranu = 15, RowGake = 16,
                               RowKarami = 17, RowToboku = 18, RowBangie = 19, RowJp = 20, RowJo = 22,
                               RowTestwood = 24, RowGoal = 31, RowSaku = 76, RowDfly = 77, RowKazani = 79,
                               RowYaji = 81, RowWind = 83, RowTest = 88;
// The rolling vine by the start: radius 60, half a turn, its tip near the ground.
inline constexpr float RoltutaX = 200.0f, RoltutaY = 74.0f, RoltutaZ = -300.0f;
// The bungee vine over the river: 2000 hidden above, top margin 2000, its tip
// at rest just above the stone ledge at y = -890.
inline constexpr float BangieX = 8000.0f, BangieY = -2870.0f, BangieZ = 8000.0f, BangieHidden = 2000.0f;
inline constexpr float LedgeY = -890.0f;
// The cliff path: its top at y = 0, triggered within 300 of the point 520 above it.
inline constexpr float GakeX = 10300.0f, GakeY = -500.0f, GakeZ = 9000.0f, GakeTrigger = 300.0f;
// The lift (travel 200, phase step 0x100, wait 30) and the wind column in the yard.
inline constexpr float LiftX = 10500.0f, LiftZ = 6800.0f, LiftTravel = 200.0f;
inline constexpr float WindX = 10700.0f, WindY = 300.0f, WindZ = 7000.0f, WindHalf = 60.0f;
} // namespace stage03

} // namespace mksample
