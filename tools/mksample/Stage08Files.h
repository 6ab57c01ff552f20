#pragma once
// Stage 08's sample files (Stage08Files.cpp): the rows of its object list that
// the placement uses and where the placement puts its objects, so that tests
// find them.
#include <cstdint>
#include <filesystem>

namespace mksample {

bool BuildStage08Files(const std::filesystem::path& gd);

namespace stage08 {
// Rows of the stage's object list.
inline constexpr std::uint16_t RowRing = 0, RowSwitch = 9, RowGoal = 14, RowGem = 15, RowHintBox = 24, RowPanelArea = 60,
                               RowLazer = 61, RowTank = 62, RowBombe = 63, RowCashbox = 64, RowFun = 65, RowWind = 66,
                               RowRedLamp = 67, RowLight = 68, RowCont = 69, RowPic = 70, RowFogSw = 71, RowMoney = 72,
                               RowDobjf = 77, RowWind2 = 78, RowSgRing = 80, RowStage = 84;
// The two floors: the upper hall round the start, the lower hall beyond it.
inline constexpr float UpperY = 0.0f, LowerY = -300.0f;
// The three wall switches (ids 1 to 3) in a row.
inline constexpr float SwitchX[3] = {-140.0f, -100.0f, -60.0f};
inline constexpr float SwitchZ = -120.0f;
// Upper-floor safes of groups 0, 1 and 2 (variant 0), facing +z.
inline constexpr float SafeX[3] = {100.0f, 160.0f, 220.0f};
inline constexpr float SafeZ = -200.0f;
// Lower-floor safes of groups 0, 1 and 2 in a row across the lower hall.
inline constexpr float LowSafeX[3] = {-120.0f, 0.0f, 120.0f};
inline constexpr float LowSafeZ = 800.0f;
// The laser across the hall: half-length 50 (scale x 4), sweeping 20 at 2 degrees a frame.
inline constexpr float LazerX = 0.0f, LazerY = 12.0f, LazerZ = 160.0f;
// The container slides 60 either way at base speed 1 (top at 28).
inline constexpr float ContX = -250.0f, ContY = 30.0f, ContZ = 250.0f, ContAmplitude = 60.0f, ContSpeed = 1.0f;
inline constexpr float TankX = -120.0f, TankZ = 320.0f;
inline constexpr float BombeX = -60.0f, BombeZ = 320.0f;
// The wind lift's column (330 x 180) in a corner of the upper hall.
inline constexpr float WindX = -380.0f, WindZ = -380.0f;
// The fog box (half sizes 60).
inline constexpr float FogX = 300.0f, FogY = 30.0f, FogZ = -350.0f, FogHalf = 60.0f;
inline constexpr float MoneyX = 250.0f, MoneyY = 20.0f, MoneyZ = 300.0f;
} // namespace stage08

} // namespace mksample
