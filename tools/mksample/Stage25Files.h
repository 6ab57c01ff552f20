#pragma once
// Where stage 25's sample files put things: the tomb's floors, its basin and
// sunken hall, and the placed objects, for the builders and the tests.
#include <cstdint>
#include <filesystem>

namespace mksample {

bool BuildStage25Files(const std::filesystem::path& gd);

namespace stage25 {

// Object-list rows.
inline constexpr std::uint16_t RowRing = 0, RowGem = 15, RowFirepot = 62, RowMouth = 63, RowTorch = 64,
                               RowTorch2 = 65, RowMikoshi = 66, RowTreasure = 67, RowStore = 68, RowPainting = 69,
                               RowShadow = 70, RowBat = 71, RowTaimatsu = 72, RowWarp = 73, RowWarp2 = 74, RowFan = 75,
                               RowMecha = 76, RowShaft = 77, RowSpinner = 78, RowLionhead = 79, RowBiribiri = 80,
                               RowScorpion = 90, RowBug = 91, RowSandglass = 57, RowDoor = 58,
                               RowDoorLight = 81, RowMap = 84;

// The tomb's floor at y 0 from x -1000 to 1500 and z -1000 to 1300; the
// basin (water at -10) over x -600..-300, z -900..-500 sinks to BasinFloorY;
// the hall of the glowing floor over x -410..410, z 600..870 lies at HallY.
inline constexpr float FloorY = 0.0f, BasinFloorY = -80.0f, HallY = -130.0f;
inline constexpr float BasinX0 = -600.0f, BasinX1 = -300.0f, BasinZ0 = -900.0f, BasinZ1 = -500.0f;
inline constexpr float HallX0 = -410.0f, HallX1 = 410.0f, HallZ0 = 600.0f, HallZ1 = 870.0f;

// The placed pieces the hunter's run visits.
inline constexpr float Warp2X = 500.0f, Warp2Z = 0.0f, Warp2ToX = -100.0f, Warp2ToZ = 450.0f;
inline constexpr float MikoshiX = 200.0f, MikoshiZ = -200.0f;
inline constexpr float ChestX = 300.0f, ChestZ = -200.0f;
inline constexpr float LionX = 100.0f, LionZ = -250.0f;
inline constexpr float FirepotX = -150.0f, FirepotZ = -250.0f;
inline constexpr float BatX = 0.0f, BatY = 120.0f, BatZ = 450.0f;
// The sandglass of id 2 (run 300) and its doors of the four variants in a row beyond it.
inline constexpr float SandglassX = 1000.0f, SandglassZ = 300.0f, DoorZ = 450.0f;

} // namespace stage25

} // namespace mksample
