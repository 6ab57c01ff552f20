#pragma once
// Stage 09's sample files (Stage09Files.cpp): the rows of its object list that
// the placement uses and where the placement puts its objects, so that tests
// find them.
#include <cstdint>
#include <filesystem>

namespace mksample {

bool BuildStage09Files(const std::filesystem::path& gd);

namespace stage09 {
// Rows of the stage's object list.
inline constexpr std::uint16_t RowRing = 0, RowGoal = 14, RowYolm = 56, RowZuvek = 59, RowElv = 60, RowFenceL = 61, RowFenceS = 62,
                               RowBridge = 63, RowSiren = 64, RowFluo = 65, RowCam = 66, RowLift = 67, RowTank = 68,
                               RowMecha = 69, RowSigna = 70, RowPanel = 71, RowSearchlight = 72, RowBombe = 73,
                               RowCageD = 74, RowCage = 75, RowCageB = 76, RowCageC = 77, RowWall = 78,
                               RowRoll = 92, RowSe = 98;
// The guarded cage (group 1, one guard beside it) in the yard; the other
// cages watch groups without guards.
inline constexpr float CageBX = 200.0f, CageBZ = 200.0f, GuardX = 130.0f, GuardZ = 80.0f;
inline constexpr std::uint8_t CageBGroup = 1;
// The elevator by the upper deck rises 100; the wall gate stands within 450 of it.
inline constexpr float ElvX = -60.0f, ElvZ = -210.0f, ElvRise = 100.0f;
inline constexpr float WallX = 100.0f, WallZ = -60.0f;
// The bridge rests at the yard's edge (start station) and crosses 140 along -x.
inline constexpr float BridgeX = -215.0f, BridgeZ = 0.0f;
// The lift rises 60 (scale x 40 + 20).
inline constexpr float LiftX = 60.0f, LiftY = 0.0f, LiftZ = 200.0f, LiftScale = 40.0f;
inline constexpr float TankX = -60.0f, TankZ = 100.0f;
inline constexpr float CamX = 80.0f, CamY = 40.0f, CamZ = -100.0f;
} // namespace stage09

} // namespace mksample
