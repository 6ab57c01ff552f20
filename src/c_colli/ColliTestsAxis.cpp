// Oriented cylinders (flat ends) and capsules (round ends) against spheres and bodies,
// through the distance from the centre to the shape's axis line.
#include "src/c_colli/ColliInternal.h"

#include <cmath>

using colli::Side;

namespace {

// Handles each pair in a fixed order: build a frame, reject by distance to the axis, record the
// hit, exchange damage, then ask who may move. The frame holds both centres, the axis direction,
// its two ends and the nearest axis point, so the tests and push helpers work from one
// calculation. Damage comes before movement because ColliMayMove looks at the struck mark.
// Contacts along the side can push both owners; contacts at an end move only the first.
struct ColliAxisFrame {
    KwVector c1, c2, u, e1, e2, q;
    float dist;
    bool between;
};

// Side b must be the shape with the axis. Callers choose halfLength, so a test can lengthen the
// axis to account for the other shape's height.
ColliAxisFrame ColliAxisFrameOf(const Side& a, const Side& b, float halfLength) {
    ColliAxisFrame f;
    f.c1 = colli::WorldPos(a);
    ColliShapeAxis(b.w, b.s, &f.u);
    f.c2 = colli::WorldPos(b);
    f.e1 = VecAdd(f.c2, VecScale(f.u, halfLength));
    f.e2 = VecSub(f.c2, VecScale(f.u, halfLength));
    f.dist = colmath::PointLineDistance(f.e2, f.u, f.c1, &f.q);
    // The vectors from q to the two ends oppose each other only when q lies between them. With
    // ends at 5 and -5, q at 2 gives -7 * 3 = -21, q at 6 gives -11 * -1 = 11. Exactly on an end
    // gives 0 and counts as beyond it.
    f.between = VecDot(VecSub(f.e2, f.q), VecSub(f.e1, f.q)) < 0.0f;
    return f;
}

// Side contact shared by the sphere tests: both owners pushed radially.
void ColliAxisSidePush(const Side& a, const Side& b, const ColliAxisFrame& f, float r) {
    ColliRecordHit(a.t, a.s, b.t, b.s);
    ColliExchangeDamage(a.t, a.s, b.t, b.s);
    b.r->flags |= ColliRecSideContact;
    const KwVector dir = colmath::NormalOrNudge(VecSub(f.c1, f.q));
    // Leaves 0.1 of overlap, so the pair still touches afterwards: r 10 and distance 7 give 2.9.
    const float k = (r - f.dist) - 0.1f;
    // Each owner that may move takes the full k; it is not shared between them.
    if (ColliMayMove(a.r, b.r, a.s, b.s)) colli::AddPos(a.w, VecScale(dir, k));
    if (ColliMayMove(b.r, a.r, b.s, a.s)) colli::AddPos(b.w, VecScale(dir, -k));
}

// An end contact: only the sphere moves, along dir by k; the cylinder's record gets `flag`.
void ColliAxisEndPush(const Side& a, const Side& b, const KwVector& dirRaw, float k, std::uint16_t flag) {
    ColliRecordHit(a.t, a.s, b.t, b.s);
    ColliExchangeDamage(a.t, a.s, b.t, b.s);
    // The end flag on b depends on consent to the move; the hit and damage above stand either way.
    if (ColliMayMove(a.r, b.r, a.s, b.s)) {
        b.r->flags |= flag;
        colli::AddPos(a.w, VecScale(colmath::NormalOrNudge(dirRaw), k));
    }
}

} // namespace

void ColliTestSphereOrientedCylinder(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    const Side a = colli::SideOf(t1, s1);
    const Side b = colli::SideOf(t2, s2);
    const ColliAxisFrame f = ColliAxisFrameOf(a, b, s2->b);
    const float r = s2->a + s1->a;
    if (f.dist >= r) return;
    if (f.between) {
        ColliAxisSidePush(a, b, f, r);
        return;
    }
    const KwVector toE1 = VecSub(f.e1, f.q);
    const KwVector toE2 = VecSub(f.e2, f.q);
    // Past a flat end only the distance along the axis counts, against the sphere's radius alone.
    // With radius 5 and q 3 beyond e1, the sphere moves 5 - 3 - 0.1 = 1.9 outward along the axis.
    if (VecLengthSq(toE1) < s1->a * s1->a) {
        ColliAxisEndPush(a, b, VecSub(f.q, f.e1), (s1->a - VecLength(toE1)) - 0.1f, ColliRecStoodOn);
    } else if (VecLengthSq(toE2) < s1->a * s1->a) {
        ColliAxisEndPush(a, b, VecSub(f.q, f.e2), (s1->a - VecLength(toE2)) - 0.1f, ColliRecStandsOn);
    }
}

