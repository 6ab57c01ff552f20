// STAND-IN until the fragments land (object framework II): the shared effects
// the loose objects call, doing nothing yet, so the objects can be played and
// tested before the effects exist.
#include "src/OBJECT/ObjectPhysics.h"

Particle* DustPtclCreate(const KwVector*, const KwVector*, float) { return nullptr; }
void DustPtclBoxRingFast(const KwVector*, float, float, const Angle*, float, float, float) {}
void DustPtclBurst(const KwVector*, float, float, float) {}
void FlashManagerCreateEx(float, float, float, float, int, float) {}
void EfCrash3DPiece(const KwVector*, int, const KwVector*, Angle, float, float, KwModel*, KwTexList*, std::uint32_t) {}
