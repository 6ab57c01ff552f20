#pragma once
// The character effects the families and the player core start: shields and
// invincibility, stars, powder, foot streaks, gunfire and speed lines (the
// object framework's, reached through CharacterEffectHooks, which it fills at
// program start); and the speed family's effect tasks, after-images, trails,
// fire sprites, swirls, jets and auras, the breath bubbles of swimmers, the
// hunters' glove sparkles and the families' effect texture lists (the speed
// effects' library, reached through SpeedEffectHooks, which SpeedEffectsConnect
// fills at program start). Before that, and in tests that do not connect them,
// each creator does nothing and answers null.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct Task;
using TaskFunc = void (*)(Task*);

// ---- Shields, invincibility, stars, powder, streaks, gunfire, speed lines ----------------
struct CharacterEffectHookTable {
    void (*crashStar)(int slot);
    void (*confuStar)(int slot);
    void (*powder)(int count, const KwVector* position, const KwVector* velocity, int slot);
    void (*wave)(int slot);
    void (*gunfire)(const KwVector* position, const KwVector* direction);
    void (*gunfireSmall)(const KwVector* position, const KwVector* direction);
    void (*gunfireBullet)(const KwVector* position);
    void (*line)(int slot, int count, const KwVector* position, const KwVector* velocity);
    Task* (*nBarrier)(int slot);
    Task* (*tBarrier)(int slot);
    Task* (*muteki)(int slot);
};
extern CharacterEffectHookTable CharacterEffectHooks;

// The shield bubble (while the player's shield bit lasts), the thunder shield,
// and the invincibility (1261 updates unless the stage is cleared; it sets and
// clears the player's invincible flag). The task, or null.
Task* NBarrierCreate(int slot);
Task* TBarrierCreate(int slot);
Task* MutekiCreate(int slot);
// Six stars flying out of the player's body (a wall crash or a hit).
void CrashStarCreate(int slot);
// Three stars circling the head while the player's confusion time lasts.
void ConfuStarCreate(int slot);
// `count` powder points at the position (jittered) moving with the velocity;
// colours and lives by stage.
void PowderCreate(int count, const KwVector* position, const KwVector* velocity, int slot);
// One streak from each foot of a running player.
void WaveCreate(int slot);
// A muzzle flash: three frames, one frame (small), one frame at random turns (bullet).
void GunfireCreate(const KwVector* position, const KwVector* direction);
void GunfireSmallCreate(const KwVector* position, const KwVector* direction);
void GunfireBulletCreate(const KwVector* position);
// `count` speed lines around a point ahead along the velocity.
void LineCreate(int slot, int count, const KwVector* position, const KwVector* velocity);

// A level-3 effect task "exec" of the speed family with its effect work
// (EffectTaskWork is the head of it, in the fourth work slot); null when no
// task could be had. The caller writes the player and hands the task to one of
// the starts below, which sets the exec and the draw.
struct EffectTaskWork {
    std::uint8_t kind;
    std::uint8_t player;   // written by the caller
    std::uint8_t bytes[2]; // the counter; cleared by the jump effect of a plain jump
};
Task* EffTaskCreate(TaskFunc exec);
// The spin-charge after-image, the jump flash and the homing burst.
void BallAfterimageInit(Task* task);
void BallFlashInit(Task* task);
void BallBurstInit(Task* task);

// One ball-form afterimage of a player, one dash trail, one fire sprite.
void BallAfterimageCreate(int player);
void DashTrailCreate(int player);
void FireSpriteCreate(int player);
// The metal double's jet puff: kind, player, size.
void MTJetCreate(int mode, int player, float strength);
// The spin charge's outward swirl and the light-dash charge's inward swirl.
void LightChargeSpinCreate(int player);
void LightChargeSwirlCreate(int player);
// The upgrade ring around a player in its combo actions.
void AuraModelDraw(int player);
// The metal double's charge models (player models 530 and 531, when loaded)
// at the body root its display kept, in its own textures.
void MetalJetModelsDraw(int player);
// The Vorra-control move's burst following the player's motion, and the
// burst of the second player at a fixed position (or following it with null).
void VorraControlEffectCreate(int player);
void VorraControlBurstCreate(const KwVector* position);
// The breath bubbles of a swimming player (level 1; lives while the player does).
Task* MizuikiCreate(int player);
// One sparkle off a treasure hunter's glove (none in two-player play).
void GloveSparkleCreate(const KwVector* position, int player);
// Each family's effect texture list, once per stage (released with the stage's tasks).
void TavikEffTexLoad();
void NoctelEffTexLoad();
void YsaEffTexLoad();
void MetalEffTexLoad();
// A member of the model kind ends (the family destructors): its list goes
// when no other player still draws from it.
void CharacterEffTexRelease(int modelKind);

struct SpeedEffectHookTable {
    Task* (*effTask)(TaskFunc exec);
    void (*afterimageInit)(Task*);
    void (*flashInit)(Task*);
    void (*burstInit)(Task*);
    void (*afterimage)(int player);
    void (*dashTrail)(int player);
    void (*fireSprite)(int player);
    void (*jet)(int kind, int player, float size);
    void (*spinSwirl)(int player);
    void (*chargeSwirl)(int player);
    void (*aura)(int player);
    void (*metalJetModels)(int player);
    void (*vorraControl)(int player);
    void (*vorraBurst)(const KwVector* position);
    Task* (*mizuiki)(int player);
    void (*gloveSparkle)(const KwVector* position, int player);
    void (*texLoad[4])();  // the lead, the rival, the girl, the metal double
    void (*texRelease)(int modelKind);
};
extern SpeedEffectHookTable SpeedEffectHooks;

// Fills SpeedEffectHooks (defined by the speed effects' library).
void SpeedEffectsConnect();
