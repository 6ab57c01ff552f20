// The land sphere probe: the nearest land contact of a moving sphere.
#include "src/land/LandProbeInternal.h"

#include "src/c_colli/Collision.h"
#include "src/land/Land.h"

#include <cmath>

void ProbeLandFlipSurfaceAngles(const KwVector& normal, const KwAngles& current, Angle* angleX,
                                Angle* angleZ) {
    const Angle ax = static_cast<Angle>(std::asin(normal.z) * kKwAnglePerRadian);
    const Angle az = static_cast<Angle>(std::asin(normal.x) * -kKwAnglePerRadian);
    const Angle flippedX = -32768 - ax;
    const Angle flippedZ = -32768 - az;
    // Keep whichever of the two equivalent poses turns the object least.
    if (GetAngleDistance(flippedX, current.x) < GetAngleDistance(flippedZ, current.z)) {
        *angleX = flippedX & 0xFFFF;
        *angleZ = az;
    } else {
        *angleX = ax;
        *angleZ = flippedZ & 0xFFFF;
    }
}

int LandProbeSphere(KwVector* position, KwVector* motion, KwAngles* angles, float radius) {
    static const LandProbeServices world = {LandPolygonsGather, LandModelSphereHit, LandSphereTestOrigin,
                                            LandCandidateList,  LandCandidateCount, GravityDirection,
                                            LandOwnerPlacement};
    return ProbeLandSphereUsing(world, position, motion, angles, radius);
}

// The contact kept is the sphere's pushed-out centre (the centre moved back
// out of the surface), and the motion kept is the movement along the surface:
// an object placed at centre + motion minus its probe height then rests on
// the surface instead of inside it.
int ProbeLandSphereUsing(const LandProbeServices& world, KwVector* position, KwVector* motion, KwAngles* angles,
                         float radius) {
    if (!position || !motion) return 0;
    KwVector up = {0.0f, 1.0f, 0.0f};
    if (angles) {
        // The object's up axis: identity turned about Z, then X, then Y.
        KwMatrix turn = kwIdentityMatrix();
        kwRotateMatrixZ(&turn, angles->z);
        kwRotateMatrixX(&turn, angles->x);
        kwRotateMatrixY(&turn, angles->y);
        const KwVector axis = {0.0f, 1.0f, 0.0f};
        kwTransformVector(&axis, &up, &turn);
    }

    LandSphereQuery query = {};
    query.radius = radius;
    query.centre = *position;
    query.movement = *motion;
    query.up = up;
    world.gather(&query);

    const LandCandidate* candidates = world.candidates();
    const int candidateCount = candidates ? world.candidateCount() : 0;
    const KwVector gravity = world.gravity();

    int marks = 0;
    bool found = false;
    float bestDistance = 0.0f;
    LandSphereQuery best = {};
    KwAngles bestObject = {0, 0, 0};
    for (int i = 0; i < candidateCount && radius > 0.0f; ++i) {
        const LandCandidate& candidate = candidates[i];
        if (candidate.flags & 0x2u) continue;
        LandSphereQuery hit = query;
        *world.testOrigin() = {0.0f, 0.0f, 0.0f};
        if (!world.sphereHit(candidate.root, &hit, 0)) continue;

        if (angles && hit.facingNormal.y < 0.0f)
            ProbeLandFlipSurfaceAngles(hit.facingNormal, *angles, &hit.angleX, &hit.angleZ);

        KwAngles object = {0, 0, 0};
        KwVector ownerPosition = {0.0f, 0.0f, 0.0f};
        if (candidate.owner && world.ownerPlacement(candidate.owner, &ownerPosition, &object))
            kwAddVectorInPlace(&hit.pushedCentre, &ownerPosition);

        const float dx = hit.pushedCentre.x - position->x;
        const float dy = hit.pushedCentre.y - position->y;
        const float dz = hit.pushedCentre.z - position->z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!found || distance < bestDistance) {
            found = true;
            bestDistance = distance;
            best = hit;
            bestObject = object;
        }

        const float facing = hit.facingNormal.x * gravity.x + hit.facingNormal.y * gravity.y +
                             hit.facingNormal.z * gravity.z;
        marks |= facing <= -0.5f ? 1 : 2;
    }
    if (!found) return 0;

    *position = best.pushedCentre;
    *motion = best.moveAlongSurface;
    if (angles) {
        angles->x = best.angleX + bestObject.x;
        angles->y += bestObject.y;
        angles->z = best.angleZ + bestObject.z;
    }
    return marks;
}
