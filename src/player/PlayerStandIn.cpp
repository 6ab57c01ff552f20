// STAND-IN for what the player core and the character families do not answer
// yet (see Player.h): the catch-up and countdown inputs, the records the
// placement and the victory write, and path action 35. The Parts that specify
// them replace these bodies when they land; PlayerStandIn.h holds what tests
// read.
#include "src/player/PlayerStandIn.h"

#include "src/task/Task.h"

float PlayerGoalDistance[2] = {0, 0};
PlayerExtra PlayerExtras[2];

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

void PlayerExtrasReset() { PlayerExtras[0] = PlayerExtras[1] = PlayerExtra{}; }

PlayerPathState* PlayerPath(int player) { return &PlayerStandInPaths[player & 1]; }

void PlayerPathAction35(int player, const void* path) { PlayerStandInRecordPath(player, path, 35, 0.0f); }
