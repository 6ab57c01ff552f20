// The two-player specials' glow, cutter, hearts, spears and thunder: each goes to the effects'
// library through the hook table it fills at program start.
#include "src/OBJECT/TwoPlayerEffects.h"

TwoPlayerEffectHookTable TwoPlayerEffectHooks = {};

void EctoplasmAuraCreate(int player) {
    if (TwoPlayerEffectHooks.ectoplasm) TwoPlayerEffectHooks.ectoplasm(player);
}
void ThunderCreate(int victim) {
    if (TwoPlayerEffectHooks.thunder) TwoPlayerEffectHooks.thunder(victim);
}
void WindCutterEffectCreate(int victim, int attacker) {
    if (TwoPlayerEffectHooks.windCutter) TwoPlayerEffectHooks.windCutter(victim, attacker);
}
void StormingHeartCreate(int attacker, int victim, float rate) {
    if (TwoPlayerEffectHooks.stormingHeart) TwoPlayerEffectHooks.stormingHeart(attacker, victim, rate);
}
void VorraSpearCreate(int attacker, int victim) {
    if (TwoPlayerEffectHooks.vorraSpear) TwoPlayerEffectHooks.vorraSpear(attacker, victim);
}
void KissHeartCreate(int player) {
    if (TwoPlayerEffectHooks.kissHeart) TwoPlayerEffectHooks.kissHeart(player);
}
void TimeStopEffectCreate(int owner) {
    if (TwoPlayerEffectHooks.timeStop) TwoPlayerEffectHooks.timeStop(owner);
}
Task* BlackWaveCreate() { return TwoPlayerEffectHooks.blackWave ? TwoPlayerEffectHooks.blackWave() : nullptr; }
