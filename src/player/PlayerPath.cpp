// Path riding and forward motion. While a player rides a path its position
// comes from the path, its speed along it is the forward part of its own-frame
// velocity, and its heading and tilt follow the path. None of these keep state
// of their own: the distance along the path lives in the CharacterWork.
#include "src/player/PlayerInternal.h"

#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/PadRecords.h"

#include <cmath>

namespace {

constexpr float PathKwAnglePerRadian = 65536.0f / (2.0f * 3.14159265358979f);

const PathData* RiddenPath(const CharacterWork* cw) { return static_cast<const PathData*>(cw->carrierObject); }

float PathStickStrength(const CharacterWork* cw) {
    const int p = cw->playerNumber;
    return p >= 0 && p < PadRecordCount ? StickStrength[p] : 0.0f;
}

// A path position at a distance; false where the path gives none.
bool PathAt(const PathData* path, float distance, PathPosition* out) {
    *out = {};
    out->distance = distance;
    return path && PathCalcPosition(path, out) != 0;
}

// An axis turned like an entity with rotation x and z and heading 0.
KwVector PathTurnedByTilt(Angle x, Angle z, KwVector v) {
    TaskWork tilted = {};
    tilted.rotation[0] = x;
    tilted.rotation[2] = z;
    CalcVectorLocalToWorld(&tilted, &v);
    return v;
}

// v projected onto the plane through the origin with normal n (unit).
KwVector PathProject(const KwVector& v, const KwVector& n) { return VecSub(v, VecScale(n, VecDot(v, n))); }

int AngleGap(Angle a, Angle b) { return std::abs(static_cast<int>(static_cast<std::int16_t>(a - b))); }

// The common part of the three followers: advance the distance, turn the
// heading toward the tangent. False (position moved by the velocity) when the
// path gives no position; `at` receives the new path position.
bool PathFollowAdvance(CharacterWork* cw, TaskWork* work, VelocityWork* velocity, PathPosition* at, bool tiltFirst,
                       bool projectU) {
    work->flags &= static_cast<std::uint16_t>(~(PlayerStatusGround | PlayerStatusGroundFollow | PlayerStatusPath));
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    const PathData* path = RiddenPath(cw);
    auto fallBack = [&] {
        PlayerSetPosition(work, VecAdd(PlayerPosition(work), view->velocity));
        return false;
    };
    PathPosition here;
    if (!PathAt(path, cw->pathDistance, &here)) return fallBack();
    const KwVector forward = PlayerAxisToWorld(work, {1.0f, 0.0f, 0.0f});
    const bool backward = VecDot(here.direction, forward) < 0.0f;
    cw->pathDistance += backward ? -cw->localVelocity.x : cw->localVelocity.x;
    if (!PathAt(path, cw->pathDistance, at)) return fallBack();
    // Round a loop the distance stays within one lap.
    cw->pathDistance = at->distance;
    if (tiltFirst) {
        work->rotation[0] = at->angleX;
        work->rotation[2] = at->angleY;
    }
    KwVector u = PathTurnedByTilt(work->rotation[0], work->rotation[2], {1.0f, 0.0f, 0.0f});
    const KwVector v = PlayerAxisToWorld(work, {0.0f, 1.0f, 0.0f});
    if (projectU) u = VecUnit(PathProject(u, v));
    const KwVector w = VecUnit(PathProject(backward ? VecScale(at->direction, -1.0f) : at->direction, v));
    Angle a = static_cast<Angle>(-GetAngleBetweenVectors(&u, &w, &v) & 0xFFFF);
    if (AngleGap(a, view->angles[1]) > 0x4000) a = (a + 0x8000) & 0xFFFF;
    view->angles[1] = a;
    work->rotation[1] = StepAngleToward(a, 0x800, work->rotation[1]);
    return true;
}

} // namespace

