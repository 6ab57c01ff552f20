// Box pair tests: upright turned boxes (form 3) and world-aligned boxes (form 5).
// Only the first owner is ever moved.
#include "src/c_colli/ColliInternal.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"

using colli::Side;

namespace {

// p snapped onto side s of the rectangle (ex, ez), 0.001 inside; n the side's outward normal.
void ColliBoxSnapToSide(KwVector* p, KwVector* n, int side, float ex, float ez) {
    // Only the coordinate across the side changes. Staying 0.001 inside matters because
    // ColliInsideRect is strict: ex 10 gives 9.999, which still counts as inside.
    switch (side) {
    case 0: p->x = -ex + 0.001f; *n = {-1.0f, 0.0f, 0.0f}; break;
    case 1: p->x = ex - 0.001f; *n = {1.0f, 0.0f, 0.0f}; break;
    case 2: p->z = -ez + 0.001f; *n = {0.0f, 0.0f, -1.0f}; break;
    default: p->z = ez - 0.001f; *n = {0.0f, 0.0f, 1.0f}; break;
    }
}

// Sphere (h1 = radius) or cylinder (h1 = half height) against a form-3 box.
void ColliBoxRoundAgainstBox(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2, float h1, bool keepOffset) {
    const Side a = colli::SideOf(t1, s1);
    const Side b = colli::SideOf(t2, s2);
    const KwVector c1 = colli::WorldPos(a);
    const KwVector base = colli::WorldPos(b);
    const Angle yaw = colli::ShapeYaw(b, false);
    // The owner's position seen from its shape centre. The push places the centre, and this offset
    // brings the owner back to its own point.
    const KwVector off = VecSub(colli::Pos(a.w), c1);
    KwVector local;
    ColliTurnY(-yaw, &c1, &base, &local);
    // The rectangle is widened by the round shape's radius so its centre can be tested as a point.
    // Corners stay square rather than rounded.
    const float ex = s2->a + s1->a;
    const float ez = s1->a + s2->c;
    const float top1 = c1.y + h1, bot1 = c1.y - h1;
    const float top2 = base.y + s2->b, bot2 = base.y - s2->b;

    // Standing on top: the box top must lie within the lowest 40% of the first shape. From bottom
    // 0 to top 10, a box top between 0 and 4 qualifies; anything higher is left to the cases
    // below.
    if (top2 > bot1 && 0.6f * bot1 + 0.4f * top1 > top2) {
        if (!ColliInsideRect(&local, ex, ez)) return;
        ColliRecordHit(t1, s1, t2, s2);
        ColliExchangeDamage(t1, s1, t2, s2);
        a.r->flags |= ColliRecStandsOn;
        b.r->flags |= ColliRecStoodOn;
        if (ColliMayMove(a.r, b.r, s1, s2)) {
            colli::StandingFlags(a, b, true);
            // Lifts the bottom to 0.01 below the box top, so the contact is found again while it
            // rests there.
            a.w->position.y += (top2 - 0.01f) - bot1;
        }
        ColliMarkStanding(t2, s2, t1, s1);
        return;
    }
    // Touching from below counts only while the overlap is less than 2; a deeper one is treated as
    // a side contact.
    if (bot2 < top1 && bot2 + 2.0f > top1) {
        if (!ColliInsideRect(&local, ex, ez)) return;
        ColliRecordHit(t1, s1, t2, s2);
        ColliExchangeDamage(t1, s1, t2, s2);
        a.r->flags |= ColliRecStoodOn;
        b.r->flags |= ColliRecStandsOn;
        if (ColliMayMove(a.r, b.r, s1, s2)) {
            colli::StandingFlags(a, b, false);
            // Lowers the shape until 0.01 of overlap is left: bottom face 20 and shape top 21 give
            // -0.99.
            a.w->position.y += (bot2 + 0.01f) - top1;
        }
        return;
    }
    if (!(bot2 < top1 && top2 > bot1)) return;
    if (!ColliInsideRect(&local, ex, ez)) return;
    ColliRecordHit(t1, s1, t2, s2);
    ColliExchangeDamage(t1, s1, t2, s2);
    a.r->flags |= ColliRecSideContact;
    b.r->flags |= ColliRecSideContact;
    const int side = ColliNearestRectSide(&local, ex, ez);
    KwVector p = local;
    KwVector n;
    ColliBoxSnapToSide(&p, &n, side, ex, ez);
    if (ColliMayMove(a.r, b.r, s1, s2)) {
        // Turning by yaw undoes the -yaw used to enter the box's frame. Height is left alone, so a
        // side contact moves the owner horizontally only.
        const KwVector w = colmath::RotateY(yaw, p);
        a.r->pushVector = colmath::RotateY(yaw, n);
        a.w->position.x = base.x + w.x + (keepOffset ? off.x : 0.0f);
        a.w->position.z = base.z + w.z + (keepOffset ? off.z : 0.0f);
    }
}

// The side contact of a body against a box, in the box's frame (prev and cur are
// the body's previous and current centres there). Records each contact; true when
// any, with the snapped point p and the outward normal n of the side that counts.
bool ColliBoxBodySide(const Side& a, const Side& b, const KwVector& prev, const KwVector& cur, float ex, float ez,
                 bool keep, KwVector* p, KwVector* n) {
    // Records the hit before damage and movement, and only once a contact is certain, so a path
    // that misses leaves both records untouched.
    auto contact = [&] {
        ColliRecordHit(a.t, a.s, b.t, b.s);
        ColliExchangeDamage(a.t, a.s, b.t, b.s);
        a.r->flags |= ColliRecSideContact;
        b.r->flags |= ColliRecSideContact;
    };
    // The body already overlapped before this step, so no side was crossed. It counts only if it
    // is still inside.
    if (ColliInsideRect(&prev, ex, ez)) {
        if (!ColliInsideRect(&cur, ex, ez)) return false;
        contact();
        // The side is chosen from the previous centre, so motion within this step cannot switch
        // the body to another side.
        const int side = ColliNearestRectSide(&prev, ex, ez);
        *p = keep ? prev : cur;
        ColliBoxSnapToSide(p, n, side, ex, ez);
        return true;
    }
    // From outside: where the path crossed a side plane within the side's edges.
    // A path with no motion across a plane (m = 0 on that axis) crosses nothing.
    const KwVector m = VecSub(cur, prev);
    bool found = false;
    float t = 0.0f;
    int sideX = -1;
    // Tests the side facing the motion. The current centre may already be beyond the far side, so
    // a fast body does not slip through. With ex 10, x going from -14 to -6 gives t = 4 / 8 = 0.5.
    if (m.x > 0.0f && prev.x <= -ex && cur.x >= -ex) {
        t = (-ex - prev.x) / m.x;
        sideX = 0;
    } else if (m.x < 0.0f && prev.x >= ex && cur.x <= ex) {
        t = (ex - prev.x) / m.x;
        sideX = 1;
    }
    if (sideX >= 0) {
        // The crossing counts only within the side's edges; with t 0.5, z starting at 0 and moving
        // 4 crosses at 2.
        const float zc = prev.z + m.z * t;
        if (-ez <= zc && zc <= ez) {
            contact();
            *p = {sideX == 0 ? -ex + 0.001f : ex - 0.001f, keep ? prev.y + m.y * t : cur.y, zc};
            *n = {sideX == 0 ? -1.0f : 1.0f, 0.0f, 0.0f};
            found = true;
        }
    }
    int sideZ = -1;
    if (m.z > 0.0f && prev.z <= -ez && cur.z >= -ez) {
        t = (-ez - prev.z) / m.z;
        sideZ = 2;
    } else if (m.z < 0.0f && prev.z >= ez && cur.z <= ez) {
        t = (ez - prev.z) / m.z;
        sideZ = 3;
    }
    // Both axes can succeed only when the path meets a corner. The contact is then recorded twice
    // and the z side's point and normal replace those of the x side.
    if (sideZ >= 0) {
        const float xc = prev.x + m.x * t;
        if (-ex <= xc && xc <= ex) {
            contact();
            *p = {xc, keep ? prev.y + m.y * t : cur.y, sideZ == 2 ? -ez + 0.001f : ez - 0.001f};
            *n = {0.0f, 0.0f, sideZ == 2 ? -1.0f : 1.0f};
            found = true;
        }
    }
    return found;
}

// World difference -> the aligned-box frame of the up axis, and back.
KwVector ColliAlignedToFrame(int code, const KwVector& d) {
    // Puts the up direction on y, so the box logic can treat y as height for every axis code. With
    // code 0, where -x is up, (-5, 1, 2) becomes (2, 5, 1).
    switch (code) {
    case 0: return {d.z, -d.x, d.y};
    case 1: return {d.z, d.x, d.y};
    case 2: return {d.x, -d.y, d.z};
    case 4: return {d.y, -d.z, d.x};
    case 5: return {d.y, d.z, d.x};
    default: return d;
    }
}

// Exact inverse of ColliAlignedToFrame, so the cases of both must change together: code 0 turns
// (2, 5, 1) back into (-5, 1, 2).
KwVector ColliAlignedFromFrame(int code, const KwVector& f) {
    switch (code) {
    case 0: return {-f.y, f.z, f.x};
    case 1: return {f.y, f.z, f.x};
    case 2: return {f.x, -f.y, f.z};
    case 4: return {f.z, f.x, -f.y};
    case 5: return {f.z, f.x, f.y};
    default: return f;
    }
}

// Same axis exchange as ColliAlignedToFrame but without signs, since half sizes are lengths.
KwVector ColliAlignedHalfSizes(int code, const CollisionShape& s) {
    switch (code) {
    case 0:
    case 1: return {s.c, s.a, s.b};
    case 4:
    case 5: return {s.b, s.c, s.a};
    default: return {s.a, s.b, s.c};
    }
}

} // namespace

