#pragma once
// What the two-player specials asked of their effects: every slot of the
// effects' hook table counts its calls (the effects themselves live above the
// character families; these tests see only the calls).
#include "src/OBJECT/TwoPlayerEffects.h"

namespace odytest {

struct TwoPlayerEffectCounts {
    int auras, cutters, storms, spears, kisses, timeStops, thunders, blackWaves;
    int lastVictim, lastAttacker;
};
inline TwoPlayerEffectCounts TwoPlayerEffectLog = {};

// Clears the counts and fills every slot with its counter; the black-wave
// slot makes no generator.
inline void TwoPlayerRecordEffects() {
    TwoPlayerEffectLog = {};
    TwoPlayerEffectHooks.ectoplasm = [](int) { ++TwoPlayerEffectLog.auras; };
    TwoPlayerEffectHooks.thunder = [](int victim) { ++TwoPlayerEffectLog.thunders, TwoPlayerEffectLog.lastVictim = victim; };
    TwoPlayerEffectHooks.windCutter = [](int victim, int attacker) {
        ++TwoPlayerEffectLog.cutters, TwoPlayerEffectLog.lastVictim = victim, TwoPlayerEffectLog.lastAttacker = attacker;
    };
    TwoPlayerEffectHooks.stormingHeart = [](int attacker, int victim, float) {
        ++TwoPlayerEffectLog.storms, TwoPlayerEffectLog.lastVictim = victim, TwoPlayerEffectLog.lastAttacker = attacker;
    };
    TwoPlayerEffectHooks.vorraSpear = [](int attacker, int victim) {
        ++TwoPlayerEffectLog.spears, TwoPlayerEffectLog.lastVictim = victim, TwoPlayerEffectLog.lastAttacker = attacker;
    };
    TwoPlayerEffectHooks.kissHeart = [](int) { ++TwoPlayerEffectLog.kisses; };
    TwoPlayerEffectHooks.timeStop = [](int owner) { ++TwoPlayerEffectLog.timeStops, TwoPlayerEffectLog.lastAttacker = owner; };
    TwoPlayerEffectHooks.blackWave = []() -> Task* {
        ++TwoPlayerEffectLog.blackWaves;
        return nullptr;
    };
}

} // namespace odytest
