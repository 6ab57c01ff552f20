#pragma once
// Stage 11's sample files (Stage11Files.cpp): the rows of its object list that
// the placement uses and where it puts its objects, so that tests find them.
#include <cstdint>
#include <filesystem>

namespace mksample {

bool BuildStage11Files(const std::filesystem::path& gd);

namespace stage11 {
// Rows of the stage's object list.
inline constexpr std::uint16_t RowRing = 0, RowDynamite = 19, RowElv = 56, RowSheltV = 57, RowSheltH = 58,
                               RowFenceL = 59, RowFenceS = 60, RowBridge = 61, RowSiren = 62, RowFluo = 63,
                               RowCam = 64, RowMLift = 65, RowTank = 66, RowMecha = 67, RowSigna = 68,
                               RowBombe = 69, RowRMissile = 70, RowLSheltH = 73, RowLSheltV = 74, RowSGoal = 75,
                               RowSe = 89, RowMissile = 90;
// The shutters face the start (their front toward -x): the first (id 0, kind
// 0) and the alarm shutter (id 5, group 0, kind 1) along the corridor, the
// zone-B shutter that ends its zone's alarm (id 7, kind 2) further on.
inline constexpr std::int16_t ShutterFacing = -16384;  // 0xC000
inline constexpr float FirstShutterX = 150.0f, AlarmShutterX = 400.0f, ZoneBShutterX = 650.0f;
// The elevator rises 100 by the bridge, whose far end is 160 from its top stop.
inline constexpr float ElvX = 600.0f, ElvZ = 300.0f, ElvRise = 100.0f;
inline constexpr float BridgeX = 1040.0f, BridgeZ = 300.0f, BridgeY = 100.0f;
// The lift rises 60 (scale x 40 + 20).
inline constexpr float LiftX = 400.0f, LiftZ = -300.0f, LiftScale = 40.0f;
inline constexpr float TankX = 600.0f, TankZ = -250.0f, CamX = 300.0f, CamY = 40.0f, CamZ = -150.0f;
// The silo bay: the large shutter (id 3) on the camera row, a second one
// beside it, and the silo whose missile flies at the shutter's panel.
inline constexpr std::uint8_t LargeId = 3;
inline constexpr float BayY = -1460.0f, LargeX = 6305.0f, LargeZ = -1232.0f, LargeHX = 6305.0f, LargeHZ = -1132.0f;
inline constexpr float SiloX = 5900.0f, SiloZ = -1300.0f;
} // namespace stage11

} // namespace mksample
