#pragma once
// What the units of the two-player special visuals share.
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/TwoPlayerEffects.h"
#include "src/figure/tavik/TwoPlayerShared.h"

// One blue bolt from start to end that lives `countdown` updates; one violet
// bolt of five.
Task* ThunderBoltCreate(const KwVector* start, const KwVector* end, int countdown);
Task* ThunderBoltVioletCreate(const KwVector* start, const KwVector* end);
void ThunderEffect(int victim);
// A light segment's fade of one update.
std::uint32_t ThunderLightFade(std::uint32_t colour);
void ThunderBoltStep(Task* task);
void ThunderLightStep(Task* task);

// The ectoplasm glow's colour (channels rounded) and its screen square: the
// position through the current view; false at or behind the camera plane.
std::uint32_t EctoplasmColour(float red, float green, float blue);
struct EctoplasmScreenQuad {
    float x0, y0, x1, y1, z;
};
bool EctoplasmProject(const KwVector& position, bool split, EctoplasmScreenQuad* out);
void EctoplasmGlowStep(Task* task);
void EctoplasmEmitterStep(Task* task);
void EctoplasmEffect(int player);

// The model effects of the two-player specials.
void WindCutterEffect(int victim, int attacker);
void StormingHeartEffect(int attacker, int victim, float rate);
void KissHeartEffect(int player);
void VorraSpearEffect(int attacker, int victim);
void WindCutterBladeStep(Task* task);
void WindCutterRingStep(Task* task);
void StormingHeartGeneratorStep(Task* task);
void StormingHeartStep(Task* task);
void KissHeartStep(Task* task);
void VorraSpearStep(Task* task);
// A model effect's place and timer.
KwVector ModelEffectPosition(Task* task);
int ModelEffectTimer(Task* task);
// Frames a spear of the index waits before it flies (two waves).
int VorraSpearDelay(int index);

// The black waves: the generator (work zeroed, the caller fills it), its
// rings, and a ring's size factor by its view depth (0.2 .. 2.0, 1.0 at 25
// units in front of the camera). The time stop's rings spread from its owner.
Task* BlackWaveEffect();
void BlackWaveGeneratorStep(Task* task);
void BlackWaveStep(Task* task);
float BlackWaveDepthScale(float viewZ);
void TimeStopEffect(int owner);

// The attacker's speed-family effect texture list (the speed family's effects
// keep it; null when the player holds none, and the model effects then run
// without being drawn).
KwTexList* SpeedEffectTexList(int player);
