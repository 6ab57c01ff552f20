// STAND-IN for what the player core and the character families do not answer
// yet (see Player.h): the catch-up and countdown inputs, the treasure hunt's
// state, the records the placement and the victory write, the path actions,
// the water effects and the victory camera. The Parts
// that specify them replace these bodies when they land; PlayerStandIn.h holds
// what tests read.
#include "src/player/PlayerStandIn.h"

#include "src/task/Task.h"

float PlayerGoalDistance[2] = {0, 0};
std::int32_t PlayerGemsFound[2] = {0, 0};
std::uint8_t HuntStateExists = 0;
std::uint8_t HuntFullRestartRequest = 0;
PlayerExtra PlayerExtras[2];
PlayerWaterEffects PlayerStandInWater = {};

namespace {

PlayerPathState PlayerStandInPaths[2] = {};

void PlayerStandInRecordPath(int player, const void* path, int action, float distance) {
    PlayerPathState* s = PlayerPath(player);
    s->path = path;
    s->lastAction = action;
    s->lastDistance = distance;
}

} // namespace

void CatchUpInputsGet(int, CatchUpInputs& out) { out = CatchUpInputs{}; }

void TreasureHuntFlags(int, bool) {}

void PlayerExtrasReset() { PlayerExtras[0] = PlayerExtras[1] = PlayerExtra{}; }

PlayerPathState* PlayerPath(int player) { return &PlayerStandInPaths[player & 1]; }

void PlayerPathAction35(int player, const void* path) { PlayerStandInRecordPath(player, path, 35, 0.0f); }

void PlayerWaterRipple(CharacterWork* character, const KwVector& at) {
    ++PlayerStandInWater.ripples;
    PlayerStandInWater.lastRipple = at;
    PlayerStandInWater.lastCharacter = character;
}

void PlayerSplash(CharacterWork* character, const KwVector&) {
    ++PlayerStandInWater.splashes;
    PlayerStandInWater.lastCharacter = character;
}

// Without the characters' camera motions the request is only recorded.
VictoryCameraLog PlayerStandInVictoryCamera;

void VictoryCameraMotionStart(int camera, int, int, std::int32_t facing) {
    ++PlayerStandInVictoryCamera.motions;
    PlayerStandInVictoryCamera.camera = camera;
    PlayerStandInVictoryCamera.facing = facing;
}