void ColliTestSphereCapsule(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    const Side a = colli::SideOf(t1, s1);
    const Side b = colli::SideOf(t2, s2);
    const ColliAxisFrame f = ColliAxisFrameOf(a, b, s2->b);
    const float r = s2->a + s1->a;
    if (f.dist >= r) return;
    if (f.between) {
        ColliAxisSidePush(a, b, f, r);
        return;
    }
    // A round end acts as a sphere around e1 or e2, so the distance is taken from the sphere's
    // centre itself and compared with both radii together. With r = 8 and distance 6 the push is
    // 1.9, straight away from that end.
    const KwVector fromE1 = VecSub(f.c1, f.e1);
    const KwVector fromE2 = VecSub(f.c1, f.e2);
    if (VecLengthSq(fromE1) < r * r) {
        ColliAxisEndPush(a, b, fromE1, (r - VecLength(fromE1)) - 0.1f, ColliRecStoodOn);
    } else if (VecLengthSq(fromE2) < r * r) {
        ColliAxisEndPush(a, b, fromE2, (r - VecLength(fromE2)) - 0.1f, ColliRecStandsOn);
    }
}

void ColliTestBodyOrientedCylinder(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    const Side a = colli::SideOf(t1, s1);
    const Side b = colli::SideOf(t2, s2);
    // Lengthening the axis by the body's half height lets the body be treated as a point at its
    // centre.
    const float halfLength = s2->b + s1->b;
    const ColliAxisFrame f = ColliAxisFrameOf(a, b, halfLength);
    const float r = s2->a + s1->a;
    if (f.dist >= r || !f.between) return;
    ColliRecordHit(t1, s1, t2, s2);
    ColliExchangeDamage(t1, s1, t2, s2);
    b.r->flags |= ColliRecSideContact;
    const float along = VecLengthSq(VecSub(f.c2, f.q));
    // More than 3 from both lengthened ends it is a side contact. With halfLength 20, that means
    // the nearest point is less than 17 from the middle.
    if (along < (halfLength - 3.0f) * (halfLength - 3.0f)) {
        KwVector dir = VecSub(f.c1, f.q);
        // A direction with z from 0 to 0.1 gets a whole unit of z toward e1 before it is
        // normalised.
        if (dir.z >= 0.0f && dir.z <= 0.1f) dir.z += (f.e1.z - f.q.z) < 0.0f ? -1.0f : 1.0f;
        dir = colmath::NormalOrNudge(dir);
        const float k = (r - f.dist) - 0.1f;
        if (ColliMayMove(a.r, b.r, s1, s2)) colli::AddPos(a.w, VecScale(dir, k));
        if (ColliMayMove(b.r, a.r, s2, s1)) colli::AddPos(b.w, VecScale(dir, -k));
        return;
    }
    // Within 3 of a lengthened end: the body may stand on an end that faces up.
    if (f.dist >= s1->c + s2->a) return;
    const KwVector v = colmath::NormalOrNudge(VecSub(f.q, f.c2));
    // Standing needs an end that points within about 49 degrees of straight up.
    if (v.y > 0.65f) {
        colli::StandingFlags(a, b, true);
        a.r->flags |= ColliRecStandsOn;
        b.r->flags |= ColliRecStoodOn;
        // Relies on the hit recorded above still being the newest one in both records.
        ColliMarkStanding(t2, s2, t1, s1);
    }
    if (ColliMayMove(a.r, b.r, s1, s2)) {
        // Carries the body to the lengthened end exactly, with no overlap left: halfLength 20 and
        // a nearest point at 18 give a push of 2.
        colli::AddPos(a.w, VecScale(v, halfLength - std::sqrt(along)));
        a.w->flags &= static_cast<std::uint16_t>(~0x0008);
    }
}
