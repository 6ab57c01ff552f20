// Two spawners that pick one of the shared puffs at random, for data that
// wants a varied burst from one key: A among the light puffs (dust, fast
// dust, ring), B among the heavy ones (bomb, flame, earth clod).
#include "src/OBJECT/ObjectEffects.h"

#include "src/OBJECT/ObjectFramework.h"
#include "src/misc/GameRand.h"

Particle* PtclCreateRandomA(const KwVector* position, const KwVector* velocity, float size) {
    switch (GameRand() % 3) {
    case 0: return DustPtclCreate(position, velocity, size);
    case 1: return DustPtclCreateFast(position, velocity, size);
    default: return RingPtclCreate(position, velocity, size);
    }
}

Particle* PtclCreateRandomB(const KwVector* position, const KwVector* velocity, float size) {
    switch (GameRand() % 3) {
    case 0: return BombPtclCreate(position, velocity, size);
    case 1: return FlamePtclCreate(position, velocity, size);
    default: return TsuchiPtclCreate(position, velocity, size);
    }
}
