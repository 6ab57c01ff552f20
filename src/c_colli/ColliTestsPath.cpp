// Tests that follow a moving shape along its path: bodies against slopes and
// one-sided walls (sampled 2.5 apart from the previous position), and the
// swept segment of form 8.
#include "src/c_colli/ColliInternal.h"
#include "src/player/Player.h"

#include <cmath>
#include <utility>

using colli::Side;

namespace {

// Resolves contacts of a moving shape along the path since its previous position rather than only
// where it ends. The slope and wall tests turn each sample of a body's path into the obstacle's
// frame and stop at the first one that touches. They then write the body's position, corrected or
// not, to entry 0 of a player's history. The segment test measures its swept line in one go and
// only reports the hit and damage, moving neither owner.
constexpr float ColliPathSampleStep = 2.5f;

// The body-centre sample points from the previous history position to the
// current one (the centre taken b above along +y). The last is the current centre.
struct ColliPathSamples {
    KwVector start;
    KwVector step;
    KwVector current;
    int count;
    KwVector at(int i) const {
        // Returning the exact centre keeps rounding, or the cap on the count, from leaving the end
        // of the path untested. Index 0 is already one step past the start: a path of length 6 is
        // sampled at 2.5, 5 and 6.
        if (i == count - 1) return current;
        return VecAdd(start, VecScale(step, static_cast<float>(i + 1)));
    }
};

ColliPathSamples ColliPathSamplesOf(const Side& body) {
    const KwVector pos = colli::Pos(body.w);
    // Without a player index the previous position stays equal to the current one, so only the
    // current centre is tested.
    KwVector prev = pos;
    const int player = PlayerIndexOfTask(body.t);
    if (player >= 0) PlayerGetHistory(player, 1, &prev, nullptr);
    const KwVector m = VecSub(pos, prev);
    float len = VecLength(m);
    ColliPathSamples ps;
    if (len > 0.0f) {
        ps.step = VecScale(m, ColliPathSampleStep / len);
    } else {
        len = 0.01f;
        ps.step = {0.0f, 0.0f, 0.0f};
    }
    const float pieces = std::ceil(len / ColliPathSampleStep);
    // A path longer than a stage is still walked in a bounded number of samples.
    ps.count = !(pieces >= 1.0f) ? 1 : (pieces > 4096.0f ? 4096 : static_cast<int>(pieces));
    ps.start = {prev.x, prev.y + body.s->b, prev.z};
    ps.current = {pos.x, pos.y + body.s->b, pos.z};
    return ps;
}

void ColliPathHistoryStep(const Side& body) {
    const int player = PlayerIndexOfTask(body.t);
    if (player >= 0) {
        const KwVector at = colli::Pos(body.w);
        PlayerSetHistoryPosition(player, &at, 0);
    }
}

} // namespace

