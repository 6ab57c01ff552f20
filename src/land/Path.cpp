// Path arithmetic: points, segments, positions along a path and nearest points.
#include "src/land/Land.h"
#include "graphics/kw/KwVectorMath.h"

#include <cmath>

namespace {


// Neither accessor checks kind or index. The two layouts differ in stride (20 bytes against 28),
// so callers must test PathKind and keep i within the points before using one.
const PathPoint1* PathP1(const PathData* p, int i) { return static_cast<const PathPoint1*>(p->points) + i; }
const PathPoint2* PathP2(const PathData* p, int i) { return static_cast<const PathPoint2*>(p->points) + i; }

// Kind 0 points store no length, so they count as 0 here.
float PathPointLength(const PathData* p, int i) {
    const int kind = PathKind(p);
    if (kind == 1) return PathP1(p, i)->length;
    if (kind == 2) return PathP2(p, i)->length;
    return 0.0f;
}

// A zero vector comes back unchanged, which avoids dividing by zero: two coincident points yield a
// zero direction.
KwVector PathUnit(const KwVector& v) {
    const float l = VecLength(v);
    return l > 0.0f ? KwVector{v.x / l, v.y / l, v.z / l} : v;
}

// Both angles 0 give {0, 1, 0}, straight up. PathAnglesOfUp is the inverse as long as the cosine
// of x is positive.
KwVector PathUpOfAngles(Angle x, Angle y) {
    return {-kwGetSine(y) * kwGetCosine(x), kwGetCosine(y) * kwGetCosine(x), kwGetSine(x)};
}

void PathAnglesOfUp(const KwVector& up, Angle* x, Angle* y) {
    // Rounding can leave z slightly outside -1..1, where asin would return NaN.
    const float z = std::fmax(-1.0f, std::fmin(1.0f, up.z));
    *x = static_cast<Angle>(std::asin(z) * kAnglePerRadian);
    *y = -static_cast<Angle>(std::atan2(up.x, up.y) * kAnglePerRadian);
}

} // namespace

// On a bad index, a null argument or an unknown kind, out is left as it was, so a caller that
// needs a defined value must set it beforehand.
void PathGetPoint(const PathData* p, std::int32_t n, KwVector* out) {
    if (!p || !p->points || !out || n < 0 || n >= p->pointCount) return;
    switch (PathKind(p)) {
    case 0: {
        const PathPoint0* q = static_cast<const PathPoint0*>(p->points) + n;
        *out = {q->x, q->y, q->z};
        break;
    }
    case 1: *out = {PathP1(p, n)->x, PathP1(p, n)->y, PathP1(p, n)->z}; break;
    case 2: *out = {PathP2(p, n)->x, PathP2(p, n)->y, PathP2(p, n)->z}; break;
    default: break;
    }
}

// Describes the stretch from point i to the next one. The caller must keep i within
// 0..pointCount-1, because the angle and up reads below index the points directly.
void PathGetSegment(const PathData* p, std::int32_t i, PathSegment* out) {
    if (!p || !out || p->pointCount <= 0) return;
    const int count = p->pointCount;
    int prev = i - 1, next = i + 1;
    if (PathIsLoop(p)) {
        // Count is added first because the remainder of a negative number is negative in C++: with
        // 5 points, i = 0 gives prev 4, and i = 4 gives next 0.
        prev = (prev + count) % count;
        next = next % count;
    } else {
        // An open path has no neighbours beyond its ends, so the end point stands in for them. The
        // last point's segment therefore starts and ends at the same place.
        if (prev < 0) prev = 0;
        if (next > count - 1) next = count - 1;
    }
    *out = {};
    PathGetPoint(p, i, &out->start);
    PathGetPoint(p, next, &out->end);
    const int kind = PathKind(p);
    if (kind == 1) {
        const PathPoint1 *a = PathP1(p, prev), *b = PathP1(p, i), *c = PathP1(p, next);
        // Each end angle is halfway between two neighbouring points' angles, so one segment's end
        // matches the next one's start. Casting the difference to 16 bits takes the shorter way
        // round: from 32512 to -32512 it is 512, not -65024, and half of it is 256.
        out->startAngleX = static_cast<std::int16_t>(a->angleX + (static_cast<std::int16_t>(b->angleX - a->angleX) >> 1));
        out->startAngleY = static_cast<std::int16_t>(a->angleY + (static_cast<std::int16_t>(b->angleY - a->angleY) >> 1));
        out->endAngleX = static_cast<std::int16_t>(b->angleX + (static_cast<std::int16_t>(c->angleX - b->angleX) >> 1));
        out->endAngleY = static_cast<std::int16_t>(b->angleY + (static_cast<std::int16_t>(c->angleY - b->angleY) >> 1));
        out->startLength = b->length;
        out->endLength = c->length;
    } else if (kind == 2) {
        out->startUp = PathP2(p, i)->up;
        out->startLength = PathP2(p, i)->length;
        out->endUp = PathP2(p, next)->up;
        out->endLength = PathP2(p, next)->length;
    }
}

