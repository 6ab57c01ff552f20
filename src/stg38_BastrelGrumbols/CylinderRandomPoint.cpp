/*
 * Builds the point in polar form from random fractions; the distance is scaled linearly, without a
 * square root, so points gather near the axis instead of spreading evenly.
 */
#include "src/stg38_BastrelGrumbols/CylinderRandomPoint.h"

#include "src/misc/GameRand.h"

namespace {
float CylinderFraction() { return static_cast<float>(GameRand()) / 32768.0f; }
} // namespace

void CylinderRandomPoint(KwVector* out, float height, float radius) {
    if (!out) return;
    const float e = CylinderFraction() * radius * 0.8f;
    const Angle a = static_cast<Angle>(static_cast<std::int32_t>(CylinderFraction() * 65536.0f));
    const float h = CylinderFraction() * height;
    *out = {kwGetSine(a) * e, h, kwGetCosine(a) * e};
}
