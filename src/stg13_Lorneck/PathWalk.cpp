/*
 * Moves a position along a path of straight segments and finds the middle of a path's bounding
 * box. PathMoveAlong checks its input, then lets a PathWalker fetch one segment at a time, using
 * up the distance until it ends inside a segment. The walker also remembers whether a fetched
 * point lay beyond the path, which becomes the return value. Nothing is kept between calls: the
 * caller holds the index and fraction.
 */
#include "src/stg13_Lorneck/PathWalk.h"

#include "src/stg22_Whirlix/TubePath.h"

#include <algorithm>
#include <cmath>

namespace {

struct PathWalkSegment {
    KwVector a, b;
    float length;
};

struct PathWalker {
    const PathPoint0* points;
    std::int32_t count;
    // Stays set once a point beyond an end has been fetched, even if the walk finishes on the path
    // proper.
    int extended = 0;

    PathWalkSegment At(std::int32_t i) {
        PathWalkSegment s;
        extended |= TubePathPoint(i, count, points, &s.a);
        extended |= TubePathPoint(i + 1, count, points, &s.b);
        const float dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, dz = s.b.z - s.a.z;
        s.length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Coordinates too large to square give an infinite length; as 0 the segment is passed over
        // instead of spoiling the fraction.
        if (!std::isfinite(s.length)) s.length = 0.0f;
        return s;
    }
};

} // namespace

int PathMoveAlong(const PathData* path, std::int32_t* index, float* fraction, float distance, KwVector* out) {
    if (!path || !index || !fraction || !out || PathKind(path) != 0 || path->pointCount <= 0 || !path->points) return 0;
    PathWalker walker{static_cast<const PathPoint0*>(path->points), path->pointCount};
    const bool extendable = walker.count >= 3;
    const std::int32_t lastSegment = std::max(0, walker.count - 2);
    std::int32_t i = *index;
    float f = std::isfinite(*fraction) ? *fraction : 0.0f;
    float d = std::isnan(distance) ? 0.0f : std::clamp(distance, -PathMoveLimit, PathMoveLimit);
    if (!extendable) i = std::clamp(i, 0, lastSegment);
    PathWalkSegment s = walker.At(i);
    // Beyond its ends a path runs on in segments of 100 (none when its end
    // points meet): a walk never needs more segments than the path holds plus
    // the longest move in those, so a walk over nothing but zero-length
    // segments stops there.
    const std::int32_t stepLimit = walker.count + static_cast<std::int32_t>(PathMoveLimit / 100.0f) + 2;
    std::int32_t steps = 0;
    if (d > 0.0f) {
        // With length 50 and fraction 0.4, 30 remain. A move of 60 leaves 30 for the next segment;
        // if that is 40 long, the fraction is 0.75. A move of exactly 30 stays here with fraction
        // 1.
        float remaining = std::max(0.0f, s.length - f * s.length);
        while (d > remaining) {
            if ((!extendable && i >= lastSegment) || ++steps > stepLimit) {
                d = remaining;
                walker.extended = 1;
                break;
            }
            d -= remaining;
            ++i;
            f = 0.0f;
            s = walker.At(i);
            remaining = s.length;
        }
        if (s.length > 0.0f) f = std::max(0.0f, (s.length - remaining + d) / s.length);
    } else {
        // The mirror case, also taken for a distance of 0. From 20 covered, a move of -50 leaves
        // -30; a previous segment of 40 gives (40 - 30) / 40 = 0.25.
        float covered = std::min(f * s.length, s.length);
        while (-d > covered) {
            if ((!extendable && i <= 0) || ++steps > stepLimit) {
                d = -covered;
                walker.extended = 1;
                break;
            }
            d += covered;
            --i;
            f = 1.0f;
            s = walker.At(i);
            covered = s.length;
        }
        if (s.length > 0.0f) f = std::min(1.0f, (covered + d) / s.length);
    }
    // A zero-length segment keeps the fraction it was entered with.
    f = std::clamp(f, 0.0f, 1.0f);
    out->x = s.a.x + f * (s.b.x - s.a.x);
    out->y = s.a.y + f * (s.b.y - s.a.y);
    out->z = s.a.z + f * (s.b.z - s.a.z);
    *index = i;
    *fraction = f;
    return walker.extended;
}

void PathBoundsCentre(const PathData* path, KwVector* out) {
    if (!out) return;
    *out = {0.0f, 0.0f, 0.0f};
    if (!path || path->pointCount <= 0 || !path->points) return;
    const auto* p = static_cast<const PathPoint0*>(path->points);
    // Starting from the first point keeps the origin out of a box that does not contain it.
    KwVector lo = {p[0].x, p[0].y, p[0].z}, hi = lo;
    for (std::int32_t i = 1; i < path->pointCount; ++i) {
        lo = {std::min(lo.x, p[i].x), std::min(lo.y, p[i].y), std::min(lo.z, p[i].z)};
        hi = {std::max(hi.x, p[i].x), std::max(hi.y, p[i].y), std::max(hi.z, p[i].z)};
    }
    *out = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
}