// Returns 0, with no position computed, for kind 0, for an empty path and for a distance outside
// an open path. A loop accepts any distance and stores the wrapped value back in r->distance.
std::int32_t PathCalcPosition(const PathData* p, PathPosition* r) {
    if (!p || !r || !p->points || p->pointCount <= 0) return 0;
    const int kind = PathKind(p);
    if (kind != 1 && kind != 2) return 0;
    float d = r->distance;
    if (PathIsLoop(p)) {
        if (p->totalLength <= 0.0f) return 0;
        // Using floor makes negative distances wrap forward as well: on a loop of length 100, -30
        // becomes 70 and 250 becomes 50.
        d = d - std::floor(d / p->totalLength) * p->totalLength;
        r->distance = d;
    } else if (d < 0.0f || d > p->totalLength) {
        return 0;
    }
    // Stays in use when d exceeds the summed point lengths. On an open path this segment has no
    // extent, so the result is the last point.
    int segment = p->pointCount - 1;
    float start = 0.0f, length = 1.0f;
    for (int i = 0; i < p->pointCount; ++i) {
        float l = PathPointLength(p, i);
        // A zero length counts as 1 so that the division for t is defined.
        if (l == 0.0f) l = 1.0f;
        // A distance exactly on a point belongs to the segment that ends there. With lengths 10
        // and 20, d = 10 gives segment 0 with t = 1, and d = 25 gives segment 1 with t = 0.75.
        if (d <= start + l) {
            segment = i;
            length = l;
            break;
        }
        start += l;
        length = l;
    }
    float t = (d - start) / length;
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    PathSegment s;
    PathGetSegment(p, segment, &s);
    r->position = {s.start.x + (s.end.x - s.start.x) * t, s.start.y + (s.end.y - s.start.y) * t,
                   s.start.z + (s.end.z - s.start.z) * t};
    r->direction = PathUnit({s.end.x - s.start.x, s.end.y - s.start.y, s.end.z - s.start.z});
    if (kind == 1) {
        r->startAngleX = s.startAngleX;
        r->startAngleY = s.startAngleY;
        // The 16-bit difference again turns the shorter way: from 100 to 300 at t = 0.5 the angle
        // is 200.
        r->angleX = s.startAngleX + static_cast<Angle>(static_cast<std::int16_t>(s.endAngleX - s.startAngleX) * t);
        r->angleY = s.startAngleY + static_cast<Angle>(static_cast<std::int16_t>(s.endAngleY - s.startAngleY) * t);
        r->startUp = PathUpOfAngles(r->startAngleX, r->startAngleY);
        r->up = PathUpOfAngles(r->angleX, r->angleY);
    } else {
        r->startUp = s.startUp;
        // A linear blend of two unit vectors is shorter than 1, so it is normalized again. The
        // angles are then derived from the up vectors, since kind 2 points store none.
        r->up = PathUnit({s.startUp.x * (1.0f - t) + s.endUp.x * t, s.startUp.y * (1.0f - t) + s.endUp.y * t,
                          s.startUp.z * (1.0f - t) + s.endUp.z * t});
        PathAnglesOfUp(r->startUp, &r->startAngleX, &r->startAngleY);
        PathAnglesOfUp(r->up, &r->angleX, &r->angleY);
    }
    return 1;
}

// Finds the first segment whose end reaches d, without wrapping loops. With lengths 10 and 20, d =
// 10 gives 0 and d = 11 gives 1. For d = 31 it returns 0, yet index still receives 2, the point
// count.
std::int32_t PathFindSegment(const PathData* p, float d, std::int32_t* index) {
    if (!p || PathKind(p) == 0 || PathKind(p) > 2) return 0;
    float end = 0.0f;
    int i = 0;
    for (; i < p->pointCount; ++i) {
        end += PathPointLength(p, i);
        if (end >= d) break;
    }
    if (index) *index = i;
    return i < p->pointCount ? 1 : 0;
}

