// STAND-IN definitions of the seams in KwSeams.h. Delete each one when its owner builds it.
#include "graphics/kw/KwSeams.h"

// No land is loaded: nothing is gathered and nothing is hit.
int LandPolygonsGather(LandSphereQuery*) { return 0; }
int LandModelSphereHit(KwObject*, LandSphereQuery*, std::int32_t) { return 0; }

KwVector* LandSphereTestOrigin() {
    static KwVector origin = {0.0f, 0.0f, 0.0f};
    return &origin;
}

const LandCandidate* LandCandidateList() { return nullptr; }
int LandCandidateCount() { return 0; }
KwVector GravityDirection() { return {0.0f, -1.0f, 0.0f}; }
bool LandOwnerPlacement(const Task*, KwVector*, KwAngles*) { return false; }
