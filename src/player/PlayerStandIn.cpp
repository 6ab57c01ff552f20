// STAND-IN for what the player core and the character families do not answer
// yet (see Player.h): the catch-up and countdown inputs, the treasure hunt's
// state and the records the placement and the victory write. The character
// families replace these bodies when they land; PlayerStandIn.h holds what
// tests read.
#include "src/player/PlayerStandIn.h"

#include "src/task/Task.h"

float PlayerGoalDistance[2] = {0, 0};
std::int32_t PlayerGemsFound[2] = {0, 0};
std::uint8_t HuntStateExists = 0;
std::uint8_t HuntFullRestartRequest = 0;
PlayerExtra PlayerExtras[2];

void CatchUpInputsGet(int, CatchUpInputs& out) { out = CatchUpInputs{}; }

void TreasureHuntFlags(int, bool) {}

void PlayerExtrasReset() { PlayerExtras[0] = PlayerExtras[1] = PlayerExtra{}; }