// n may equal pointCount, which gives the sum of all lengths. A negative number passed as n
// becomes a huge unsigned one and is refused.
std::int32_t PathDistanceToPoint(const PathData* p, std::uint32_t n, float* out) {
    if (!p || PathKind(p) == 0 || PathKind(p) > 2 || n > static_cast<std::uint32_t>(p->pointCount)) return 0;
    float sum = 0.0f;
    for (std::uint32_t i = 0; i < n; ++i) sum += PathPointLength(p, static_cast<int>(i));
    if (out) *out = sum;
    return 1;
}

// The two dot products tell whether pos lies before a or beyond b; only in between is it projected
// onto the segment.
float SegmentNearestPoint(const KwVector* a, const KwVector* b, const KwVector* pos, KwVector* out) {
    const KwVector ab = {b->x - a->x, b->y - a->y, b->z - a->z};
    const KwVector ap = {pos->x - a->x, pos->y - a->y, pos->z - a->z};
    const KwVector bp = {pos->x - b->x, pos->y - b->y, pos->z - b->z};
    KwVector q;
    if (VecDot(ap, ab) < 0.0f) {
        q = *a;
    } else if (-VecDot(bp, ab) < 0.0f) {
        q = *b;
    } else {
        const float dd = VecDot(ab, ab);
        // When a and b coincide, both tests above are false and dd is 0; t = 0 then picks a.
        const float t = dd > 0.0f ? VecDot(ap, ab) / dd : 0.0f;
        q = {a->x + ab.x * t, a->y + ab.y * t, a->z + ab.z * t};
    }
    if (out) *out = q;
    const KwVector e = {pos->x - q.x, pos->y - q.y, pos->z - q.z};
    const float sq = VecDot(e, e);
    // Squared distances below 0.025, about 0.158 units, count as touching and return exactly 0.
    return sq < 0.025f ? 0.0f : std::sqrt(sq);
}

// Refused input also returns 0, but leaves point and along untouched.
float PathNearestPoint(const PathData* p, const KwVector* pos, KwVector* point, float* along) {
    if (!p || !pos || !p->points) return 0.0f;
    const int kind = PathKind(p);
    if (kind != 1 && kind != 2) return 0.0f;
    const int count = p->pointCount;
    // Only a loop has a segment from the last point back to the first.
    const int segments = PathIsLoop(p) ? count : count - 1;
    float best = 0.0f, bestAlong = 0.0f, accumulated = 0.0f;
    KwVector bestPoint = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < segments; ++k) {
        KwVector a, b, q;
        PathGetPoint(p, k, &a);
        PathGetPoint(p, (k + 1) % count, &b);
        const float d = SegmentNearestPoint(&a, &b, pos, &q);
        // The first segment is taken unconditionally because best starts at 0. On a tie the
        // earlier segment wins.
        if (k == 0 || d < best) {
            best = d;
            bestPoint = q;
            const KwVector e = {q.x - a.x, q.y - a.y, q.z - a.z};
            const float sq = VecDot(e, e);
            // Distance along the path is the stored length of the segments already passed plus the
            // straight distance from this segment's start to the nearest point.
            bestAlong = accumulated + (sq < 0.025f ? 0.0f : std::sqrt(sq));
        }
        accumulated += PathPointLength(p, k);
    }
    if (point) *point = bestPoint;
    if (along) *along = bestAlong;
    return best;
}

// A path without readable points gives a box of margin around the origin.
void PathBoundingBox(const PathData* p, float margin, KwVector* boxMax, KwVector* boxMin) {
    KwVector hi = {0.0f, 0.0f, 0.0f}, lo = {0.0f, 0.0f, 0.0f};
    if (p && p->points && p->pointCount > 0 && PathKind(p) <= 2) {
        // Starting from the first point, not from zero, keeps the origin out of the box unless the
        // points themselves span it.
        PathGetPoint(p, 0, &hi);
        lo = hi;
        for (int i = 1; i < p->pointCount; ++i) {
            KwVector v;
            PathGetPoint(p, i, &v);
            hi = {std::fmax(hi.x, v.x), std::fmax(hi.y, v.y), std::fmax(hi.z, v.z)};
            lo = {std::fmin(lo.x, v.x), std::fmin(lo.y, v.y), std::fmin(lo.z, v.z)};
        }
    }
    *boxMax = {hi.x + margin, hi.y + margin, hi.z + margin};
    *boxMin = {lo.x - margin, lo.y - margin, lo.z - margin};
}
