// STAND-IN until the black waves and the time stop's effect land: each only
// counts.
// Delete this file when they land; callers keep their calls.
#include "src/OBJECT/TwoPlayerEffects.h"

TwoPlayerEffectCounts TwoPlayerEffectLog = {};

namespace {
void TwoPlayerEffectNote(int& counter, int victim, int attacker) {
    ++counter;
    TwoPlayerEffectLog.lastVictim = victim;
    TwoPlayerEffectLog.lastAttacker = attacker;
}
} // namespace

void TimeStopEffectCreate(int owner) { TwoPlayerEffectNote(TwoPlayerEffectLog.timeStops, -1, owner); }
Task* BlackWaveCreate() {
    TwoPlayerEffectNote(TwoPlayerEffectLog.blackWaves, -1, -1);
    return nullptr;
}
