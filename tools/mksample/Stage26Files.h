#pragma once
// Where stage 26's sample files put things: the land's floors and basins, the
// placed volumes and objects, for the builders and the tests.
#include <cstdint>
#include <filesystem>

namespace mksample {

bool BuildStage26Files(const std::filesystem::path& gd);

namespace stage26 {

// Object-list rows.
inline constexpr std::uint16_t RowRing = 0, RowGem = 15, RowContWood = 19, RowContIron = 20, RowSolidBox = 27,
                               RowYolm = 56, RowHideLight = 75, RowHideColi = 76;
// The tomb's objects the base places too.
inline constexpr std::uint16_t RowFirepot = 60, RowMouth = 61, RowTorch = 62, RowTorch2 = 63, RowTreasure = 64,
                               RowStore = 65, RowPainting = 66, RowCoffin = 67, RowSnakePot = 68, RowTaimatsu = 70,
                               RowFan = 71, RowMecha = 72, RowShaft = 73, RowSpinner = 74, RowPropeller = 77,
                               RowNoren = 78, RowArrow = 82, RowPropeller2 = 88, RowVase = 89, RowWarpColi = 90,
                               RowNoColSkull = 93;

// The base's floor at y 0 from x -900 to 900 and z -700 to 1700; the wide
// basin (water at 10) over x -145..145, z 20..230 and the deep one (water at
// 60) over x -60..60, z 230..390 sink to BasinFloorY.
inline constexpr float FloorY = 0.0f, BasinFloorY = -90.0f;
inline constexpr float WideBasinX = 145.0f, WideBasinZ0 = 20.0f, WideBasinZ1 = 230.0f;
inline constexpr float DeepBasinX = 60.0f, DeepBasinZ1 = 390.0f;

// A dark volume (a box, kind 0) on the guards' loop: 30 across, 40 high.
inline constexpr float DarkX = 190.0f, DarkZ = -197.5f, DarkHalf = 30.0f, DarkHalfHeight = 40.0f;

} // namespace stage26

} // namespace mksample
