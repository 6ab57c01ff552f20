#pragma once
// Stage 04's sample files (Stage04Files.cpp): the rows of its object list that
// the placement uses and where it puts its objects, so that tests find them.
#include <cstdint>
#include <filesystem>

namespace mksample {

bool BuildStage04Files(const std::filesystem::path& gd);

namespace stage04 {
inline constexpr std::uint16_t RowRing = 0, RowRoltuta = 9, RowOlvranu = 14, RowSlgate = 15, RowToboku = 16,
                               RowBangie = 17, RowJp = 18, RowJo = 20, RowYoko = 22, RowTate = 23, RowTorch = 26,
                               RowGoal = 28, RowPic = 74, RowTaki = 76, RowJo2 = 80;
// The rolling vine by the start: radius 60, half a turn, its tip near the ground.
inline constexpr float RoltutaX = 300.0f, RoltutaY = 74.0f, RoltutaZ = -300.0f;
// The sideways swinging vine: its anchor (the grab end 408.5 to the -x side) and gain 2.
inline constexpr float YokoX = 1000.0f, YokoY = 40.0f, YokoZ = 300.0f, SwingGain = 2.0f;
// The hanging swinging vine: its anchor 206.5 above the grab end.
inline constexpr float TateX = 300.0f, TateY = 250.0f, TateZ = 700.0f;
// The bungee vine over the clearing: its end at full length 20 above the floor,
// starting 200 higher, the rest length 300 up after three hits, launch bonus 2.
inline constexpr float BangieX = 1200.0f, BangieY = 20.0f, BangieZ = 1200.0f, BangieHidden = 200.0f,
                       BangieRest = 300.0f, BangieBonus = 2.0f;
// The lift (travel 200, phase step 0x100, wait 30) and the torch beside it.
inline constexpr float LiftX = -300.0f, LiftZ = 300.0f, LiftTravel = 200.0f;
inline constexpr float TorchX = -270.0f, TorchY = 0.0f, TorchZ = 300.0f;
} // namespace stage04

} // namespace mksample
