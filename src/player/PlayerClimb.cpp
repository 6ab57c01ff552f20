// The wall climbing move: in place of the ordinary move while a player holds
// onto a wall. The player's up axis points out of the wall; the step keeps it
// pressed against a near-vertical surface that faces it, slides it along
// corners, notices a floor below while climbing down and above while climbing
// up, and re-aligns heading and tilt with the wall every update.
#include "src/player/PlayerLandInternal.h"

#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"

#include <cmath>

namespace {

// Land that cannot be climbed: touching it ends the step without a move.
constexpr std::uint32_t ClimbRefused = LandBitHangable | LandBitWallKind | LandBitStopsShrunken;
// The facing limit of a held wall: cos 75 degrees.
constexpr float ClimbFacing = 0.259f;

bool ClimbIsCeiling(const KwVector& n) { return n.y < -0.86f; }
bool ClimbIsFloor(const KwVector& n) { return n.y >= 0.86f; }

struct ClimbStep {
    TaskWork* work;
    PlayerVelocityView* view;
    CharacterWork* cw;
    LandSphereQuery* q;
    KwVector up;
    float height;
    int count;
    const LandCandidate* list;
};

// Sweeps the sphere against one candidate; its hits, or 0.
int ClimbHits(const ClimbStep& s, const LandCandidate& c) { return PlayerLandTest(c, s.q) ? s.q->hitCount : 0; }

// Looks for a floor hit with the sphere at `centre`: the query's facing
// normal becomes (U.x, n.y, U.z) when one is found.
bool ClimbFloorAt(ClimbStep& s, const KwVector& centre, float radius) {
    s.q->centre = centre;
    s.q->radius = radius;
    for (int i = 0; i < s.count; ++i) {
        const int hits = ClimbHits(s, s.list[i]);
        const LandSphereHit* list = LandSphereHitList();
        for (int h = 0; h < hits; ++h) {
            if (!ClimbIsFloor(list[h].facingNormal)) continue;
            s.q->facingNormal = {s.up.x, list[h].facingNormal.y, s.up.z};
            return true;
        }
    }
    return false;
}

// The heading that lays the tilted forward axis up the wall (along the line
// of steepest climb): the plane stick's forward push then climbs and its side
// push moves along the wall, as the cling left the player facing it. 0 or
// 0x8000 where the direction is not defined.
Angle ClimbHeading(const TaskWork* work, const KwVector& n) {
    TaskWork tilted = *work;
    tilted.rotation[1] = 0;
    const KwVector forward0 = PlayerAxisToWorld(&tilted, {1.0f, 0.0f, 0.0f});
    const KwVector upslope = VecSub({0.0f, 1.0f, 0.0f}, VecScale(n, n.y));
    if (VecLength(VecCross({0.0f, 1.0f, 0.0f}, n)) < 0.01f) {
        const KwVector current = PlayerAxisToWorld(work, {1.0f, 0.0f, 0.0f});
        const Angle back = 0x8000;
        return VecDot(current, forward0) >= 0.0f ? 0 : back;
    }
    return PlayerTurnBetween(forward0, VecUnit(upslope), n) & 0xFFFF;
}

} // namespace