void PlayerForwardAccel(TaskWork* work, CharacterWork* cw) {
    if (!work || !cw) return;
    const PlayerPhysics& ph = cw->physics;
    KwVector g = VecScale(Gravity.direction, ph.weight);
    CalcVectorWorldToLocal(work, &g);
    const float stick = PathStickStrength(cw);
    const bool control = !(work->flags & PlayerStatusNoControl) && stick != 0.0f &&
                         ((work->flags & PlayerStatusPath) || cw->controlLockTimer == 0);
    const float drive = control ? ph.runAccel * stick : ph.brakeAccel;
    float a = ph.forwardDrag * cw->localVelocity.x + g.x + drive;
    if (cw->localVelocity.x == 0.0f && !control) {
        // A standing player is not set moving by a push weaker than its holding friction.
        const float s = ph.staticFriction * g.y;
        if (-s < a && a < s) a = 0.0f;
    }
    cw->localAccel = {a, g.y, g.z};
}

void PlayerApplyForwardAccel(TaskWork* work, CharacterWork* cw, VelocityWork* velocity) {
    if (!work || !cw || !velocity) return;
    const float before = cw->localVelocity.x;
    float after = before + cw->localAccel.x;
    // A rider that slows through 0.1 (either way) stops instead of creeping.
    if ((before > 0.0f && after < 0.0f) || (before >= 0.1f && after < 0.1f)) after = 0.0f;
    if ((before < 0.0f && after > 0.0f) || (before <= -0.1f && after > -0.1f)) after = 0.0f;
    cw->localVelocity = {after, 0.0f, 0.0f};
    KwVector world = {after, 0.0f, 0.0f};
    CalcVectorLocalToWorld(work, &world);
    PlayerClampVelocity(work, cw, &world);
    PlayerVelocityOf(velocity)->velocity = world;
}

void PlayerPathStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw) return;
    auto leave = [work] { work->flags &= static_cast<std::uint16_t>(~PlayerStatusPath); };
    if (PathStickStrength(cw) == 0.0f) return leave();
    const float least = 1.2f * cw->physics.rushSpeed;
    if (cw->localVelocity.x < least) cw->localVelocity.x = least;
    const PathData* path = RiddenPath(cw);
    if (!path) return leave();
    const KwVector position = PlayerPosition(work);
    KwVector p0 = position;
    float along = cw->pathDistance;
    PathNearestPoint(path, &position, &p0, &along);
    cw->pathDistance = along;
    const KwVector forward = PlayerAxisToWorld(work, {1.0f, 0.0f, 0.0f});
    PathPosition at;
    if (PathAt(path, cw->pathDistance, &at))
        cw->pathDistance += VecDot(at.direction, forward) < 0.0f ? -cw->localVelocity.x : cw->localVelocity.x;
    if (!PathAt(path, cw->pathDistance, &at)) return leave();
    const KwVector up = cw->sphereQuery ? cw->sphereQuery->up : KwVector{0.0f, 1.0f, 0.0f};
    KwVector b = VecUnit(VecSub(at.position, p0));
    if (VecDot(b, forward) < 0.0f) b = VecScale(b, -1.0f);
    const KwVector aim = VecAdd(VecUnit(VecSub(at.position, position)), VecScale(b, 9.0f));
    KwVector ap = PathProject(aim, up), fp = PathProject(forward, up);
    if (VecLength(ap) == 0.0f || VecLength(fp) == 0.0f) return leave();
    ap = VecUnit(ap);
    fp = VecUnit(fp);
    const Angle heading = work->rotation[1];
    Angle t = (heading + GetAngleBetweenVectors(&ap, &fp, &up)) & 0xFFFF;
    if (AngleGap(t, heading) > 0x4000) t = (t + 0x8000) & 0xFFFF;
    PlayerVelocityOf(velocity)->angles[1] = t;
    const int d = AngleGap(heading, t);
    auto side = [&up](const KwVector& c) { return VecLength(c) > 0.1f ? VecUnit(c) : up; };
    const KwVector c1 = side(VecCross(forward, at.direction));
    const KwVector c2 = side(VecCross(ap, at.direction));
    const float same = VecDot(c1, c2);
    int step;
    if (same < 0.0f) step = d >> 1;
    else if (same <= 0.9999f) step = d >> 4;
    else if (d <= 0x400) step = d >> 7;
    else {
        const float ft = std::fmax(-1.0f, std::fmin(1.0f, VecDot(forward, at.direction)));
        step = static_cast<int>(std::acos(ft) * PathKwAnglePerRadian) >> 4;
    }
    // From the aim back toward the old heading by at most the step: the
    // heading turns by the gap less the step.
    work->rotation[1] = StepAngleToward(heading, step, t);
}

