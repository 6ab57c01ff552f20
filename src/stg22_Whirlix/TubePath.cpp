/*
 * Looks up a path point by index, copying it when the index is in range and otherwise
 * extrapolating from the nearer end along the chord across that end's three points.
 */
#include "src/stg22_Whirlix/TubePath.h"

#include <cmath>

namespace {

// The unit direction from a to b; zero when they meet.
KwVector TubeUnit(const PathPoint0& a, const PathPoint0& b) {
    const KwVector d = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(length > 0.0f)) return {0.0f, 0.0f, 0.0f};
    return {d.x / length, d.y / length, d.z / length};
}

} // namespace

int TubePathPoint(std::int32_t i, std::int32_t n, const PathPoint0* points, KwVector* out) {
    if (n <= 0 || !points || !out) return 0;
    if (i >= 0 && i < n) {
        *out = {points[i].x, points[i].y, points[i].z};
        return 0;
    }
    const bool beyond = i >= n;
    const PathPoint0& end = beyond ? points[n - 1] : points[0];
    *out = {end.x, end.y, end.z};
    if (n < 3) return 1;
    const KwVector u = beyond ? TubeUnit(points[n - 3], points[n - 1]) : TubeUnit(points[2], points[0]);
    // The subtraction and negation run in 64 bits, so extreme indices can't overflow. With n = 5,
    // i = 6 gives 2 steps or 200 units, and i = -3 gives 300.
    const float along = TubePathExtension * static_cast<float>(beyond ? static_cast<std::int64_t>(i) - n + 1
                                                                      : -static_cast<std::int64_t>(i));
    out->x += u.x * along;
    out->y += u.y * along;
    out->z += u.z * along;
    return 1;
}
