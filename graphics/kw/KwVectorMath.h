#pragma once
// Vector arithmetic on the library's KwVector and the angle scales of its
// 16-bit angles: one header for every subsystem that does vector math.
#include "graphics/kw/KwMatrix.h"

#include <cmath>

inline KwVector VecAdd(const KwVector& a, const KwVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline KwVector VecSub(const KwVector& a, const KwVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline KwVector VecScale(const KwVector& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float VecDot(const KwVector& a, const KwVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline KwVector VecCross(const KwVector& a, const KwVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float VecLengthSq(const KwVector& a) { return VecDot(a, a); }
inline float VecLength(const KwVector& a) { return std::sqrt(VecLengthSq(a)); }
inline KwVector VecLerp(const KwVector& a, const KwVector& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
// The unit vector; a zero vector stays zero.
inline KwVector VecUnit(const KwVector& a) {
    const float l = VecLength(a);
    return l > 0.0f ? VecScale(a, 1.0f / l) : KwVector{0.0f, 0.0f, 0.0f};
}

inline constexpr double kTwoPi = 6.283185307179586;
// Units of Angle per radian, exactly 65536 / 2 pi (the game's own conversions);
// the library's kKwAnglePerRadian (KwMatrix.h) keeps its short pi.
inline constexpr double kAnglePerRadian = 65536.0 / kTwoPi;