// A sphere's half height is its radius. The owner keeps its offset from the shape centre when
// pushed sideways.
void ColliTestSphereBox(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    ColliBoxRoundAgainstBox(t1, s1, t2, s2, s1->a, true);
}

// The half height is b. On a side contact the owner's x and z are set from the snapped point,
// without the centre offset.
void ColliTestCylinderBox(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    ColliBoxRoundAgainstBox(t1, s1, t2, s2, s1->b, false);
}

// Unlike the round shapes, a body is also judged by its path from the previous position, which
// catches steps that pass through the top or a side.
void ColliTestBodyBox(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    const Side a = colli::SideOf(t1, s1);
    const Side b = colli::SideOf(t2, s2);
    const KwVector base = colli::WorldPos(b);
    const Angle yaw = colli::ShapeYaw(b, false);
    const KwVector pos1 = colli::Pos(a.w);
    KwVector c1;
    ColliBodyCentre(&pos1, s1, &c1);
    KwVector prevPos;
    ColliPrevPosition(t1, &prevPos);
    // The stored position is the foot; adding b makes it a centre comparable with c1.
    prevPos.y += s1->b;
    KwVector cur, prev;
    ColliTurnY(-yaw, &c1, &base, &cur);
    ColliTurnY(-yaw, &prevPos, &base, &prev);
    const float top1 = c1.y + s1->b, bot1 = c1.y - s1->b;
    const float top2 = base.y + s2->b, bot2 = base.y - s2->b;

    // Besides the 40% rule, a body that was above the top and is descending lands however deep it
    // has sunk, as long as its bottom is still below the top. With half heights 5 and 8, a
    // previous centre above 12.9 counts as having been above.
    if (top2 > bot1 &&
        (0.6f * bot1 + 0.4f * top1 > top2 || (prev.y > s2->b + s1->b - 0.1f && cur.y < prev.y))) {
        // Footing uses the body's c as radius, while the side test below uses a.
        if (!ColliInsideRect(&cur, s1->c + s2->a, s2->c + s1->c)) return;
        ColliRecordHit(t1, s1, t2, s2);
        ColliExchangeDamage(t1, s1, t2, s2);
        a.r->flags |= ColliRecStandsOn;
        b.r->flags |= ColliRecStoodOn;
        if (ColliMayMove(a.r, b.r, s1, s2)) {
            colli::StandingFlags(a, b, true);
            a.w->position.y += (top2 - 0.01f) - bot1;
            const KwVector now = colli::Pos(a.w);
            // Stored after the lift, so the history holds the corrected height rather than the
            // sunken one.
            ColliSetPrevPosition(t1, &now);
            // A body standing on the box is set upright; its yaw is kept.
            a.w->rotation[0] = 0;
            a.w->rotation[2] = 0;
        }
        ColliMarkStanding(t2, s2, t1, s1);
        return;
    }
    if (bot2 < top1 && bot2 + 2.0f > top1) {
        // The rectangle is 1% smaller than the one for sides. A body snapped to 9.999 of 10 lies
        // outside 9.9, so pressing against a side does not count as a knock from below.
        if (!ColliInsideRect(&cur, 0.99f * (s2->a + s1->a), 0.99f * (s1->a + s2->c))) return;
        ColliRecordHit(t1, s1, t2, s2);
        ColliExchangeDamage(t1, s1, t2, s2);
        a.r->flags |= ColliRecStoodOn;
        b.r->flags |= ColliRecStandsOn;
        if (ColliMayMove(a.r, b.r, s1, s2)) {
            colli::StandingFlags(a, b, false);
            const int player = PlayerIndexOfTask(t1);
            if (player >= 0) {
                // Only the height of the player's stored push is replaced, and the position is not
                // changed here. An owner that is no player gets the flags but no push.
                if (KwVector* push = PlayerCollisionPush(player)) push->y = (bot2 + 0.01f) - top1;
            }
        }
        // Here the body is the lower one, so the arguments are swapped compared with the standing
        // case.
        ColliMarkStanding(t1, s1, t2, s2);
        return;
    }
    if (bot2 >= top1 || top2 <= bot1) return;
    KwVector p, n;
    const bool keep = (s2->flags & ColliShapeKeepPath) != 0;
    // Without a contact p and n stay unset, so this return must come before their use.
    if (!ColliBoxBodySide(a, b, prev, cur, s2->a + s1->a, s1->a + s2->c, keep, &p, &n)) return;
    if (ColliMayMove(a.r, b.r, s1, s2)) {
        const KwVector w = colmath::RotateY(yaw, p);
        a.r->pushVector = colmath::RotateY(yaw, n);
        // p is a centre relative to the box, so the base is added and b taken off to get back to
        // the foot.
        a.w->position = {base.x + w.x, base.y + w.y - s1->b, base.z + w.z};
        const KwVector now = colli::Pos(a.w);
        ColliSetPrevPosition(t1, &now);
    }
}

