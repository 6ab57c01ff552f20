// STAND-IN for what the player core and the character families do not answer
// yet (see Player.h): the records the placement and the victory write. The
// character families replace these bodies when they land; PlayerStandIn.h
// holds what tests read.
#include "src/player/PlayerStandIn.h"

#include "src/task/Task.h"

PlayerExtra PlayerExtras[2];

void PlayerExtrasReset() { PlayerExtras[0] = PlayerExtras[1] = PlayerExtra{}; }
