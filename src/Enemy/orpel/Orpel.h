#pragma once
// ORPEL: a hovering core that patrols around its placement on jet flames and
// carries 3, 6 or 9 pods, which it launches once per spawn when it faces a
// player; its fourth kind carries a laser battery instead. The pods fly out,
// float, home in on the nearest player and blow up.
//
// The laser aim serves the other enemies that fire from a body frame.
#include "src/Enemy/Enemy.h"

#include <cstdint>

// Turns a shot velocity, given as (speed, 0, 0) in the body's frame, from
// `muzzle` toward the centre of the nearest player: the heading held within
// 0x800 of the body's heading, the pitch within 0x1800 either way. False
// (velocity unchanged: hold fire) when no player is present.
bool OrpelAimLaser(const KwVector* muzzle, const TaskWork* work, float velocity[3]);

