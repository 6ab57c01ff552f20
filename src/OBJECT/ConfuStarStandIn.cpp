// STAND-IN until the confusion stars land (object framework II): the call
// only counts. Delete this file when they land; callers keep their calls.
#include "src/OBJECT/TwoPlayerEffects.h"

void ConfuStarCreate(int player) {
    ++TwoPlayerEffectLog.stars;
    TwoPlayerEffectLog.lastVictim = player;
}