void ColliTestBodySlope(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    const Side a = colli::SideOf(t1, s1);
    const Side b = colli::SideOf(t2, s2);
    // The tilt, brought within an eighth of a turn of level.
    Angle theta = s2->angZ;
    float ex = s2->a, ey = s2->b;
    // A rectangle turned by a quarter is the same rectangle with its half sizes swapped. A tilt of
    // 0x5000 gives q 0x7000 and becomes 0x1000 with ex and ey exchanged. This keeps the tangent
    // below within about 1 either way.
    const int q = (theta + 0x2000) & 0xFFFF;
    if (q >= 0x4000 && q < 0x8000) {
        theta -= 0x4000;
        std::swap(ex, ey);
    } else if (q >= 0x8000 && q < 0xC000) {
        theta -= 0x8000;
    } else if (q >= 0xC000) {
        theta -= 0xC000;
        std::swap(ex, ey);
    }
    // The ends of the upper face, lengthened by the foot radius so a body can stand with its
    // centre just past the edge. The lower face is their mirror image through the centre, hence
    // the negated points in h2 and the underside test.
    const KwVector k1 = colmath::RotateZ(theta, {-(ex + s1->c), ey, 0.0f});
    const KwVector k2 = colmath::RotateZ(theta, {ex + s1->c, ey, 0.0f});
    const float t = static_cast<float>(std::tan(static_cast<double>(theta) * 2.0 * M_PI / 65536.0));
    const KwVector base = colli::WorldPos(b);
    const Angle yaw = colli::ShapeYaw(b, true);
    const ColliPathSamples ps = ColliPathSamplesOf(a);

    for (int i = 0; i < ps.count; ++i) {
        const KwVector point = ps.at(i);
        KwVector l;
        ColliTurnY(-yaw, &point, &base, &l);
        // The corrections below are taken from the sample that touches, so the body
        // is first put back at that point of its path.
        const auto atSample = [&] { colli::SetPos(a.w, {point.x, point.y - s1->b, point.z}); };
        const float bot = l.y - s1->b;
        const float top = l.y + s1->b;
        if (std::fabs(l.z) >= s2->c + s1->a) continue;
        const float h1 = k1.y + t * (l.x - k1.x);
        const float h2 = t * (l.x + k1.x) - k1.y;

        // Standing uses the foot radius and a band 3 deep: with h1 at 10, feet above 7 and up to
        // 10 count. Deeper overlaps are left to the tests below.
        if (std::fabs(l.z) < s2->c + s1->c && k1.x < l.x && l.x < k2.x && h1 - 3.0f < bot && bot <= h1) {
            ColliRecordHit(t1, s1, t2, s2);
            ColliExchangeDamage(t1, s1, t2, s2);
            b.w->flags |= 0x0010;
            a.r->flags |= ColliRecStandsOn;
            b.r->flags |= ColliRecStoodOn;
            if (ColliMayMove(a.r, b.r, s1, s2)) {
                atSample();
                a.w->flags &= static_cast<std::uint16_t>(~0x0008);
                // The feet end 0.001 under the surface, so a body that stays put still passes bot
                // <= h1 next time.
                a.w->position.y += h1 - bot - 0.001f;
                a.w->rotation[0] = 0;
                a.w->rotation[2] = 0;
                if (a.r->kind == 0) {
                    CollisionHit* hit = ColliFindObjectHit(t1);
                    if (hit && hit->other) a.w->flags |= 0x0020;
                }
            }
            ColliMarkStanding(t2, s2, t1, s1);
            ColliPathHistoryStep(a);
            return;
        }
        if (-k2.x < l.x && l.x < -k1.x && h2 <= top && top <= h2 + 3.0f) {
            ColliRecordHit(t1, s1, t2, s2);
            ColliExchangeDamage(t1, s1, t2, s2);
            b.w->flags |= 0x0020;
            a.r->flags |= ColliRecStoodOn;
            b.r->flags |= ColliRecStandsOn;
            if (ColliMayMove(a.r, b.r, s1, s2)) {
                atSample();
                // Lowers the head to the underside, except for a body on the ground, which would
                // be pressed into the land.
                if (!(a.w->flags & 0x0001)) a.w->position.y += h2 - l.y - s1->b;
                a.w->flags &= static_cast<std::uint16_t>(~0x0008);
                if (a.r->kind == 0) {
                    CollisionHit* hit = ColliFindObjectHit(t1);
                    if (hit && hit->other) a.w->flags |= 0x0010;
                }
            }
            ColliPathHistoryStep(a);
            return;
        }
        const KwVector s = colmath::RotateZ(-theta, l);
        if (std::fabs(s.x) < ex + s1->a && -(ey + s1->a) + 2.0f < s.y && s.y < ey + s1->a - 4.0f) {
            ColliRecordHit(t1, s1, t2, s2);
            ColliExchangeDamage(t1, s1, t2, s2);
            a.r->flags |= ColliRecSideContact;
            b.r->flags |= ColliRecSideContact;
            if (ColliMayMove(a.r, b.r, s1, s2)) {
                atSample();
                const float e = ex + s1->a;
                const float z = s2->c + s1->a;
                // The signs of m and n tell where the body lies relative to the diagonals of the
                // grown rectangle, and so which face it leaves by. With e 10, z 5 and s at x 8, z
                // 1, m is -30 and n is 50: the +x face, with d.x = 9.99 - 8 = 1.99.
                const float m = s.z * e - s.x * z;
                const float n = s.z * e + s.x * z;
                KwVector d;
                if (m > 0.0f && n > 0.0f)
                    d = {0.0f, 0.0f, 0.999f * z - s.z};
                else if (m > 0.0f)
                    d = {-0.999f * e - s.x, 0.0f, 0.0f};
                else if (n < 0.0f)
                    d = {0.0f, 0.0f, -0.999f * z - s.z};
                else
                    d = {0.999f * e - s.x, 0.0f, 0.0f};
                KwMatrix rot = kwIdentityMatrix();
                kwRotateMatrixZ(&rot, theta);
                kwRotateMatrixY(&rot, yaw);
                KwVector w;
                kwTransformPoint(&rot, &w, &d, 1);
                // Only 0.3 of the way out is applied per contact, so a deep overlap is worked off
                // over several passes.
                a.w->position.x += 0.3f * w.x;
                a.w->position.z += 0.3f * w.z;
                if (!(a.w->flags & 0x0001)) a.w->position.y += 0.3f * w.y;
                const float len = VecLength(w);
                if (len > 0.0f) a.r->pushVector = VecScale(w, 1.0f / len);
            }
            ColliPathHistoryStep(a);
            return;
        }
    }
}

