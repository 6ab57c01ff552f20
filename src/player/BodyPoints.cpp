/*
 * Recovers world-space points and axes of a drawn node by multiplying the current matrix with the
 * inverse view that Begin stored, so Begin must run before the other methods, while the current
 * matrix is still the plain view.
 */
#include "src/player/BodyPoints.h"

void BodyPointFrame::Begin() {
    kwCopyCurrentMatrix(&inverseView);
    kwInvertMatrix(&inverseView, &inverseView);
}

KwMatrix BodyPointFrame::World() const {
    KwMatrix world;
    kwMultiplyMatrix(&inverseView, &world, kwGetCurrentMatrix());
    return world;
}

KwVector BodyPointFrame::Point() const {
    // Elements 3, 7 and 11 hold the translation.
    const KwMatrix world = World();
    return {world.m[3], world.m[7], world.m[11]};
}

KwVector BodyPointFrame::Point(KwVector local) const {
    const KwMatrix world = World();
    return {world.m[0] * local.x + world.m[1] * local.y + world.m[2] * local.z + world.m[3],
            world.m[4] * local.x + world.m[5] * local.y + world.m[6] * local.z + world.m[7],
            world.m[8] * local.x + world.m[9] * local.y + world.m[10] * local.z + world.m[11]};
}

KwVector BodyPointFrame::Axis(KwVector local) const {
    const KwMatrix world = World();
    KwVector out{};
    kwTransformVector(&local, &out, &world);
    return out;
}
