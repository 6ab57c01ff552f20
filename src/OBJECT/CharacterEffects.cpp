// The character effects' creators: each goes to the object framework's effect
// through the hook table it fills at program start; an empty slot makes nothing.
#include "src/OBJECT/CharacterEffects.h"

CharacterEffectHookTable CharacterEffectHooks = {};

Task* NBarrierCreate(int slot) { return CharacterEffectHooks.nBarrier ? CharacterEffectHooks.nBarrier(slot) : nullptr; }
Task* TBarrierCreate(int slot) { return CharacterEffectHooks.tBarrier ? CharacterEffectHooks.tBarrier(slot) : nullptr; }
Task* MutekiCreate(int slot) { return CharacterEffectHooks.muteki ? CharacterEffectHooks.muteki(slot) : nullptr; }

void CrashStarCreate(int slot) {
    if (CharacterEffectHooks.crashStar) CharacterEffectHooks.crashStar(slot);
}
void ConfuStarCreate(int slot) {
    if (CharacterEffectHooks.confuStar) CharacterEffectHooks.confuStar(slot);
}
void PowderCreate(int count, const KwVector* position, const KwVector* velocity, int slot) {
    if (count > 0 && CharacterEffectHooks.powder) CharacterEffectHooks.powder(count, position, velocity, slot);
}
void WaveCreate(int slot) {
    if (CharacterEffectHooks.wave) CharacterEffectHooks.wave(slot);
}
void GunfireCreate(const KwVector* position, const KwVector* direction) {
    if (CharacterEffectHooks.gunfire) CharacterEffectHooks.gunfire(position, direction);
}
void GunfireSmallCreate(const KwVector* position, const KwVector* direction) {
    if (CharacterEffectHooks.gunfireSmall) CharacterEffectHooks.gunfireSmall(position, direction);
}
void GunfireBulletCreate(const KwVector* position) {
    if (CharacterEffectHooks.gunfireBullet) CharacterEffectHooks.gunfireBullet(position);
}
void LineCreate(int slot, int count, const KwVector* position, const KwVector* velocity) {
    if (count > 0 && CharacterEffectHooks.line) CharacterEffectHooks.line(slot, count, position, velocity);
}
