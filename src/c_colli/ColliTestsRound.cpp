// Shape pairs with circular cross-sections: spheres, upright cylinders, bodies.
#include "src/c_colli/ColliInternal.h"
#include "src/player/Player.h"

#include <algorithm>
#include <cmath>

using colli::Side;

namespace {

// Finds and resolves contacts between spheres, upright cylinders and bodies. Pairs with a cylinder
// are sorted by height into one shape on top of the other or a side contact, and the first case
// that fits ends the test; the other pairs compare centre distances and part sideways. A hit is
// recorded and damage exchanged before anything moves, and ColliMayMove decides only about the
// movement, so shapes that may not move still report their contact.
float ColliRoundFlatDistSq(const KwVector& c1, const KwVector& c2) {
    const float dx = c1.x - c2.x;
    const float dz = c1.z - c2.z;
    return dx * dx + dz * dz;
}

// Sphere or cylinder (S1, half height h1) against an upright cylinder (S2).
// band: the fraction of the lower shape's height that counts as its top;
// lift / drop: the small gaps a standing contact leaves.
void ColliRoundAgainstCylinder(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2, float h1, float band,
                          float liftGap, float dropGap) {
    const Side a = colli::SideOf(t1, s1);
    const Side b = colli::SideOf(t2, s2);
    const KwVector c1 = colli::WorldPos(a);
    const KwVector c2 = colli::WorldPos(b);
    const float r = s2->a + s1->a;
    const float h2 = ColliRoundFlatDistSq(c1, c2);
    if (h2 >= r * r) return;
    const float top1 = c1.y + h1, bot1 = c1.y - h1;
    const float top2 = c2.y + s2->b, bot2 = c2.y - s2->b;

    // Shape 1 stands on shape 2 when its bottom lies in the top band of shape 2. With a band of
    // 0.3 and a cylinder from 0 to 10, the limit is 0.3 * 0 + 0.7 * 10 = 7, so bottoms between 7
    // and 10 count.
    if (top2 > bot1 && band * bot2 + (1.0f - band) * top2 < bot1) {
        ColliRecordHit(t1, s1, t2, s2);
        a.r->flags |= ColliRecStandsOn;
        b.r->flags |= ColliRecStoodOn;
        ColliExchangeDamage(t1, s1, t2, s2);
        if (ColliMayMove(a.r, b.r, s1, s2)) {
            colli::StandingFlags(a, b, true);
            // A lift gap above zero leaves the shapes overlapping by that much, so the strict top2
            // > bot1 can hold again on the next pass.
            a.w->position.y += (top2 - liftGap) - bot1;
        }
        ColliMarkStanding(t2, s2, t1, s1);
        return;
    }
    if (top1 > bot2 && (1.0f - band) * top1 + band * bot1 < bot2) {
        ColliRecordHit(t1, s1, t2, s2);
        a.r->flags |= ColliRecStoodOn;
        b.r->flags |= ColliRecStandsOn;
        ColliExchangeDamage(t1, s1, t2, s2);
        // Here shape 2 is the one on top, so it is the one moved, and the question to ColliMayMove
        // is asked from its side.
        if (ColliMayMove(b.r, a.r, s2, s1)) {
            colli::StandingFlags(a, b, false);
            b.w->position.y += (top1 + dropGap) - bot2;
        }
        return;
    }
    if (bot1 < top2 && top1 > bot2) {
        ColliRecordHit(t1, s1, t2, s2);
        ColliExchangeDamage(t1, s1, t2, s2);
        // Each side takes 0.45 of the overlap, so a little remains even when both move: radii
        // summing to 10 at distance 8 overlap by 2, each moves 0.9 and 0.2 is left.
        const float k = 0.45f * (r - std::sqrt(h2));
        const KwVector dir = colmath::FlatDirection(c1, c2);
        a.r->flags |= ColliRecSideContact;
        b.r->flags |= ColliRecSideContact;
        // The direction is stored even when neither shape may move; y keeps its old value.
        a.r->pushVector.x = dir.x;
        a.r->pushVector.z = dir.z;
        if (ColliMayMove(a.r, b.r, s1, s2)) colli::AddPos(a.w, VecScale(dir, k));
        if (ColliMayMove(b.r, a.r, s2, s1)) colli::AddPos(b.w, VecScale(dir, -k));
    }
}

} // namespace

void ColliTestSphereSphere(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    const Side a = colli::SideOf(t1, s1);
    const Side b = colli::SideOf(t2, s2);
    const KwVector c1 = colli::WorldPos(a);
    const KwVector c2 = colli::WorldPos(b);
    const float r = s1->a + s2->a;
    const float d2 = VecLengthSq(VecSub(c1, c2));
    if (d2 >= r * r) return;
    ColliRecordHit(t1, s1, t2, s2);
    ColliExchangeDamage(t1, s1, t2, s2);
    // The overlap is measured in three dimensions but the push is horizontal. At 0.49 each, an
    // overlap of 4 moves each sphere 1.96.
    const float k = 0.49f * (r - std::sqrt(d2));
    const KwVector dir = colmath::FlatDirection(c1, c2);
    const KwVector push = VecScale(dir, k);
    a.r->pushVector.x = dir.x;
    a.r->pushVector.z = dir.z;
    if (ColliMayMove(a.r, b.r, s1, s2)) colli::PlayerPushRoute(a, push);
    if (ColliMayMove(b.r, a.r, s2, s1)) colli::PlayerPushRoute(b, VecScale(push, -1.0f));
}

void ColliTestSphereCylinder(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    // A sphere has no separate half height, so its radius serves as one.
    ColliRoundAgainstCylinder(t1, s1, t2, s2, s1->a, 0.2f, 0.0f, 0.0f);
}

