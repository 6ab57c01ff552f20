#pragma once
// Where stage 16's sample files put things: the canyon's floors below and
// above the height 600, the great shaft's wind and the placed objects, for the
// builders and the tests.
#include <cstdint>

namespace mksample::stage16 {

// Object-list rows.
inline constexpr std::uint16_t RowRing = 0, RowFlare = 53, RowWind = 58, RowRock = 59, RowFlag = 63, RowBoard = 64,
                               RowBox = 65, RowStoneHead = 66, RowFan = 67, RowBoard2 = 68, RowPole = 69, RowBone = 70,
                               RowWarp = 72, RowFlagLow = 74, RowGemF = 84;

// The canyon floor (y 0) and the upper ledge (y 650, x 400 to 1000).
inline constexpr float FloorY = 0.0f, LedgeY = 650.0f, LedgeX0 = 400.0f, LedgeX1 = 1000.0f;

// The shaft's fixed wind column (a cylinder up to the ledge), a cone wind and
// a cylinder wind on the floor that blow debris.
inline constexpr float ShaftWindRadius = 60.0f, ShaftWindHeight = 700.0f;
inline constexpr float ConeX = -150.0f, ConeZ = 150.0f, ConeRadius = 50.0f, ConeTop = 20.0f, ConeHeight = 200.0f;
inline constexpr float CylX = 450.0f, CylZ = -250.0f, CylRadius = 50.0f, CylHeight = 150.0f;

// A floating rock of enemy group 1 and a breakable box.
inline constexpr float RockX = 0.0f, RockY = 10.0f, RockZ = -150.0f;
inline constexpr std::uint8_t RockGroup = 60;  // a group no hunt piece hides with
inline constexpr float BoxX = -100.0f, BoxZ = -50.0f;
// The stone head's groove along x (heading 0x4000), k 1, half length 50,
// the head first in its middle.
inline constexpr float HeadX = 100.0f, HeadZ = -300.0f;
inline constexpr std::int16_t HeadHeading = 0x4000, HeadPlace = 128;
// The burrow hole on the floor and its destination on the ledge.
inline constexpr float WarpX = -200.0f, WarpZ = -150.0f, WarpToX = 600.0f, WarpToY = 652.0f, WarpToZ = 0.0f;
inline constexpr std::int16_t WarpHeading = 0x2000;
// A box on the ledge (in the upper half).
inline constexpr float LedgeBoxX = 700.0f, LedgeBoxZ = 150.0f;

} // namespace mksample::stage16
