/*
 * Spawns a dust puff, then recolours it and sets its depth offset; a missing position or a failed
 * spawn gives null.
 */
#include "src/OBJECT/PoisonBubble.h"

#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"

Particle* PoisonBubbleCreate(const KwVector* position, float size, float depthOffset, const KwVector* velocity) {
    if (!position) return nullptr;
    Particle* p = DustPtclCreate(position, velocity, size);
    if (!p) return nullptr;
    p->colour = PoisonBubbleColour;
    p->offset = depthOffset;
    return p;
}