void ColliTestCylinderCylinder(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    ColliRoundAgainstCylinder(t1, s1, t2, s2, s1->b, 0.3f, 0.001f, 0.001f);
}

void ColliTestBodyCylinder(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    const Side a = colli::SideOf(t1, s1);
    const Side b = colli::SideOf(t2, s2);
    KwVector c1;
    const KwVector pos1 = colli::Pos(a.w);
    ColliBodyCentre(&pos1, s1, &c1);
    const KwVector c2 = colli::WorldPos(b);
    const float top1 = c1.y + s1->b, bot1 = c1.y - s1->b;
    const float top2 = c2.y + s2->b, bot2 = c2.y - s2->b;
    // The height 40% up the body: for a body from 0 to 10 it is 4. Cylinder tops below it can be
    // stepped onto; higher ones block from the side.
    const float low1 = 0.6f * bot1 + 0.4f * top1;
    const float h2 = ColliRoundFlatDistSq(c1, c2);
    const float foot = s1->c + s2->a;

    // Standing is tried first and with the narrower foot radius, so a body whose outer radius
    // alone overlaps the cylinder is not lifted onto it.
    if (top2 > bot1 && top2 < low1 && h2 < foot * foot) {
        ColliRecordHit(t1, s1, t2, s2);
        a.r->flags |= ColliRecStandsOn;
        b.r->flags |= ColliRecStoodOn;
        ColliExchangeDamage(t1, s1, t2, s2);
        if (ColliMayMove(a.r, b.r, s1, s2)) {
            colli::StandingFlags(a, b, true);
            a.w->rotation[0] = 0;
            a.w->rotation[2] = 0;
            a.w->position.y += (top2 - 0.01f) - bot1;
        }
        ColliMarkStanding(t2, s2, t1, s1);
        return;
    }
    const float r = s2->a + s1->a;
    if (h2 >= r * r) return;
    // Only a head less than 2 inside the cylinder's underside is pushed down. It stays 0.01
    // inside, which keeps the contact.
    if (bot2 < top1 && bot2 + 2.0f > top1) {
        ColliRecordHit(t1, s1, t2, s2);
        a.r->flags |= ColliRecStoodOn;
        b.r->flags |= ColliRecStandsOn;
        ColliExchangeDamage(t1, s1, t2, s2);
        if (ColliMayMove(a.r, b.r, s1, s2)) {
            colli::StandingFlags(a, b, false);
            a.w->position.y += (bot2 + 0.01f) - top1;
        }
        return;
    }
    // A top at or below low1 is no side obstacle, so a body coming near a low step is not pushed
    // away before its foot radius reaches it.
    if (bot1 >= top2 || bot2 >= top1 || top2 <= low1) return;
    ColliRecordHit(t1, s1, t2, s2);
    ColliExchangeDamage(t1, s1, t2, s2);
    a.r->flags |= ColliRecSideContact;
    b.r->flags |= ColliRecSideContact;
    const float gap = std::sqrt(h2) - s1->a - s2->a;
    if (gap >= 0.0f) return;
    // Aims for a remaining overlap of 0.1 and goes half the way: an overlap of 1.1 gives k = 1 and
    // a move of 0.5. Only the body is moved.
    const float k = -gap - 0.1f;
    const KwVector dir = colmath::FlatDirection(c1, c2);
    a.r->pushVector.x = dir.x;
    a.r->pushVector.z = dir.z;
    if (ColliMayMove(a.r, b.r, s1, s2)) {
        a.w->position.x += 0.5f * k * dir.x;
        a.w->position.z += 0.5f * k * dir.z;
    }
}

void ColliTestBodyBody(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    const Side a = colli::SideOf(t1, s1);
    const Side b = colli::SideOf(t2, s2);
    const KwVector c1 = colli::WorldPos(a);
    const KwVector c2 = colli::WorldPos(b);
    const float r = s1->a + s2->a;
    const float d2 = VecLengthSq(VecSub(c1, c2));
    if (d2 >= r * r) return;
    ColliRecordHit(t1, s1, t2, s2);
    ColliExchangeDamage(t1, s1, t2, s2);
    const float overlap = r - std::sqrt(d2);
    const int p1 = PlayerIndexOfTask(t1);
    const int p2 = PlayerIndexOfTask(t2);
    float share = 0.5f;
    if (p1 >= 0 && p2 >= 0) {
        const float v1 = PlayerSpeedLength(p1);
        const float v2 = PlayerSpeedLength(p2);
        // Between two players the faster one gives way more. Speeds 3 and 1 give a share of 0.75,
        // so an overlap of 2 pushes the first by 1.5 and the second by 0.5. Two standing players
        // split it evenly.
        if (v1 + v2 > 0.0f) share = std::min(1.0f, v1 / (v1 + v2));
    }
    const KwVector dir = colmath::FlatDirection(c1, c2);
    a.r->pushVector.x = dir.x;
    a.r->pushVector.z = dir.z;
    if (ColliMayMove(a.r, b.r, s1, s2) && p1 >= 0) {
        // The push is handed to the player instead of changing the position, and it is assigned,
        // not added, so a later body contact replaces it. Bodies without a player index are not
        // moved.
        if (KwVector* push = PlayerCollisionPush(p1)) *push = VecScale(dir, share * overlap);
    }
    if (ColliMayMove(b.r, a.r, s2, s1) && p2 >= 0) {
        if (KwVector* push = PlayerCollisionPush(p2)) *push = VecScale(dir, -(1.0f - share) * overlap);
    }
}
