#pragma once
// What tests read of the player stand-ins (PlayerStandIn.cpp). It goes away
// with them when the player and character Parts they stand for land.
#include "src/player/Player.h"

// The water effects asked for so far.
struct PlayerWaterEffects {
    int ripples;
    int splashes;
    KwVector lastRipple;
    const CharacterWork* lastCharacter;
};
extern PlayerWaterEffects PlayerStandInWater;

// The victory camera motions asked for: how many, and the last camera and facing.
struct VictoryCameraLog {
    int motions = 0;
    int camera = -1;
    std::int32_t facing = 0;
};
extern VictoryCameraLog PlayerStandInVictoryCamera;
