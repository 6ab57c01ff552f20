#pragma once
// The opaque explosion: two camera-facing shells of the explosion model that
// grow fast, slow down and fade, with two rings of dust on the ground. Stage
// 21's toppling pillar starts one at its foot; other stages' objects call the
// same creator. The task runs the shared explosion exec of the boss code.
#include "graphics/kw/KwMatrix.h"

struct Task;

// The effect task at the centre, growing from the start radius toward the
// end radius over the frames; null when it cannot be made (nothing is left
// behind).
Task* EffectOpaqueExplosionCreate(const KwVector* centre, float startRadius, float endRadius, float frames);
// The late display pass: the inner and outer shells faded by the frames left.
void EffectOpaqueExplosionDraw(Task* task);
// The explosion model drawn at the current matrix scaled uniformly.
void ExplosionModelDrawScaled(float factor);