// Works in a frame where y points along the current up axis, then turns the resulting move back to
// world axes. The three outcomes only compute a move; it is applied once at the end if allowed.
void ColliTestBodyAlignedBox(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    const Side a = colli::SideOf(t1, s1);
    const Side b = colli::SideOf(t2, s2);
    // Only the owner's position is added; its rotation plays no part for an aligned box.
    const KwVector base = (s2->flags & ColliShapeAbsolute) ? s2->centre : VecAdd(colli::Pos(b.w), s2->centre);
    // A code outside 0 to 5 is taken as 3, which means +y and leaves the axes as they are.
    const int code = (CollisionUpAxis >= 0 && CollisionUpAxis <= 5) ? CollisionUpAxis : 3;
    const KwVector pos1 = colli::Pos(a.w);
    KwVector c1, cp, prevPos;
    ColliBodyCentre(&pos1, s1, &c1);
    ColliPrevPosition(t1, &prevPos);
    ColliBodyCentre(&prevPos, s1, &cp);
    const KwVector cur = ColliAlignedToFrame(code, VecSub(c1, base));
    const KwVector prev = ColliAlignedToFrame(code, VecSub(cp, base));
    const KwVector half = ColliAlignedHalfSizes(code, *s2);
    const float b1 = s1->b;

    bool contact = false;
    KwVector move{};
    KwVector normal{};
    bool side = false;
    // Same landing rule as in ColliTestBodyBox, measured along the up axis: either the 40% rule or
    // a descent from above the top.
    if (half.y > cur.y - b1 &&
        (0.6f * (cur.y - b1) + 0.4f * (cur.y + b1) > half.y || (prev.y - b1 > half.y - 0.1f && prev.y > cur.y))) {
        if (!ColliInsideRect(&cur, s1->c + half.x, half.z + s1->c)) return;
        ColliRecordHit(t1, s1, t2, s2);
        ColliExchangeDamage(t1, s1, t2, s2);
        a.r->flags |= ColliRecStandsOn;
        b.r->flags |= ColliRecStoodOn;
        // The permission is asked again before the move is applied. The repeat gives the same
        // answer, since the first call changes only record flags it does not read.
        if (ColliMayMove(a.r, b.r, s1, s2)) colli::StandingFlags(a, b, true);
        // Leaves 0.001 of overlap: half.y 5, b1 8 and a centre at 12 give 0.999, so the centre
        // ends at 12.999.
        move = {0.0f, half.y + b1 - 0.001f - cur.y, 0.0f};
        ColliMarkStanding(t2, s2, t1, s1);
        contact = true;
    } else if (-half.y < cur.y + b1 && cur.y + b1 < -half.y + 2.0f) {
        if (!ColliInsideRect(&cur, half.x + s1->a, s1->a + half.z)) return;
        ColliRecordHit(t1, s1, t2, s2);
        ColliExchangeDamage(t1, s1, t2, s2);
        a.r->flags |= ColliRecStoodOn;
        b.r->flags |= ColliRecStandsOn;
        if (ColliMayMove(a.r, b.r, s1, s2)) colli::StandingFlags(a, b, false);
        // Puts the body's top exactly on the lower face: half.y 5, b1 8 and a centre at -12 give
        // -1, so the centre ends at -13.
        move = {0.0f, -b1 - half.y - cur.y, 0.0f};
        contact = true;
    } else if (-half.y >= cur.y + b1 || half.y <= cur.y - b1) {
        return;
    } else {
        KwVector p;
        const bool keep = (s2->flags & ColliShapeKeepPath) != 0;
        if (!ColliBoxBodySide(a, b, prev, cur, half.x + s1->a, s1->a + half.z, keep, &p, &normal)) return;
        // Both points are centres in the box's frame, so their difference is a pure move and needs
        // no base added.
        move = VecSub(p, cur);
        contact = side = true;
    }
    if (!contact || !ColliMayMove(a.r, b.r, s1, s2)) return;
    colli::AddPos(a.w, ColliAlignedFromFrame(code, move));
    // Only a side contact sets pushVector; standing or touching from below leaves its earlier
    // value.
    if (side) {
        // The side normal lies in the frame's x'z' plane; it never points along the up axis.
        if (code <= 1)
            a.r->pushVector = {0.0f, normal.z, normal.x};
        else if (code >= 4)
            a.r->pushVector = {normal.z, normal.x, 0.0f};
        else
            a.r->pushVector = {normal.x, 0.0f, normal.z};
    }
    // Read back after the move, so the stored history matches where the body was actually put.
    const KwVector now = colli::Pos(a.w);
    ColliSetPrevPosition(t1, &now);
}
