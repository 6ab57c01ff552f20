// The second land step, for players on moving land (status 0x100) and in
// action 52: the same sphere sweep as the main land step, always in the
// player's own frame, with fewer gates between floors and walls. Every floor
// contact puts the player on the ground, and a large correction is applied in
// pieces within the same update.
#include "src/player/PlayerCore.h"
#include "src/player/PlayerLandInternal.h"

#include "src/c_colli/Collision.h"
#include "src/misc/Diagnostic.h"

#include <cmath>

namespace {

// The longest correction applied at once; the rest is moved on in the same update.
constexpr float SimpleCorrectionStep = 4.1f;
// Restarts of the main pass one update allows after large corrections.
constexpr int SimpleRestartLimit = 8;

// A hit counts as a wall when it is not a floor hit and its normal is less than 0x7000 from the up
// axis. Surfaces facing almost straight down therefore never stop the player in the pre-pass.
bool SimpleWallLike(const PlayerLandStep* s, const KwVector& n) {
    return !PlayerLandIsFloorHit(s, n) && PlayerLandAngle(n, s->q->up) < 0x7000;
}

// Shortens the move to the nearest wall that faces against it, before the main pass. A result of 1
// means the move was cut or stopped, and the caller then remembers this candidate for
// PlayerLandOrder.
int SimplePrePassGround(PlayerLandStep* s, const LandCandidate& c) {
    LandSphereQuery* q = s->q;
    const LandSphereHit* hits = LandSphereHitList();
    const KwVector dir = VecUnit(q->movement);
    int walls = 0;
    float nearest = 1000.0f;
    KwVector nearestNormal = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < q->hitCount; ++i) {
        const LandSphereHit& h = hits[i];
        if (!SimpleWallLike(s, h.facingNormal) || VecDot(h.facingNormal, dir) >= 0.0f) continue;
        // A further hit adds to the count only if its normal differs from that of the nearest wall
        // so far, so several hits on one flat wall do not make the player wedged.
        if (walls == 0 || VecDot(h.facingNormal, nearestNormal) < 1.0f) ++walls;
        const float distance = VecLength(VecSub(q->centre, h.contact));
        if (distance < nearest) {
            nearest = distance;
            nearestNormal = h.facingNormal;
        }
    }
    if (walls == 0) return 0;
    const int action = s->work->mode;
    // The flag outlives this candidate: nothing here clears it again, and SimpleWallResponse reads
    // it in the main pass. Characters 0 and 1 are exempt in modes 76 to 82.
    if (walls > 1 && !((s->cw->characterId == 0 || s->cw->characterId == 1) && action >= 76 && action <= 82)) s->wedged = true;
    if (PlayerLandShrunken(s->cw) && !c.owner) {
        q->movement = {0.0f, 0.0f, 0.0f};
        s->view->velocity = {0.0f, 0.0f, 0.0f};
        return 1;
    }
    // The distance runs from the sphere's centre to the contact. A move of length 5 with a wall at
    // 3 is cut to 3 in the same direction.
    if (nearest < VecLength(q->movement)) {
        q->movement = VecScale(VecUnit(q->movement), nearest);
        return 1;
    }
    return 0;
}

