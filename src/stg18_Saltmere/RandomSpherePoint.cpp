#include "src/stg18_Saltmere/RandomSpherePoint.h"

#include "graphics/kw/KwMatrix.h"
#include "src/misc/GameRand.h"

namespace {

float RandomFraction() { return static_cast<float>(GameRand()) / 32768.0f; }

Angle RandomTurn() { return AngleFromUnits(RandomFraction() * 360.0f * 182.04445f); }

} // namespace

void RandomSpherePoint(KwVector* out, float range, std::uint8_t mode) {
    if (!out) return;
    const float length = mode == 0 ? RandomFraction() * range : range - RandomFraction() * 5.0f;
    const Angle a = RandomTurn();
    const Angle b = RandomTurn();
    // A matrix of its own rather than the stack's top: the same turn, and the
    // callers' drawing state is never touched.
    KwMatrix m = kwIdentityMatrix();
    if (a) kwRotateMatrixZ(&m, a);
    if (b) kwRotateMatrixX(&m, b);
    const KwVector up = {0.0f, length, 0.0f};
    kwTransformPoint(&m, out, &up, 0);
}
