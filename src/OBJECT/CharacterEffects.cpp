// The character effects' creators: each goes to the object framework's effect
// through the hook table it fills at program start; an empty slot makes nothing.
#include "src/OBJECT/CharacterEffects.h"

// Passes each effect request on to a function pointer in one of two global tables, so callers need
// not know the code that makes the effect. A call tests its slot and hands its arguments through
// unchanged; with an empty slot it does nothing, or answers null where a task is returned. Both
// tables start zeroed, so a request made before they are filled is simply dropped and not kept for
// later. Slots are read afresh at each call, so a changed slot takes effect at once.
CharacterEffectHookTable CharacterEffectHooks = {};

// Null comes back both for an empty slot and when the hook itself returns null, so the caller must
// test the task before using it.
Task* NBarrierCreate(int slot) { return CharacterEffectHooks.nBarrier ? CharacterEffectHooks.nBarrier(slot) : nullptr; }
Task* TBarrierCreate(int slot) { return CharacterEffectHooks.tBarrier ? CharacterEffectHooks.tBarrier(slot) : nullptr; }
Task* MutekiCreate(int slot) { return CharacterEffectHooks.muteki ? CharacterEffectHooks.muteki(slot) : nullptr; }

void CrashStarCreate(int slot) {
    if (CharacterEffectHooks.crashStar) CharacterEffectHooks.crashStar(slot);
}
void ConfuStarCreate(int slot) {
    if (CharacterEffectHooks.confuStar) CharacterEffectHooks.confuStar(slot);
}
// A count of zero or less stops here, so the hook sees only positive counts. The two pointers are
// passed on untested.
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
// Same count guard as PowderCreate, but slot and count stand side by side here as two ints, so
// swapping them would still compile.
void LineCreate(int slot, int count, const KwVector* position, const KwVector* velocity) {
    if (count > 0 && CharacterEffectHooks.line) CharacterEffectHooks.line(slot, count, position, velocity);
}

// ---- The speed effects' library ------------------------------------------------------------

SpeedEffectHookTable SpeedEffectHooks = {};

namespace {

// Args is deduced from the hook and from the arguments, and both must agree exactly: an int given
// for a float parameter fails to compile instead of converting. Hooks that return a task cannot go
// through here, because the result would be lost.
template <class... Args>
void SpeedEffectCall(void (*hook)(Args...), Args... args) {
    if (hook) hook(args...);
}

} // namespace

Task* EffTaskCreate(TaskFunc exec) { return SpeedEffectHooks.effTask ? SpeedEffectHooks.effTask(exec) : nullptr; }
void BallAfterimageInit(Task* task) { SpeedEffectCall(SpeedEffectHooks.afterimageInit, task); }
void BallFlashInit(Task* task) { SpeedEffectCall(SpeedEffectHooks.flashInit, task); }
void BallBurstInit(Task* task) { SpeedEffectCall(SpeedEffectHooks.burstInit, task); }
void BallAfterimageCreate(int player) { SpeedEffectCall(SpeedEffectHooks.afterimage, player); }
void DashTrailCreate(int player) { SpeedEffectCall(SpeedEffectHooks.dashTrail, player); }
void FireSpriteCreate(int player) { SpeedEffectCall(SpeedEffectHooks.fireSprite, player); }
void MTJetCreate(int mode, int player, float strength) { SpeedEffectCall(SpeedEffectHooks.jet, mode, player, strength); }
void LightChargeSpinCreate(int player) { SpeedEffectCall(SpeedEffectHooks.spinSwirl, player); }
void LightChargeSwirlCreate(int player) { SpeedEffectCall(SpeedEffectHooks.chargeSwirl, player); }
void AuraModelDraw(int player) { SpeedEffectCall(SpeedEffectHooks.aura, player); }
void MetalJetModelsDraw(int player) { SpeedEffectCall(SpeedEffectHooks.metalJetModels, player); }
void VorraControlEffectCreate(int player) { SpeedEffectCall(SpeedEffectHooks.vorraControl, player); }
// A null position is passed on, not refused: it asks for a burst that follows the player.
void VorraControlBurstCreate(const KwVector* position) { SpeedEffectCall(SpeedEffectHooks.vorraBurst, position); }
Task* MizuikiCreate(int player) { return SpeedEffectHooks.mizuiki ? SpeedEffectHooks.mizuiki(player) : nullptr; }
void GloveSparkleCreate(const KwVector* position, int player) {
    SpeedEffectCall(SpeedEffectHooks.gloveSparkle, position, player);
}
// The four loaders share one array, so these indices must match the order used where the table is
// filled.
void TavikEffTexLoad() { SpeedEffectCall(SpeedEffectHooks.texLoad[0]); }
void NoctelEffTexLoad() { SpeedEffectCall(SpeedEffectHooks.texLoad[1]); }
void YsaEffTexLoad() { SpeedEffectCall(SpeedEffectHooks.texLoad[2]); }
void MetalEffTexLoad() { SpeedEffectCall(SpeedEffectHooks.texLoad[3]); }
void CharacterEffTexRelease(int modelKind) { SpeedEffectCall(SpeedEffectHooks.texRelease, modelKind); }
