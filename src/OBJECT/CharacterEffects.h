#pragma once
// The character effects the families and the player core start: shields and
// invincibility, stars, powder, foot streaks, gunfire and speed lines (the
// object framework's, reached through CharacterEffectHooks, which it fills at
// program start; before that, and in tests that do not connect it, each
// creator does nothing and answers null); and the effect tasks, trails, swirls,
// the water wake and the families' effect texture archives.
//
// STAND-IN: the latter group is not built. CharacterEffectsStandIn.cpp makes
// each such effect's task, which lives its time and draws nothing;
// EffectStandInLog counts what was asked for. Their own code replaces that file.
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

// A level-3 effect task of the speed family with its small work record
// (EffectTaskWork in its fourth work slot); null when no task could be had.
struct EffectTaskWork {
    std::uint8_t kind;
    std::uint8_t player;   // written by the caller
    std::uint8_t bytes[2]; // cleared by the jump effect of a plain jump
    std::int32_t timer;
};
Task* EffTaskCreate(TaskFunc exec);
// The starts the speed family hands EffTaskCreate: the spin-charge effect,
// the jump flash and the homing burst.
void BallAfterimageInit(Task* task);
void BallFlashInit(Task* task);
void BallBurstInit(Task* task);

// One ball-form afterimage of a player (lives 20 updates), one dash trail.
void BallAfterimageCreate(int player);
void DashTrailCreate(int player);
// The trail of a ground combo step.
void TavikComboTrailEffectCreate(int player);
// The metal double's jet: mode and strength 0..1.
void MTJetCreate(int mode, int player, float strength);
// The spin charge's outward swirl and the light-spin charge's inward swirl.
void LightChargeSpinCreate(int player);
void LightChargeSwirlCreate(int player);
// The upgrade ring around a player in its combo actions.
void AuraModelDraw(int player);
// The water wake of a player (level 1; lives while the player does).
Task* MizuikiCreate(int player);
// One sparkle off a treasure hunter's glove (none in two-player play).
void GloveSparkleCreate(const KwVector* position, int player);
// Each family's effect texture archive, once per stage.
void TavikEffTexLoad();
void NoctelEffTexLoad();
void YsaEffTexLoad();
void MetalEffTexLoad();
// Releases the archive of a model kind (the family destructors).
void CharacterEffTexRelease(int modelKind);

// What the stand-ins were asked for since the last reset.
struct EffectStandInCounts {
    int tasks, afterimages, trails, jets, wakes, textures, swirls;
    float lastJetStrength;
    int lastJetMode;
};
extern EffectStandInCounts EffectStandInLog;
