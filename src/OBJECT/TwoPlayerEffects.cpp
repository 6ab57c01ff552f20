// The two-player specials' glow and thunder: each goes to the effects'
// library through the hook table it fills at program start.
#include "src/OBJECT/TwoPlayerEffects.h"

TwoPlayerEffectHookTable TwoPlayerEffectHooks = {};

void EctoplasmAuraCreate(int player) {
    if (TwoPlayerEffectHooks.ectoplasm) TwoPlayerEffectHooks.ectoplasm(player);
}
void ThunderCreate(int victim) {
    if (TwoPlayerEffectHooks.thunder) TwoPlayerEffectHooks.thunder(victim);
}