// A wall only changes x and z, leaving y as it was at the end of the path. It records no hit,
// damage or contact flag and does not ask ColliMayMove.
void ColliTestBodyWall(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    const Side a = colli::SideOf(t1, s1);
    const Side b = colli::SideOf(t2, s2);
    const KwVector base = colli::WorldPos(b);
    const Angle yaw = colli::ShapeYaw(b, true);
    const ColliPathSamples ps = ColliPathSamplesOf(a);
    for (int i = 0; i < ps.count; ++i) {
        const KwVector point = ps.at(i);
        KwVector l;
        ColliTurnY(-yaw, &point, &base, &l);
        const bool overlaps = -s2->b < l.y + s1->b && l.y - s1->b < s2->b && -s2->a < l.x + s1->a &&
                              l.x - s1->a < s2->a;
        if (!overlaps) continue;
        // A centre up to 30 behind the wall is still brought back to the front; farther back the
        // body is left alone, which makes the wall one-sided.
        if (!(l.z - s1->a < 0.0f && l.z > -30.0f)) continue;
        l.z = s1->a + 0.1f;
        KwVector w;
        ColliTurnYFrom(&base, -yaw, &l, &w);
        a.w->position.x = w.x;
        a.w->position.z = w.z;
        ColliPathHistoryStep(a);
        return;
    }
}

void ColliTestSegment(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    const Side a = colli::SideOf(t1, s1);
    const Side b = colli::SideOf(t2, s2);
    KwVector prev;
    if (s1->flags & ColliShapeHasPrevious) {
        // With this flag set, the centre is read as the previous world position, not as an offset
        // from the owner.
        prev = s1->centre;
    } else {
        prev = VecAdd(colli::Pos(a.w), {0.001f, 0.0f, 0.0f});
        s1->flags |= ColliShapeHasPrevious;
    }
    const KwVector end = colli::Pos(a.w);
    const KwVector c2 = colli::WorldPos(b);
    const float r = s1->a + s2->a;
    const KwVector dir = VecSub(end, prev);
    KwVector q;
    bool touches;
    if (VecLengthSq(dir) <= 0.0f) {
        // No path yet: a sphere of the segment's radius at the owner's position.
        touches = colmath::PointDistance(c2, end) < r;
    } else {
        const float dist = colmath::PointLineDistance(end, dir, c2, &q);
        if (dist >= r) return;
        // A negative product means q lies between the ends: on a path from 0 to 10, q at 4 gives 6
        // * -4 = -24, while q at 12 gives -2 * -12 = 24. Outside the ends, only the spheres around
        // them can touch.
        touches = VecDot(VecSub(end, q), VecSub(prev, q)) < 0.0f ||
                  colmath::PointDistance(c2, end) < r || colmath::PointDistance(c2, prev) < r;
    }
    if (!touches) return;
    ColliRecordHit(t1, s1, t2, s2);
    ColliExchangeDamage(t1, s1, t2, s2);
}
