#pragma once
// The cat cameo "PLIMB THE CAT": a harmless figure placed as a hidden cameo in
// many stages. It stands where placed and loops one of 24 poses chosen by the
// placement (scale x), with no collision and no behaviour; in two-player play it
// does not appear.
#include "src/task/Task.h"

struct KwTexList;

inline constexpr int PlimbPoseCount = 24;

// The object-list init and exec.
void PlimbExec(Task* task);
void PlimbDisplay(Task* task);
// Destructor of the texture keeper: the cat's textures go and the slot empties.
void PlimbTexRelease(Task* task);
// The texture keeper while the cat's textures are loaded (null otherwise).
extern Task* PlimbTexKeeper;
extern KwTexList PlimbTexList;
// The pose of a placement parameter: truncated toward zero, 0 outside 0..23.
int PlimbPoseOf(float parameter);
