// STAND-IN until SparklePtclCreate lands (gem pieces, sparkles, path pieces ...):
// what the particle emitter calls of it. Delete this file when it lands.
#include "src/OBJECT/StageZones.h"

#include "src/OBJECT/ObjectFramework.h"

// STAND-IN: a ring sparkle in place of the sparkle particle.
Particle* SparklePtclCreate(const KwVector* position, const KwVector* velocity, float size) {
    return RingPtclCreate(position, velocity, size);
}
