// STAND-IN until the enemies' common routines land (Enemies I): the shared
// explosion that the gimmicks call, thin: a bomb puff at the point. Delete this
// file (and its declarations in StageGimmicks.h) when the enemies' own lands.
#include "src/OBJECT/StageGimmicks.h"

#include "src/OBJECT/ObjectEffects.h"

// STAND-IN until the enemies' common routines land (Enemies I): kinds 0 to 9,
// a larger puff for the larger kinds.
void ExplosionCreate(const KwVector* position, int kind) {
    if (!position || kind < 0 || kind > 9) return;
    const KwVector still = {0.0f, 0.0f, 0.0f};
    BombPtclCreate(position, &still, 6.0f + 2.0f * static_cast<float>(kind));
}

// STAND-IN until the enemies' common routines land (Enemies I): the puff needs no textures of its own.
void ExplosionTexLoad() {}
