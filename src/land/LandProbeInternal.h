#pragma once
// The land sphere probe of the graphics library (ProbeLandSphere, KwMisc.h):
// the library only calls it, through the probe the world installs, because the
// land it searches is the world's.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"

#include <cstdint>

// The world services the probe uses; LandProbeSphere passes the world's own.
// Tests hand in a small stand-in land.
struct LandSphereQuery;
struct LandCandidate;
struct Task;
struct LandProbeServices {
    int (*gather)(LandSphereQuery* q);
    int (*sphereHit)(KwObject* key, LandSphereQuery* q, std::int32_t loose);
    KwVector* (*testOrigin)();
    const LandCandidate* (*candidates)();
    int (*candidateCount)();
    KwVector (*gravity)();
    bool (*ownerPlacement)(const Task* owner, KwVector* position, KwAngles* angles);
};

// ProbeLandSphere over the world's own land and gravity (the probe
// WorldConnect installs in the library).
int LandProbeSphere(KwVector* position, KwVector* motion, KwAngles* angles, float radius);
int ProbeLandSphereUsing(const LandProbeServices& world, KwVector* position, KwVector* motion, KwAngles* angles,
                         float radius);
// The surface angles that ProbeLandSphere gives an object with angles `current`
// resting on a surface whose normal points down (normal.y < 0).
void ProbeLandFlipSurfaceAngles(const KwVector& normal, const KwAngles& current, Angle* angleX,
                                Angle* angleZ);