// Looks for a wall within the floor candidate's own hits and, if the surface move would reach it,
// turns the velocity along the corner. Returns 1 only when the velocity was turned; a plain floor
// gives 0.
int SimpleFloorStep(PlayerLandStep* s, const LandCandidate& c) {
    CharacterWork* cw = s->cw;
    LandSphereQuery* q = s->q;
    const LandSphereHit* hits = LandSphereHitList();
    const KwVector dir = VecUnit(q->movement);
    bool any = false;
    float nearest = 1000.0f;
    KwVector wall = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < q->hitCount; ++i) {
        const LandSphereHit& h = hits[i];
        const KwVector& n = h.facingNormal;
        const bool floor = PlayerLandAngle(n, q->up) <= 0x2c00 || n.y > q->up.y;
        if (floor || PlayerLandAngle(n, q->up) >= 0x7000) continue;
        const float m = VecDot(n, dir);
        // A wall met nearly head on counts at once; at a slant the move must press more than 4.5
        // into it. With a dot product of -0.5 against the direction, a move of 10 gives -5 and
        // counts, while a move of 6 gives -3 and does not.
        if (!(m < 0.0f && (m < -kwGetCosine(0x600) || VecDot(q->movement, n) < -4.5f))) continue;
        const float distance = VecLength(VecSub(q->centre, h.contact));
        if (!any || distance < nearest) {
            nearest = distance;
            wall = n;
        }
        any = true;
    }
    if (!any) return 0;
    KwVector& v = s->view->velocity;
    if (PlayerLandShrunken(cw) && !(c.flags & LandBitStopsShrunken)) {
        q->moveAlongSurface = {0.0f, 0.0f, 0.0f};
        v = {0.0f, 0.0f, 0.0f};
        return 0;
    }
    if (nearest >= VecLength(q->moveAlongSurface) || (cw->previousContactFlags & LandBitUpright)) return 0;
    if (VecIsZero(q->moveAlongSurface)) return 0;
    q->moveAlongSurface = VecAdd(q->moveAlongSurface, q->moveAlongNormal);
    cw->wallNormal = wall;
    if (VecIsZero(v)) return 0;
    // The new direction is the line shared by the wall and floor planes, scaled by the speed held
    // before the turn. That velocity then replaces the surface move, so the caller's correction
    // already runs along the wall.
    v = VecScale(PlayerPlanesLine(wall, q->facingNormal, v), VecLength(v));
    q->moveAlongSurface = v;
    return 1;
}

// Turns heading and velocity along the slide held in moveAlongSurface. It reads cw->wallNormal, so
// the caller must set that first. A player who was airborne and no faster than walkSpeed is left
// alone.
void SimpleWallSlide(PlayerLandStep* s) {
    CharacterWork* cw = s->cw;
    LandSphereQuery* q = s->q;
    KwVector& v = s->view->velocity;
    const float worldSpeed = VecLength(v);
    if (!s->groundBefore && !(worldSpeed > cw->physics.walkSpeed)) return;
    const KwVector oldDir = VecUnit(v);
    // Motion exactly along the wall's normal has no sideways part to slide with, so heading and
    // velocity stay as they are.
    if (std::fabs(VecDot(oldDir, cw->wallNormal)) >= 1.0f) return;
    if (PlayerLandShrunken(cw)) {
        q->moveAlongSurface = {0.0f, 0.0f, 0.0f};
        v = {0.0f, 0.0f, 0.0f};
        return;
    }
    const KwVector newDir = VecUnit(q->moveAlongSurface);
    if (!VecIsZero(oldDir) && !VecIsZero(newDir)) PlayerLandFollowMotion(s, oldDir, newDir);
    if (VecLength(q->moveAlongSurface) >= 0.4f) {
        // Only a grounded player faster than 0.6 loses 4%: a speed of 5 becomes 4.8, while 0.5
        // stays 0.5. Slides shorter than 0.4 turn the heading but leave the velocity untouched.
        const float kept = worldSpeed > 0.6f && s->groundBefore ? worldSpeed * 0.96f : worldSpeed;
        v = VecScale(newDir, kept);
    }
}

