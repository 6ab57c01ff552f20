#pragma once
// Small vector helpers of the collision code (internal to c_colli).
#include "graphics/kw/KwVectorMath.h"

#include <cmath>

namespace colmath {

// |a - b|, or 0 when the squared distance is below 0.025.
inline float PointDistance(const KwVector& a, const KwVector& b) {
    const float sq = VecLengthSq(VecSub(a, b));
    return sq < 0.025f ? 0.0f : std::sqrt(sq);
}

// Distance from p to the line {p0, d}; q receives the nearest point. A zero
// direction counts as the point p0 itself. 0 below a squared distance of 0.025.
inline float PointLineDistance(const KwVector& p0, const KwVector& d, const KwVector& p, KwVector* q) {
    const float dd = VecDot(d, d);
    const float t = dd > 0.0f ? VecDot(VecSub(p, p0), d) / dd : 0.0f;
    const KwVector nearest = VecAdd(p0, VecScale(d, t));
    if (q) *q = nearest;
    return PointDistance(p, nearest);
}

// The unit vector, or (0, 0, 0.1) unchanged when the length is 0.
inline KwVector NormalOrNudge(const KwVector& v) {
    const float len = VecLength(v);
    if (len <= 0.0f) return {0.0f, 0.0f, 0.1f};
    return VecScale(v, 1.0f / len);
}

// Horizontal direction from b to a (y = 0), normalized or nudged.
inline KwVector FlatDirection(const KwVector& a, const KwVector& b) {
    return NormalOrNudge({a.x - b.x, 0.0f, a.z - b.z});
}

// Rotation about y by an Angle (kw convention: +z turns toward +x).
inline KwVector RotateY(Angle angle, const KwVector& v) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, angle);
    KwVector out;
    kwTransformPoint(&m, &out, &v, 1);
    return out;
}

inline KwVector RotateZ(Angle angle, const KwVector& v) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, angle);
    KwVector out;
    kwTransformPoint(&m, &out, &v, 1);
    return out;
}

} // namespace colmath
