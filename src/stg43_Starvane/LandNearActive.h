#pragma once
// The exec of stage 43's floating platform, which the land pieces of other
// stages share: their dynamic land counts only while a player is near.

struct Task;

// The range check; while the object stays, flag 0x100 of its work (its dynamic
// land active) is set when a player is within 80.0 of its position and cleared
// otherwise.
void LandNearActiveExec(Task* task);
