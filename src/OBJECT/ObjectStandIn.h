#pragma once
// What tests set and read in the object framework's stand-in (ObjectStandIn.cpp).
// It goes away with the stand-in when the framework lands.
#include "src/OBJECT/Object.h"

// Text pictures alive now.
int EfMsgTexLive();
// Gives the stage a water-ripple spawner (or takes it away).
void SetStageWaterRipple(bool present);