void PlayerFollowPath(CharacterWork* cw, TaskWork* work, VelocityWork* velocity) {
    if (!cw || !work || !velocity) return;
    PathPosition at;
    if (!PathFollowAdvance(cw, work, velocity, &at, false, false)) return;
    work->rotation[0] = at.angleX;
    work->rotation[2] = at.angleY;
    PlayerSetPosition(work, at.position);
    work->flags |= PlayerStatusPath | PlayerStatusGround;
}

void PlayerFollowPathTilted(CharacterWork* cw, TaskWork* work, VelocityWork* velocity) {
    if (!cw || !work || !velocity) return;
    PathPosition at;
    if (!PathFollowAdvance(cw, work, velocity, &at, true, true)) return;
    PlayerSetPosition(work, at.position);
    work->flags |= PlayerStatusPath | PlayerStatusGround;
}

void PlayerSlidePath(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!cw || !work || !velocity) return;
    PathPosition at;
    if (!PathFollowAdvance(cw, work, velocity, &at, false, false)) return;
    const KwVector up = PathTurnedByTilt(at.angleX, at.angleY, {0.0f, 1.0f, 0.0f});
    const PlayerTiltHeading tilt = NormalToAngles(-up.x, -up.y, -up.z);
    work->rotation[0] = tilt.tilt;
    work->rotation[2] = tilt.heading;
    // The slide closes on the path at a limited rate instead of snapping.
    KwVector d = VecSub(at.position, PlayerPosition(work));
    const float limit = 1.3f * std::fabs(cw->localVelocity.x);
    const float length = VecLength(d);
    if (length > limit) d = VecScale(d, limit / length);
    PlayerSetPosition(work, VecAdd(PlayerPosition(work), d));
    work->flags |= PlayerStatusPath | PlayerStatusGround;
}

int PlayerCarrierPathMove(CharacterWork* cw, TaskWork* work, VelocityWork* velocity) {
    if (!cw || !work || !velocity) return 0;
    const PathData* path = RiddenPath(cw);
    cw->driveAccel = 0.0f;
    PathPosition at;
    if (!PathAt(path, cw->pathDistance, &at)) {
        PlayerSetPosition(work, VecAdd(PlayerPosition(work), PlayerVelocityOf(velocity)->velocity));
        return 0;
    }
    const float d = cw->pathDistance + cw->localVelocity.x;
    cw->pathDistance = d;
    cw->driveAccel = 1.0f;
    // The ride is held just inside the path's ends; driveAccel 0 tells the
    // carrier action the ride is over.
    if (path->pointCount == 1) {
        cw->pathDistance = 0.0f;
        cw->driveAccel = 0.0f;
    } else if (d >= path->totalLength) {
        cw->pathDistance = path->totalLength - 0.01f;
        cw->driveAccel = 0.0f;
    } else if (d <= 0.0f) {
        cw->pathDistance = 0.01f;
        cw->driveAccel = 0.0f;
    }
    if (!PathAt(path, cw->pathDistance, &at)) return 0;
    PlayerSetPosition(work, at.position);
    return 1;
}

int PlayerAimAtLandingSpot(TaskWork*, VelocityWork*, CharacterWork*) {
    // The landing-spot list is emptied by every set-up and frame reset and
    // nothing fills it, so there is never a spot to aim at: the jump and fall
    // actions keep their own air control.
    return 0;
}
