#pragma once
// Shared by the player core's miss sequences (PlayerMiss.cpp, PlayerBreath.cpp).
#include "src/player/PlayerCore.h"

// A two-player miss puts the player back at its restart point: reset, start
// position, no rings, camera restart and an empty special-attack stock.
void PlayerMissRestart2P(int player);
