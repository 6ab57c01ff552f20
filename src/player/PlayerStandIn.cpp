// STAND-IN for what the player core and the character families do not answer
// yet (see Player.h): the catch-up and countdown inputs and the records the
// placement and the victory write. The character families replace these
// bodies when they land; PlayerStandIn.h holds what tests read.
#include "src/player/PlayerStandIn.h"

#include "src/task/Task.h"

float PlayerGoalDistance[2] = {0, 0};
PlayerExtra PlayerExtras[2];

void CatchUpInputsGet(int, CatchUpInputs& out) { out = CatchUpInputs{}; }

void PlayerExtrasReset() { PlayerExtras[0] = PlayerExtras[1] = PlayerExtra{}; }
