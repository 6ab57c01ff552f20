#pragma once
// ============================================================================
// STAND-IN SEAMS. The services below belong to subsystems that are not built
// yet (world land collision and gravity). The kw library calls them through these declarations only.
// KwSeamsStandIn.cpp gives stand-in definitions so that the library links and
// runs today. When the owning subsystem builds a service, it deletes the
// matching declaration and stand-in here and defines it for real, including
// its own record in place of LandSphereQuery / LandCandidate.
// ============================================================================
#include "graphics/kw/KwMatrix.h"

#include <cstddef>
#include <cstdint>

struct KwObject;
struct Task;

// ---- World: land sphere test ------------------------------------------------
// The caller-owned sphere query of the land polygon collision (33 words).
struct LandSphereQuery {
    float radius;
    KwVector centre;
    KwVector movement;
    KwVector up;                 // not touched by the land tests
    std::int16_t hitCount;
    std::int16_t chosenHit;
    std::uint32_t spare[2];
    Angle angleX;                // of the chosen hit
    Angle angleZ;
    KwVector normal;
    KwVector facingNormal;
    KwVector contact;            // averaged over all hits
    KwVector pushedCentre;       // averaged over all hits
    KwVector moveAlongSurface;   // of the chosen hit
    KwVector moveAlongNormal;
};
static_assert(sizeof(LandSphereQuery) == 33 * 4, "the sphere query is 33 words");

// One entry of the land candidate list (owner null for static land).
struct LandCandidate {
    std::uint32_t flags;
    KwObject* root;
    Task* owner;
};

int LandPolygonsGather(LandSphereQuery* q);
int LandModelSphereHit(KwObject* key, LandSphereQuery* q, std::int32_t loose);
// The shared origin that LandModelSphereHit takes as vertex A's local position.
KwVector* LandSphereTestOrigin();
// The candidate list that the last gather filled, and its count.
const LandCandidate* LandCandidateList();
int LandCandidateCount();
// Direction of the first gravity record (a unit vector).
KwVector GravityDirection();
// Position and rotation of an owner task's TaskWork; false when it has none.
bool LandOwnerPlacement(const Task* owner, KwVector* position, KwAngles* angles);
