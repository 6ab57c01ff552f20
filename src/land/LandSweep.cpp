// The vehicles' moving-sphere sweep over the gathered land triangles, and the
// segment-in-triangle test the kart race's line crossing uses.
#include "src/land/Land.h"

#include "graphics/kw/KwVectorMath.h"

#include <cmath>

namespace {

// The surface of the last sweep.
KwVector LandSweepNormal = {0.0f, 1.0f, 0.0f};

KwVector SweepSub(const KwVector& a, const KwVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
KwVector SweepAdd(const KwVector& a, const KwVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
KwVector SweepScale(const KwVector& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float SweepDot(const KwVector& a, const KwVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the factors sets the sign: (b - a) x (c - a) points to the side from which a, b, c
// run counter-clockwise, and the sweep takes that side as a face's front.
KwVector SweepCross(const KwVector& a, const KwVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The point of triangle abc nearest to p (the classic region test).
KwVector NearestOnTriangle(const KwVector& p, const KwVector& a, const KwVector& b, const KwVector& c) {
    // Corner regions are tried before edges and edges before the inside. d1 to d6 are the dot
    // products of edges ab and ac with the vectors from each corner to p.
    const KwVector ab = SweepSub(b, a), ac = SweepSub(c, a), ap = SweepSub(p, a);
    const float d1 = SweepDot(ab, ap), d2 = SweepDot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const KwVector bp = SweepSub(p, b);
    const float d3 = SweepDot(ab, bp), d4 = SweepDot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    // vc is c's unscaled weight; zero or less puts p beyond edge ab. With a = (0,0,0), b =
    // (4,0,0), c = (0,0,4) and p = (1,2,-1), d1 = 4, d3 = -12 and vc = -64, so the result is a +
    // ab * 4/16 = (1,0,0).
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return SweepAdd(a, SweepScale(ab, d1 / (d1 - d3)));
    const KwVector cp = SweepSub(p, c);
    const float d5 = SweepDot(ab, cp), d6 = SweepDot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return SweepAdd(a, SweepScale(ac, d2 / (d2 - d6)));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return SweepAdd(b, SweepScale(SweepSub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
    // Here p projects inside the triangle, and dividing by the sum turns the three weights into
    // fractions of 1.
    const float denom = 1.0f / (va + vb + vc);
    return SweepAdd(a, SweepAdd(SweepScale(ab, vb * denom), SweepScale(ac, vc * denom)));
}

} // namespace

int LandSphereSweep(LandSweep* sweep) {
    // Written as a negated comparison so that a NaN radius is refused along with zero and negative
    // ones.
    if (!sweep || !(sweep->radius > 0.0f)) return 0;
    LandSphereQuery q{};
    q.radius = sweep->radius;
    q.centre = sweep->previous;
    q.movement = SweepSub(sweep->wanted, sweep->previous);
    q.up = {0.0f, 1.0f, 0.0f};
    LandPolygonsGather(&q);
    LandPolygon* const* list = LandGatheredPolygons();
    const int count = LandGatheredCount();
    // Contacts are resolved at the wanted end of the move; the previous position serves the gather
    // query and the front-side test.
    KwVector centre = sweep->wanted;
    KwVector normal = {0.0f, 1.0f, 0.0f};
    int touched = 0;
    // Lower than the y of any unit vector, so the first contact that is not a wall replaces it,
    // and -2 at the end means there was none.
    float best = -2.0f;
    KwVector wall = {0.0f, 0.0f, 0.0f};
    bool walled = false;
    // A few passes settle a sphere pressed into a corner by two faces.
    for (int pass = 0; pass < 3; ++pass) {
        bool moved = false;
        for (int i = 0; i < count; ++i) {
            const LandPolygon* p = list[i];
            if (!p || (sweep->mask && (p->attributes & sweep->mask))) continue;
            KwVector face = SweepCross(SweepSub(p->b, p->a), SweepSub(p->c, p->a));
            const float faceLength = std::sqrt(SweepDot(face, face));
            // A triangle without area has no normal, and dividing by its length would spoil the
            // centre.
            if (!(faceLength > 0.0f)) continue;
            face = SweepScale(face, 1.0f / faceLength);
            const KwVector near = NearestOnTriangle(centre, p->a, p->b, p->c);
            KwVector away = SweepSub(centre, near);
            const float distance = std::sqrt(SweepDot(away, away));
            if (distance >= sweep->radius) continue;
            // Single-sided faces only push out of their front.
            const bool twoSided = (p->attributes & LandDoubleSided) != 0;
            if (distance > 1e-4f) {
                away = SweepScale(away, 1.0f / distance);
            } else {
                // With the centre practically on the triangle there is no usable direction from
                // the nearest point, so the face normal stands in.
                away = face;
            }
            if (!twoSided && SweepDot(away, face) < 0.0f) {
                // Behind the face: only a sphere that came from its front is pushed back.
                if (SweepDot(SweepSub(sweep->previous, near), face) <= 0.0f) continue;
                // For a floor at y = 0 facing up, radius 2, previous y = 1 and centre y = -0.5,
                // the push goes up and the centre ends at y = 2, not at -2.
                away = face;
            }
            // The centre moves at once, so the following triangles, and the next pass, test the
            // corrected position.
            centre = SweepAdd(near, SweepScale(away, sweep->radius));
            touched = 1;
            moved = true;
            // The most upward contact is the one the vehicle stands on; a wall it
            // touched is what it reports, since that is what turns it back.
            if (std::fabs(away.y) < 0.2f) {
                // A push within about 11.5 degrees of horizontal counts as a wall; the last one
                // found is kept.
                wall = away;
                walled = true;
            } else if (away.y > best) {
                best = away.y;
                normal = away;
            }
        }
        if (!moved) break;
    }
    if (!touched) return 0;
    sweep->wanted = centre;
    sweep->normal = walled ? wall : normal;
    // A sweep that met nothing but walls keeps the earlier ground normal, so LandSlopeAngles does
    // not tilt the vehicle to a wall.
    if (best > -2.0f) LandSweepNormal = normal;
    return 1;
}

// Gives the slope of the latest ground contact from any LandSphereSweep call, or of level ground
// before the first one. Either pointer may be null.
void LandSlopeAngles(Angle* pitch, Angle* roll) {
    Angle x = 0, z = 0;
    LandSurfaceAngles(LandSweepNormal, &x, &z);
    if (pitch) *pitch = x;
    if (roll) *roll = z;
}

int MoveSegmentHit(const MoveSegment& segment, const KwVector& point, const LandHitTriangle& t) {
    const float length2 = SweepDot(segment.vector, segment.vector);
    if (!(length2 > 0.0f)) return 0;
    // Position of the point's projection along the segment, 0 at the start and 1 at the end:
    // vector (4,0,0) and a point 3 units along give 12 / 16 = 0.75. Sideways distance from the
    // segment has no effect.
    const float along = SweepDot(SweepSub(point, segment.start), segment.vector) / length2;
    if (along < 0.0f || along > 1.0f) return 0;
    const KwVector n = SweepCross(SweepSub(t.b, t.a), SweepSub(t.c, t.a));
    const KwVector e0 = SweepCross(SweepSub(t.b, t.a), SweepSub(point, t.a));
    const KwVector e1 = SweepCross(SweepSub(t.c, t.b), SweepSub(point, t.b));
    const KwVector e2 = SweepCross(SweepSub(t.a, t.c), SweepSub(point, t.c));
    // Each edge must have the point on its inner side. Reversing the winding flips n and the edge
    // products together, so either order works, and a point on an edge counts as a hit.
    return SweepDot(e0, n) >= 0.0f && SweepDot(e1, n) >= 0.0f && SweepDot(e2, n) >= 0.0f;
}
