#pragma once
// What the gunners, bombers and walkers of this library share: the aim of a
// shot at the nearest live player, angle limits,
// the hit test against anything but players, and the texture-coordinate
// rewrites of animated parts (bounded by what the model really holds).
#include "src/Enemy/Enemy.h"

#include <cstdint>

struct KwModel;

// The nearest live player's collision centre minus `from` (dy raised by
// `dyBias`); false (nothing written) when no player lives, so callers hold fire.
bool EnemyAimAtPlayer(const KwVector& from, float dyBias, KwVector* delta);
// asin(dy / distance) in Angle units; `atZero` for a zero distance.
Angle EnemyAimPitch(const KwVector& delta, Angle atZero);
// The heading (rotation Y: forward (cos, 0, -sin)) of a horizontal difference.
Angle EnemyAimHeading(const KwVector& delta);
// `value` kept within `half` either side of `centre` (the short way round).
Angle EnemyAngleWithin(Angle value, Angle centre, Angle half);
// (speed, 0, 0) turned about z by the pitch, then about y by the heading.
void EnemyShotVelocity(float speed, Angle pitch, Angle heading, float out[3]);

// True when the record was hit this frame by a record of another list kind than players'.
bool EnemyHitByNonPlayer(Task* task);

// Rewrites the first texture-coordinate pairs of a textured strip model:
// pair i becomes bases[i] + (du, dv). Stops at the model's own pairs; the
// count written.
int EnemyUvPairsRewrite(KwModel* model, const std::int16_t (*bases)[2], int count, int du, int dv);
// Rewrites the u of the model's pairs in turn from `values` (cycling through
// them); the count written.
int EnemyUvURewrite(KwModel* model, const int* values, int valueCount);
