#pragma once
// Ending a stage: StageClear (every goal, boss and mission condition calls it),
// StageFailEnd and the victory set-up of the result scene.
//
// Public for other subsystems: everything in this header.
#include "src/misc/GameGlobals.h"

#include <cstdint>

// TwoPlayerBoutWins, the bouts each player has won in the current two-player
// match, is a game global (GameGlobals.h), since the HUD shows them.
extern std::int32_t LastWinnerCharacter;

void StageClear(int player);
void StageFailEnd(int player);
void VictorySetup(int player);
// The victory voice of a winner (-1: none).
int VictoryVoice(int winnerModel, int loserModel, int winnerWins, int stage, bool twoPlayers, int winnerRings,
                 int loserRings);