int PlayerClimbMoveCollide(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!work || !velocity || !cw || !cw->sphereQuery) return 0;
    ClimbStep s = {work, PlayerVelocityOf(velocity), cw, cw->sphereQuery, {}, cw->physics.height, 0, nullptr};
    cw->wallNormal = {0.0f, 0.0f, 0.0f};
    cw->previousContactFlags = cw->contactFlags;
    cw->contactFlags = 0;
    int code = 0;

    // Riding what the player holds onto.
    if (const CarryRecord* carry = CarryRecordFor(cw->groundObject, cw->playerNumber))
        PlayerSetPosition(work, VecAdd(PlayerPosition(work), carry->displacement));

    // Objects in the way: moving into one stops the sideways motion.
    if (PlayerClimbObjectFind(work)) {
        KwVector push = {0.0f, 0.0f, 0.0f};
        ColliGetPushVector(work, &push);
        if (static_cast<std::int16_t>(StageNumber) == 90) push.y = 0.0f;
        if (VecDot(VecUnit(s.view->velocity), push) < 0.0f) s.view->velocity.x = s.view->velocity.z = 0.0f;
        code = cw->localVelocity.x < cw->physics.jogSpeed ? 1 : 2;
    }
    work->flags &= static_cast<std::uint16_t>(~(PlayerStatusGround | PlayerStatusGroundFollow));

    LandSphereQuery* q = s.q;
    s.up = PlayerAxisToWorld(work, {0.0f, 1.0f, 0.0f});
    q->up = s.up;
    q->radius = s.height * 0.5f;
    q->angleX = work->rotation[0];
    q->angleZ = work->rotation[2];
    q->movement = VecAdd(s.view->velocity, cw->carryMove);
    const KwVector moved = VecAdd(PlayerPosition(work), s.view->velocity);
    q->centre = VecAdd(moved, VecScale(s.up, q->radius));
    LandPolygonsGather(q);
    s.count = LandCandidateCount();
    s.list = LandCandidateList();
    const bool noControl = PlayerHasNoControl(work, cw);

    // Ceilings and walls at an angle to the held one.
    bool sideWall = false;
    for (int i = 0; i < s.count; ++i) {
        const LandCandidate& c = s.list[i];
        const int hits = ClimbHits(s, c);
        if (hits && (c.flags & ClimbRefused)) return code;
        const LandSphereHit* list = LandSphereHitList();
        for (int h = 0; h < hits; ++h) {
            const KwVector& n = list[h].facingNormal;
            if (ClimbIsCeiling(n)) {
                if (noControl) PlayerSetPosition(work, VecAdd(PlayerPosition(work), VecScale(n, 0.5f)));
                return code;
            }
            if (ClimbIsFloor(n) || VecDot(n, s.up) >= ClimbFacing) continue;
            if (noControl) PlayerSetPosition(work, VecAdd(PlayerPosition(work), VecScale(n, 0.5f)));
            if (sideWall) return code;
            sideWall = true;
            // Round the corner: along the line where the two walls meet.
            const float speed = VecLength(s.view->velocity);
            const KwVector line = PlayerPlanesLine(n, s.up, list[h].moveAlongSurface);
            s.view->velocity = VecScale(line, speed);
        }
    }

    // Climbing down onto a floor: reported through the query's normal.
    if (s.view->velocity.y < -0.01f) {
        const float quarter = s.height * 0.25f;
        const KwVector at = VecAdd(VecAdd(PlayerPosition(work), s.view->velocity),
                                   {s.up.x * quarter, -quarter, s.up.z * quarter});
        if (ClimbFloorAt(s, at, s.height * 0.5f)) return code;
    }

    // The wall held: the one furthest out along the up axis, else the one
    // facing the up axis most.
    q->centre = VecAdd(VecAdd(PlayerPosition(work), s.view->velocity), VecScale(s.up, 0.3f));
    q->radius = s.height * 0.5f;
    bool held = false;
    LandSphereHit wall = {};
    LandCandidate wallOwner = {};
    for (int i = 0; i < s.count; ++i) {
        const LandCandidate& c = s.list[i];
        const int hits = ClimbHits(s, c);
        if (hits && (c.flags & ClimbRefused)) return code;
        const LandSphereHit* list = LandSphereHitList();
        for (int h = 0; h < hits; ++h) {
            const KwVector& n = list[h].facingNormal;
            if (ClimbIsCeiling(n) || ClimbIsFloor(n) || VecDot(n, s.up) <= ClimbFacing) continue;
            bool take = !held;
            if (held) {
                const KwVector d = VecSub(list[h].contact, wall.contact);
                take = VecDot(d, s.up) > 0.0001f ||
                       (VecLength(d) < 0.0001f && VecDot(n, s.up) > VecDot(wall.facingNormal, s.up));
            }
            if (take) {
                held = true;
                wall = list[h];
                wallOwner = c;
            }
        }
    }

    if (!held) {
        // Off the wall's top while climbing up: a floor above?
        if (s.view->velocity.y > 0.01f) {
            const float quarter = s.height * 0.25f;
            const KwVector at = VecAdd(VecAdd(PlayerPosition(work), s.view->velocity),
                                       {-s.up.x * quarter, s.height * 0.75f, -s.up.z * quarter});
            ClimbFloorAt(s, at, s.height * 0.75f);
        }
        return code;
    }

    // Re-aligned with the wall.
    KwVector n = VecScale(VecAdd(wall.facingNormal, s.up), 0.5f);
    if (std::fabs(n.y) < 0.001f) n.y = 0.0f;
    n = VecIsZero(n) ? KwVector{1.0f, 0.0f, 0.0f} : VecUnit(n);
    const PlayerTiltHeading tilt = NormalToAngles(n.x, n.y, n.z);
    work->rotation[0] = tilt.tilt;
    work->rotation[2] = tilt.heading;
    work->rotation[1] = ClimbHeading(work, n);
    s.view->angles[0] = tilt.tilt;
    s.view->angles[2] = tilt.heading;
    cw->groundNormal = wall.facingNormal;
    // The player's position lies on the held surface, as a standing player's
    // lies on the floor; its body stands out along the up axis.
    KwVector centre = wall.contact;
    if (const CarryRecord* carry = CarryRecordFor(wallOwner.owner, cw->playerNumber))
        centre = VecAdd(centre, carry->displacement);
    cw->groundObject = wallOwner.owner;
    if (VecLength(VecSub(centre, PlayerPosition(work))) <= 0.3f) {
        // Too small a move to follow: the player stays where it holds.
        cw->localVelocity = {0.0f, 0.0f, 0.0f};
        s.view->velocity = {0.0f, 0.0f, 0.0f};
    } else {
        PlayerSetPosition(work, centre);
    }
    q->movement = {0.0f, 0.0f, 0.0f};
    work->flags |= PlayerStatusGround;
    cw->lastFloorModel = wallOwner.root;
    cw->contactFlags = wallOwner.flags;
    return code;
}
