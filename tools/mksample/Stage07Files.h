#pragma once
// Stage 07's sample files (Stage07Files.cpp): the rows of its object list that
// the placement uses and where the placement puts its objects, so that tests
// find them.
#include <cstdint>
#include <filesystem>

namespace mksample {

bool BuildStage07Files(const std::filesystem::path& gd);
// Stage 49's: the same placement, its own light, fog, texts, camera and textures.
bool BuildStage49Files(const std::filesystem::path& gd);

namespace stage07 {
// Rows of the stage's object list.
inline constexpr std::uint16_t RowRing = 0, RowSwitch = 5, RowQev = 32, RowBubbles = 40, RowUkiasiba = 41,
                               RowMimocl = 42, RowMikiln = 50, RowMitool = 52, RowMibar = 53, RowMiring = 55,
                               RowMilump = 56, RowMifence = 57, RowMiinfo = 62, RowMiframe = 63, RowMiwood = 64,
                               RowMirail = 65, RowMilatti = 66, RowMizukusa = 67, RowMitruck = 68, RowMitruckp = 69,
                               RowMikusa = 70, RowMiwoody = 71, RowGemF = 85, RowGold = 89, RowSvdoor = 90,
                               RowSign = 91, RowNoColSkull = 92, RowDrmcn = 37, RowPic = 36, RowFirziz = 38;
// The switches of the three water levels stand on the rim, the scaffold floats
// over the basin, the kiln and the cart stand on the floor near the start.
inline constexpr float SwitchX[3] = {-60.0f, 0.0f, 60.0f};
inline constexpr float SwitchZ = 340.0f, SwitchY = 130.0f;
inline constexpr float ScaffoldX = 150.0f, ScaffoldZ = 100.0f, ScaffoldY = 100.0f, ScaffoldRange = 40.0f;
inline constexpr float KilnX = -120.0f, KilnZ = 0.0f;
inline constexpr float CartX = 0.0f, CartZ = -80.0f;
inline constexpr float ToolX = 200.0f, ToolZ = -200.0f;
// The fire statue stands in the basin (its head under the highest water); the
// pot that a player can lift stands on the floor.
inline constexpr float StatueX = 100.0f, StatueZ = -20.0f;
inline constexpr float PotX = -40.0f, PotZ = -140.0f;
} // namespace stage07

} // namespace mksample