int SimpleWallResponse(PlayerLandStep* s, std::uint32_t bits, int code) {
    CharacterWork* cw = s->cw;
    TaskWork* work = s->work;
    LandSphereQuery* q = s->q;
    const KwVector& n = q->facingNormal;
    cw->wallNormal = n;
    const KwVector back = VecUnit(VecScale(s->view->velocity, -1.0f));
    // The ground bit is cleared when the step begins and set after a settled floor contact, so
    // this asks whether a floor has already been handled in this step, not whether the player
    // stood on one before.
    if (!(work->flags & PlayerStatusGround)) {
        if (!VecIsZero(back)) {
            const int a = PlayerLandAngle(back, n);
            // At 0x4000 or more the player is not moving into this wall, so the push is skipped
            // and the sweep goes on with its centre and move unchanged.
            if (a >= 0x4000) return code;
            if (bits & LandBitWallKind) {
                code = 1;
            } else if (s->wedged && (work->flags & PlayerStatusGroundFollow)) {
                q->moveAlongSurface = {0.0f, 0.0f, 0.0f};
                s->view->velocity = {0.0f, 0.0f, 0.0f};
            }
            SimpleWallSlide(s);
        }
    } else {
        KwVector d = VecUnit(VecSub(q->pushedCentre, PlayerPosition(work)));
        if (VecIsZero(d)) d = back;
        if (VecIsZero(d) || PlayerLandAngle(d, n) >= 0x4000) return code;
        code = 1;
        SimpleWallSlide(s);
    }
    // The sphere stays at the pushed-out centre and the slide becomes the remaining move, so the
    // next candidates are swept from the new place. The stored position is that centre less the
    // body offset.
    q->centre = q->pushedCentre;
    PlayerSetPosition(work, VecSub(q->pushedCentre, s->body));
    q->movement = q->moveAlongSurface;
    return code;
}

} // namespace

