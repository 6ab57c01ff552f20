#pragma once
// What the units of the two-player special visuals share.
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/TwoPlayerEffects.h"

// Where character effects are centred: the walkers' body-centre point, every
// other character's effect point (the player's position without a character work).
void EffectTargetCentre(int player, KwVector* out);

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
