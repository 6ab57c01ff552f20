#pragma once
// What the shared effects' units have in common: the random value, the
// particle rules of the puff family, and vector steps.
#include "src/OBJECT/ObjectEffects.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/Object.h"
#include "src/misc/GameRand.h"

#include <algorithm>
#include <cmath>

// A fresh random value in 0 .. 1 (the generator's 0 .. 32767 over 32768).
inline float EffRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// A fade-out particle held on its last texture.
inline constexpr std::uint32_t EffParticleHeld = 0x80000000u;

// The moves every puff rule starts with: roll, size, position, damped velocity,
// frame. `gravityRise` uses the gravity direction instead of a rise along y.
void EffParticleStep(ParticleKind* kind, Particle* p, bool gravityRise);
// The rules: lives while the frame (as a signed 16-bit) is below the count;
// the fade-out holds the last texture and halves the alpha; gravity.
std::int32_t EffUpdatePlain(ParticleKind* kind, Particle* p);
std::int32_t EffUpdateFadeOut(ParticleKind* kind, Particle* p);
std::int32_t EffUpdateGravity(ParticleKind* kind, Particle* p);

// Spawns a particle of the kind at the position with the velocity and size,
// with a roll of rollDegrees, a spin of spinDegrees and frame start + addFrame.
Particle* EffSpawn(ParticleKind* kind, const KwVector* position, const KwVector* velocity, float size,
                   float rollDegrees, float spinDegrees, float addFrame);

inline KwVector EffAdd(const KwVector& a, const KwVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline KwVector EffSub(const KwVector& a, const KwVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline KwVector EffScale(const KwVector& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float EffLength(const KwVector& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// The vector at the length, or zero for a zero vector.
inline KwVector EffToLength(const KwVector& a, float length) {
    const float l = EffLength(a);
    return l > 0.0f ? EffScale(a, length / l) : KwVector{0.0f, 0.0f, 0.0f};
}
// The top matrix applied to a point (with its translation) or a direction.
inline KwVector EffMatrixPoint(const KwVector& local) {
    KwVector out;
    kwTransformPoint(kwGetCurrentMatrix(), &out, &local, 0);
    return out;
}
inline KwVector EffMatrixDirection(const KwVector& local) {
    KwVector out;
    kwTransformPoint(kwGetCurrentMatrix(), &out, &local, 1);
    return out;
}
// A task with the work records `flags` asks for (TaskWith... bits); null, with
// nothing left behind, when the task or any of its records cannot be had.
Task* EffTaskNew(int level, const char* name, TaskFunc exec, std::uint8_t flags = TaskWithWork);
// A ring of `count` spawns around a centre whose matrix turns on by a jittered
// running angle before each (the turns add up); velocity = base velocity +
// the turn applied to (0, 0.03 x size, forward x size). A count below 1 makes nothing.
using EffSpawner = Particle* (*)(const KwVector*, const KwVector*, float);
void EffJitterRing(EffSpawner spawn, int count, const KwVector* centre, const KwVector* baseVelocity, float radius,
                   float size, bool randomStart, float forward);

// Fog off while an effect draws, back on with the stage's settings after
// (unless fog changes are locked).
void EffFogSwitch(bool on);
// The screen being drawn's camera angles (zero without a camera).
KwAngles EffCameraAngles();

// Loads the identity into the top matrix (after a push).
inline void EffMatrixIdentity() { *kwGetCurrentMatrix() = kwIdentityMatrix(); }
