#pragma once
// ============================================================================
// STAND-IN SEAMS. The services below belong to subsystems that are not built
// yet (the world's gravity). The kw library calls them through these declarations only.
// KwSeamsStandIn.cpp gives stand-in definitions so that the library links and
// runs today. When the owning subsystem builds a service, it deletes the
// matching declaration and stand-in here and defines it for real.
// ============================================================================
#include "graphics/kw/KwMatrix.h"

#include <cstddef>
#include <cstdint>

struct KwObject;
struct Task;

// ---- World: land sphere test ------------------------------------------------
// The land collision's own records and services (LandSphereQuery, LandCandidate,
// LandPolygonsGather, LandModelSphereHit, the test origin, the candidate list and
// LandOwnerPlacement) are declared by the world library.
#include "src/land/LandCollision.h"

// Direction of the first gravity record (a unit vector).
KwVector GravityDirection();