// Filters the gathered land and runs a pre-pass that may shorten the move, then resolves the
// ordered candidates one by one. Each response changes the query that the next candidate is tested
// with, so the order matters. The result is 0 without a query, otherwise the code gathered from
// the contacts.
int PlayerLandCollideSimple(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerLandStep step;
    PlayerLandStep* s = &step;
    const int count = PlayerLandBegin(s, work, velocity, cw, false);
    if (count < 0) return 0;
    if (count == 0) return PlayerLandNothing(s, 0);
    LandSphereQuery* q = s->q;

    const LandCandidate* list = LandCandidateList();
    LandCandidate order[PlayerLandCandidateMax];
    LandCandidate local[PlayerLandCandidateMax];
    int used = 0;
    int remembered = -1;
    for (int i = 0; i < count && used < PlayerLandCandidateMax; ++i) {
        const LandCandidate& c = list[i];
        if (c.flags & LandBitWater) continue;
        // Land with an owner takes part only while the owner has work data with status 0x100 set.
        if (c.owner && (!c.owner->work || !(c.owner->work->flags & 0x100))) continue;
        if (PlayerLandTest(c, q)) {
            const int r = s->groundBefore ? SimplePrePassGround(s, c) : PlayerLandPrePassAir(s, c);
            if (r == 1) remembered = used;
        }
        // Candidates the pre-pass missed are kept too, because the main pass may reach them once
        // an earlier contact has moved the sphere. The index remembered above is this entry's
        // place.
        local[used++] = c;
    }
    if (used == 0) return PlayerLandNothing(s, 0);
    const int n = PlayerLandOrder(s, local, used, remembered, order);
    int code = 0;
    const KwObject* floorModel = nullptr;
    int restarts = 0;
    for (int i = 0; i < n; ++i) {
        const LandCandidate& c = order[i];
        if (!PlayerLandTest(c, q)) continue;
        const KwVector nrm = q->facingNormal;
        const int a = PlayerLandAngle(nrm, q->up);
        const float ng = VecDot(nrm, Gravity.direction);
        // While the ground-follow status is set, every contact is a wall. Otherwise steepness
        // decides, except that a player who left the ground on the last move, or an airborne one
        // under a surface facing along gravity, also gets the wall response.
        bool wall = (work->flags & PlayerStatusGroundFollow) || (c.flags & (LandBitHardWall | LandBitWallKind)) ||
                    (a > 0x2c00 && !PlayerLandMoreUpward(s, nrm)) || (s->groundTwoAgo && !s->groundBefore) ||
                    (ng > 0.0f && !s->groundBefore);
        // Landing: a player already on the ground meets a rising surface as a wall.
        if (!wall && !(cw->localVelocity.y <= 0.005f || !s->groundBefore)) wall = true;
        if (wall) {
            code = SimpleWallResponse(s, c.flags, code);
            continue;
        }

        floorModel = c.root;
        const int r = SimpleFloorStep(s, c);
        if (code == 0) code = r;
        else if (r == 2) code = 2;
        Angle tiltX = 0, tiltZ = 0;
        LandSurfaceAngles(nrm, &tiltX, &tiltZ);
        q->angleX = tiltX;
        q->angleZ = tiltZ;
        const KwVector& v = s->view->velocity;
        if (v.x != 0.0f || v.z != 0.0f || !s->groundBefore || PlayerLandMoreUpward(s, nrm)) {
            PlayerLandContinuousTilts(s, &tiltX, &tiltZ, nrm, false);
            PlayerTiltToFloor(s, tiltX, tiltZ, nrm);
        }
        // After a wall has redirected the player, the old up axis and body offset are kept for
        // this contact.
        if (code == 0) {
            q->up = PlayerAxisToWorld(work, {0.0f, 1.0f, 0.0f});
            PlayerLandOffsets(s, false);
        }
        s->view->angles[0] = q->angleX;
        s->view->angles[2] = q->angleZ;
        cw->groundNormal = nrm;

        const float p = VecLength(q->moveAlongSurface);
        if (p <= SimpleCorrectionStep) {
            q->movement = {0.0f, 0.0f, 0.0f};
        } else if (restarts < SimpleRestartLimit) {
            // Too large for one go: 4.1 of it now, the rest as a further move
            // from there, and the pass starts over with this candidate last.
            const KwVector dir = VecUnit(q->moveAlongSurface);
            // A correction of 10 moves 4.1 now and leaves 5.9 to sweep again. This path skips the
            // ground bit and contact flags, which a later settled contact must set.
            q->movement = VecScale(dir, p - SimpleCorrectionStep);
            q->centre = PlayerLandSettleCentre(s, VecAdd(q->pushedCentre, VecScale(dir, SimpleCorrectionStep)));
            PlayerSetPosition(work, VecSub(q->centre, s->body));
            const LandCandidate swap = order[i];
            order[i] = order[n - 1];
            order[n - 1] = swap;
            ++restarts;
            i = -1;
            continue;
        } else {
            // Bounded: the rest of the move is dropped for this update.
            if (restarts++ == SimpleRestartLimit)
                RuntimeDiagnostic("player %d: land corrections still too large after %d passes\n", cw->playerNumber,
                                  SimpleRestartLimit);
            // A correction of 10 ends as 4.1. The counter has just moved past the limit, so the
            // message appears at most once per update.
            q->moveAlongSurface = VecScale(VecUnit(q->moveAlongSurface), SimpleCorrectionStep);
            q->movement = {0.0f, 0.0f, 0.0f};
        }

        KwVector centre = PlayerLandSettleCentre(s, VecAdd(q->pushedCentre, q->moveAlongSurface));
        cw->groundObject = c.owner;
        const bool moved = c.owner && PlayerRideGroundObject(s, &centre);
        q->centre = centre;
        const KwVector next = VecSub(centre, s->body);
        const float away = VecLength(VecSub(next, PlayerPosition(work)));
        // A player at rest is not shifted by a settling difference of 1.0 or less, such as 0.3,
        // unless the ground object carried them.
        if ((moved || cw->localVelocity.x != 0.0f || cw->localVelocity.z != 0.0f || cw->localVelocity.y < 0.0f || away > 1.0f) &&
            away > 0.0001f)
            PlayerSetPosition(work, next);
        work->flags |= PlayerStatusGround;
        PlayerApplyContactFlags(cw, work, c.flags);
    }
    if (floorModel) {
        cw->lastFloorModel = floorModel;
        // A settled floor contact zeroes the move, so this adds only what a later wall slide or a
        // restart left over.
        PlayerSetPosition(work, VecAdd(PlayerPosition(work), q->movement));
        return code;
    }
    // With no floor met, a successful ledge hold returns before the remaining move is added and
    // before the contact flags are cleared.
    if (PlayerLandLedgeHold(s, false)) return code;
    PlayerSetPosition(work, VecAdd(PlayerPosition(work), q->movement));
    PlayerApplyContactFlags(cw, work, 0);
    return code;
}
