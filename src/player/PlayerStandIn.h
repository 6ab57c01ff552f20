#pragma once
// What tests read of the player stand-ins (PlayerStandIn.cpp). It goes away
// with them when the player and character Parts they stand for land.
#include "src/player/Player.h"
