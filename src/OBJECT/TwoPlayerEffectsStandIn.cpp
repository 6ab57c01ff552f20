// STAND-IN until the rest of the two-player special visuals land (hearts,
// wind cutter, spears, black waves, time stop): every effect only counts.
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

void WindCutterEffectCreate(int victim, int attacker) { TwoPlayerEffectNote(TwoPlayerEffectLog.cutters, victim, attacker); }
void StormingHeartCreate(int attacker, int victim, float) { TwoPlayerEffectNote(TwoPlayerEffectLog.storms, victim, attacker); }
void VorraSpearCreate(int attacker, int victim) { TwoPlayerEffectNote(TwoPlayerEffectLog.spears, victim, attacker); }
void KissHeartCreate(int player) { TwoPlayerEffectNote(TwoPlayerEffectLog.kisses, -1, player); }
void TimeStopEffectCreate(int owner) { TwoPlayerEffectNote(TwoPlayerEffectLog.timeStops, -1, owner); }
Task* BlackWaveCreate() {
    TwoPlayerEffectNote(TwoPlayerEffectLog.blackWaves, -1, -1);
    return nullptr;
}
