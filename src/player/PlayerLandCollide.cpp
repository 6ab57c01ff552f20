// The land step of a moving player: a sphere half the player's height across,
// centred half a height above its feet, swept along the update's move through
// the world's land. Every piece of land it meets decides whether it is a floor
// to stand on, a wall to stop or slide against, or a surface to step or curve
// onto; the player is left with a new position, heading and tilt, its ground
// normal, the on-ground bit, the surface bits it met and a contact code.
#include "src/player/PlayerCore.h"
#include "src/player/PlayerLandInternal.h"

#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"

#include <cmath>

// ---- Shared with the second land step -------------------------------------------------------

KwVector PlayerLandToWorld(const PlayerLandStep* s, KwVector local, bool surface) {
    // The surface form builds the frame from the ground normal and the heading, so the tilt angles
    // play no part; the other form uses all of the task's angles. `local` is passed by value and
    // turned in place, so the caller's vector stays as it was.
    if (surface) CalcVectorSurfaceToWorld(&s->cw->groundNormal, &local, s->work->rotation[1]);
    else CalcVectorLocalToWorld(s->work, &local);
    return local;
}

// Both offsets lead from the feet to a sphere centre. `body` is the true one, `snap` the same
// lowered by the snap offset so that the sphere reaches below the feet. With a height of 10 and a
// snap offset of 2, `body` is 5 long and `snap` 3.
void PlayerLandOffsets(PlayerLandStep* s, bool surface) {
    const float half = s->cw->physics.height * 0.5f;
    s->body = PlayerLandToWorld(s, {0.0f, half, 0.0f}, surface);
    s->snap = PlayerLandToWorld(s, {0.0f, half - PlayerGroundSnapOffset(s), 0.0f}, surface);
}

// Sets up the step and returns the number of land candidates, or -1 when a work or the sphere
// query is missing. In that case nothing has been written, not even the step itself.
int PlayerLandBegin(PlayerLandStep* s, TaskWork* work, VelocityWork* velocity, CharacterWork* cw, bool surface) {
    if (!work || !velocity || !cw || !cw->sphereQuery) return -1;
    *s = {};
    s->work = work;
    s->view = PlayerVelocityOf(velocity);
    s->cw = cw;
    s->q = cw->sphereQuery;
    // Has to be read before the next line replaces `moveStatus`. It holds the flags from the start
    // of the previous step, so together with `groundBefore` it tells a player that has just left
    // the ground.
    s->groundTwoAgo = (cw->moveStatus & PlayerStatusGround) != 0;
    cw->moveStatus = work->flags;
    s->status = work->flags;
    s->groundBefore = (work->flags & PlayerStatusGround) != 0;
    // From here on a set ground bit in `work->flags` means that this step has already accepted a
    // floor. The state before the step stays readable in `status` and `groundBefore`.
    work->flags &= static_cast<std::uint16_t>(~PlayerStatusGround);
    // The up axis, `status` and `groundBefore` must be set before the offsets, because
    // PlayerGroundSnapOffset reads all three.
    s->q->up = PlayerAxisToWorld(work, {0.0f, 1.0f, 0.0f});
    s->q->angleX = work->rotation[0];
    s->q->angleZ = work->rotation[2];
    PlayerLandOffsets(s, surface);
    s->q->radius = cw->physics.height * 0.5f;
    // The gathering and the pre-pass use the lowered centre, so floor slightly below the feet is
    // found too. PlayerLandOrder goes back to the full body offset for the main pass.
    s->q->centre = VecAdd(PlayerPosition(work), s->snap);
    s->q->movement = VecAdd(s->view->velocity, cw->carryMove);
    LandPolygonsGather(s->q);
    return LandCandidateCount();
}

// How far the sphere is lowered toward the ground: `groundPull` times a factor chosen from the
// last contact, the path bit, the speed and the tilt. A larger factor holds the player to the land
// more firmly. The order of the cases matters, since the first match wins.
float PlayerGroundSnapOffset(const PlayerLandStep* s) {
    const CharacterWork* cw = s->cw;
    const PlayerPhysics& ph = cw->physics;
    const bool path = (s->status & PlayerStatusPath) != 0;
    const float speed = cw->localVelocity.x;
    const KwVector& v = s->view->velocity;
    float k;
    if (cw->previousContactFlags & LandBitUpright) {
        k = v.y <= 0.0f ? 0.6f : 0.2f;
    } else if (cw->localVelocity.y > 0.0f) {
        k = path ? 1.0f : 0.0f;
    } else if (cw->previousContactFlags & LandBitVerySlippery) {
        k = 0.3f;
    } else {
        // The cosine between the player's up axis and the direction against gravity: near 1
        // standing upright, 0 on a vertical wall, negative when hanging.
        const float c = -VecDot(s->q->up, Gravity.direction);
        if (path) {
            k = c <= -0.6f ? 1.8f : c <= 0.05f ? 1.65f : 1.4f;
        } else if (speed >= ph.rushSpeed && s->groundBefore) {
            k = 1.0f;
        } else if (c <= -0.1f) {
            k = 1.0f;
        } else if (c < 0.2f) {
            // On a near-vertical face a player moving almost level is held firmly, while one
            // moving clearly up or down it is held only lightly.
            k = std::fabs(VecUnit(v).y) < 0.25f ? 1.5f : 0.3f;
        } else if (speed <= ph.jogSpeed) {
            k = 0.5f;
        } else if (s->groundBefore) {
            // Speed lies between `jogSpeed` and `rushSpeed` here, as the cases above took the
            // rest, so the factor stays below 1. At half of `rushSpeed` it is 0.5.
            k = speed / ph.rushSpeed;
        } else {
            k = 1.0f;
        }
    }
    return ph.groundPull * k;
}

// Sweeps the query's sphere against one candidate and returns nonzero on a hit. The result lands
// in the query and in the shared hit list, so whatever is needed from an earlier test has to be
// read before the next one. A radius of zero or less, or a candidate with no model, counts as a
// miss.
int PlayerLandTest(const LandCandidate& c, LandSphereQuery* q) {
    if (q->radius <= 0.0f || !c.root) return 0;
    *LandSphereTestOrigin() = {0.0f, 0.0f, 0.0f};
    return LandModelSphereHit(c.root, q, 0);
}

// The result is in heading units, with 0x10000 a full turn: 0x4000 is a right angle, 0x2c00 about
// 62 degrees and 0x1000 is 22.5 degrees.
int PlayerLandAngle(const KwVector& a, const KwVector& b) { return GetAngleBetweenVectors(&a, &b, nullptr); }

// The smaller dot product opposes gravity more. With gravity straight down, a level floor gives -1
// and the up axis of a player tilted by 45 degrees about -0.71, so the floor is the more upward of
// the two.
bool PlayerLandMoreUpward(const PlayerLandStep* s, const KwVector& n) {
    return VecDot(n, Gravity.direction) < VecDot(s->q->up, Gravity.direction);
}

// Floors are judged from the player's own up axis, so the wall it runs on counts as floor. The
// second test also accepts level ground for a player tilted far over, whose up axis is more than
// 62 degrees away from it.
bool PlayerLandIsFloorHit(const PlayerLandStep* s, const KwVector& n) {
    return PlayerLandAngle(n, s->q->up) <= 0x2c00 || PlayerLandMoreUpward(s, n);
}

bool PlayerLandShrunken(const CharacterWork* cw) {
    // A lead or rival curled into a ball is shorter than its row says.
    return (cw->characterId == 0 || cw->characterId == 1) &&
           cw->physics.height < PlayerPhysicsTable[cw->characterId].height;
}

// Free flight: the whole move is applied and the remembered ground object and floor model are
// dropped. The ground bit stays clear, as PlayerLandBegin left it. `code` is handed through so
// that a pre-pass result is not lost.
int PlayerLandNothing(PlayerLandStep* s, int code) {
    const KwVector move = VecAdd(s->cw->carryMove, s->view->velocity);
    PlayerSetPosition(s->work, VecAdd(PlayerPosition(s->work), move));
    PlayerApplyContactFlags(s->cw, s->work, 0);
    s->cw->groundObject = nullptr;
    s->cw->lastFloorModel = nullptr;
    return code;
}

namespace {

float LandDistance(const KwVector& a, const KwVector& b) { return VecLength(VecSub(a, b)); }

// Shortens the query's move to `distance`.
void LandShortenMove(LandSphereQuery* q, float distance) {
    // Sets the length outright, so it would lengthen a shorter move. The callers first check that
    // the distance is below the move's length.
    q->movement = VecScale(VecUnit(q->movement), distance);
}

// Scales the vector down to `limit` and keeps its direction. A slower vector is left alone, which
// for limits of zero or more also keeps a zero length out of the division.
void LandLimitSpeed(KwVector* v, float limit) {
    const float length = VecLength(*v);
    if (length > limit) *v = VecScale(*v, limit / length);
}

// Characters 0 and 1 in actions 76 to 82 are not marked as wedged, so meeting several walls does
// not cancel their slide.
bool LandWedgeExempt(const PlayerLandStep* s) {
    const int action = s->work->mode;
    return (s->cw->characterId == 0 || s->cw->characterId == 1) && action >= 76 && action <= 82;
}

// Tally of one candidate's hits. The distances start at 1000 so that the first nearer contact
// replaces them.
struct LandPrePass {
    int walls = 0;
    int floors = 0;
    float nearestWall = 1000.0f;
    float nearestFloor = 1000.0f;
    KwVector wallNormal = {0.0f, 0.0f, 0.0f};
};

// The walls met before moving, on the ground: a head-on wall stops the
// player (a hard one at dash speed with code 2); a deep one slows it. Returns
// the code; `hit` tells whether walls were met.
int LandPrePassGround(PlayerLandStep* s, const LandCandidate& c, bool* hit) {
    // The lasting result of this pass is the change to the velocity, the `wedged` mark and the
    // code. A shortened `q->movement` only affects candidates tested later in the pre-pass, since
    // PlayerLandOrder rebuilds the move from the velocity.
    CharacterWork* cw = s->cw;
    LandSphereQuery* q = s->q;
    const LandSphereHit* hits = LandSphereHitList();
    const KwVector dir = VecUnit(q->movement);
    LandPrePass pass;
    int code = 0;
    for (int i = 0; i < q->hitCount; ++i) {
        const LandSphereHit& h = hits[i];
        const float distance = LandDistance(q->centre, h.contact);
        if (PlayerLandIsFloorHit(s, h.facingNormal)) continue;
        const float m = VecDot(h.facingNormal, dir);
        // A normal that does not oppose the move belongs to a wall the player runs along or away
        // from.
        if (m >= 0.0f) continue;
        // Hits are compared with the nearest wall so far, so two triangles of one flat wall count
        // once. Two walls meeting at a right angle have a dot product of 0 and count as two.
        if (pass.walls == 0 || VecDot(h.facingNormal, pass.wallNormal) < 0.99999f) ++pass.walls;
        if (distance < pass.nearestWall) {
            pass.nearestWall = distance;
            pass.wallNormal = h.facingNormal;
        }
        // Sloped land still counts as a wall and can still shorten the move, but it neither stops
        // nor slows the player here.
        if (c.flags & LandBitSloped) continue;
        // Head-on means within about 8.4 degrees of the wall's normal. The speed test reads
        // `localVelocity`, which this loop leaves alone, so zeroing the velocity for one hit does
        // not hide a hard impact from the next.
        if (m < -kwGetCosine(0x600)) {
            s->view->velocity = {0.0f, 0.0f, 0.0f};
            if ((c.flags & LandBitHardWall) && cw->localVelocity.x >= cw->physics.dashSpeed) code = 2;
        }
        // Measures the part of the move that goes into the wall. At 45 degrees a move of 6 gives
        // 4.2 and passes, while a move of 7 gives 4.9 and is slowed to `jogSpeed`.
        if (VecDot(q->movement, h.facingNormal) < -4.5f) {
            LandLimitSpeed(&s->view->velocity, cw->physics.jogSpeed);
            if (code == 0) code = 1;
        }
    }
    *hit = pass.walls > 0;
    if (pass.walls == 0) return code;
    if (pass.walls > 1 && !LandWedgeExempt(s)) s->wedged = true;
    // A curled-up player is stopped dead by fixed land, whereas land that belongs to an object
    // goes on to the ordinary handling. A code of 2 from the loop is kept.
    if (PlayerLandShrunken(cw) && !c.owner) {
        q->movement = {0.0f, 0.0f, 0.0f};
        s->view->velocity = {0.0f, 0.0f, 0.0f};
        return code > 1 ? code : 1;
    }
    // In action 1 a corner of several walls leaves at most 60 percent of the walking speed, so the
    // player does not jitter between them at full pace.
    if (s->work->mode == 1 && pass.walls > 1 && !(c.flags & LandBitWallKind)) {
        q->movement = {0.0f, 0.0f, 0.0f};
        LandLimitSpeed(&s->view->velocity, cw->physics.walkSpeed * 0.6f);
        return code > 1 ? code : 1;
    }
    if (pass.nearestWall < VecLength(q->movement)) LandShortenMove(q, pass.nearestWall);
    return code;
}

// Candidates the pre-pass passes over.
bool LandSkipped(const PlayerLandStep* s, const LandCandidate& c, bool groundOnlyCounts) {
    if (c.flags & LandBitWater) return true;
    if (groundOnlyCounts && (c.flags & LandBitGroundOnly) && !s->groundBefore) return true;
    // Land that belongs to an object counts only while its owner has a work with flag 0x100 set.
    // Land without an owner is not subject to this.
    return c.owner && (!c.owner->work || !(c.owner->work->flags & 0x100));
}

// The player's forward axis in world terms (backward when it moves backward).
KwVector LandForward(const PlayerLandStep* s) {
    return PlayerAxisToWorld(s->work, {s->cw->localVelocity.x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f});
}

// Fixes the query's facing normal of an upright chosen hit to the axis it stands on.
void LandQueryFixAxisNormal(PlayerLandStep* s) {
    // Copies the normal and both tilt angles of the chosen hit into the query. An index outside
    // the hit list leaves the query as it is.
    LandSphereQuery* q = s->q;
    if (q->chosenHit < 0 || q->chosenHit >= q->hitCount) return;
    const LandSphereHit& h = LandSphereHitList()[q->chosenHit];
    q->facingNormal = h.facingNormal;
    q->angleX = h.angleX;
    q->angleZ = h.angleZ;
}

// A wall in front within a step: the resolved point stays when there is one.
bool LandWallAhead(const PlayerLandStep* s) {
    const LandSphereHit* hits = LandSphereHitList();
    const KwVector forward = LandForward(s);
    // Only walls whose normal lies within 60 degrees of straight against the forward axis count,
    // so one brushed at the side does not.
    for (int i = 0; i < s->q->hitCount; ++i)
        if (!PlayerLandIsFloorHit(s, hits[i].facingNormal) && VecDot(hits[i].facingNormal, forward) < -0.5f) return true;
    return false;
}

// Looks again, from where the sphere met the land, for a floor to step or
// curve onto; 1 when it found one (the query then holds it).
int LandReprobe(PlayerLandStep* s, const LandCandidate& c) {
    // Tries a second, smaller sphere at the place the first test led to. On success the query
    // describes the new floor but keeps the radius and move it came with; on failure it is
    // restored whole, so the caller can go on treating the first hit as a wall.
    CharacterWork* cw = s->cw;
    const PlayerPhysics& ph = cw->physics;
    LandSphereQuery* q = s->q;
    LandQueryFixAxisNormal(s);
    // Has to be asked before the new test, which overwrites the shared hit list.
    const bool wall = LandWallAhead(s);
    const LandSphereQuery saved = *q;
    KwVector snap = s->snap;
    // Near land with the upright bit the offset is rebuilt from the ground normal instead of the
    // tilt angles. Character 8 uses a fixed height of 4 here in place of its own.
    if (s->movingLand && !(s->status & PlayerStatusPath)) {
        const float half = (cw->characterId == 8 ? 4.0f : ph.height) * 0.5f;
        snap = PlayerLandToWorld(s, {0.0f, half - PlayerGroundSnapOffset(s), 0.0f}, true);
    }
    // The push of the first test is applied to the player's position, and the lowered offset is
    // added. If the sphere was pushed 2 units along x, the probe starts 2 units along x from the
    // feet, raised by `snap`.
    q->centre = VecAdd(VecAdd(VecSub(q->pushedCentre, saved.centre), PlayerPosition(s->work)), snap);
    if (c.flags & LandBitUpright) {
        // For upright land the probe is placed at the end of the slide and tested without a sweep.
        // Otherwise a steep face with at least one unit of slide left is swept along that slide,
        // and in the remaining case the old move is used again.
        q->centre = VecAdd(q->centre, q->moveAlongSurface);
        q->movement = {0.0f, 0.0f, 0.0f};
    } else if (PlayerLandAngle(q->facingNormal, q->up) > 0x2bff && VecLength(q->moveAlongSurface) >= 1.0f) {
        q->movement = q->moveAlongSurface;
    }
    // The probe's radius grows with speed from 4.1 at `walkSpeed` to 5.1 at `rushSpeed`; halfway
    // between them it is 4.6. The division is reached only with the speed strictly between the
    // two, so the divisor is positive.
    const float speed = cw->localVelocity.x;
    if (speed >= ph.rushSpeed || (cw->previousContactFlags & LandBitUpright) ||
        (cw->localVelocity.y <= 0.0f && (c.flags & LandBitUpright))) {
        q->radius = 5.1f;
    } else if (speed > ph.walkSpeed && speed < ph.rushSpeed) {
        q->radius = 4.1f + (speed - ph.walkSpeed) / (ph.rushSpeed - ph.walkSpeed);
    } else {
        q->radius = 4.1f;
    }
    const bool hit = PlayerLandTest(c, q) != 0;
    // A reference into the query, so it reads the normal of the new hit, and would read the old
    // one again once the query is restored.
    const KwVector& n = q->facingNormal;
    const bool wallHit = hit && PlayerLandAngle(n, q->up) > 0x2c00 && !PlayerLandMoreUpward(s, n) && !(c.flags & LandBitUpright);
    // A surface facing along gravity is a ceiling to an airborne player and must not be taken as
    // floor.
    const bool downward = hit && VecDot(n, Gravity.direction) > 0.0f && !s->groundBefore;
    if (!hit || wallHit || downward) {
        *q = saved;
        return 0;
    }
    q->radius = saved.radius;
    q->movement = saved.movement;
    // With a wall ahead the first resolved point is kept, because moving onto the new plane could
    // carry the sphere into that wall.
    if (wall) {
        q->pushedCentre = saved.pushedCentre;
        q->moveAlongSurface = saved.moveAlongSurface;
    } else {
        // The resolved point on the new hit's plane.
        const KwVector toPlane = VecSub(q->contact, saved.pushedCentre);
        // Moves the centre along the normal until it is exactly one radius off the new plane. With
        // the plane at height 0, a centre at 7 and a radius of 5, the shift is -7 + 5 = -2 and the
        // centre ends at 5.
        q->pushedCentre = VecAdd(saved.pushedCentre, VecScale(n, VecDot(toPlane, n) + saved.radius));
    }
    LandQueryFixAxisNormal(s);
    return 1;
}

// Turns the remaining slide along the line where the wall and the ground meet, keeping its length.
// It reads `cw->wallNormal`, which must already hold the current wall. Characters 6 and 7 do not
// slide this way, and a player that was airborne does so only when the slide is longer than
// `walkSpeed`.
void LandWallSlide(PlayerLandStep* s) {
    CharacterWork* cw = s->cw;
    LandSphereQuery* q = s->q;
    if (cw->characterId == 6 || cw->characterId == 7) return;
    const float p = VecLength(q->moveAlongSurface);
    if (!s->groundBefore && !(p > cw->physics.walkSpeed)) return;
    KwVector line = VecCross(cw->wallNormal, cw->groundNormal);
    // A short cross product means that wall and ground are nearly parallel. It is left unscaled,
    // so the slide shrinks instead of following an ill-defined line at full length.
    if (VecLength(line) >= 0.15f) line = VecUnit(line);
    // The cross product may point either way along the wall; the sign is chosen to follow the
    // present slide.
    if (VecDot(line, q->moveAlongSurface) < 0.0f) line = VecScale(line, -1.0f);
    const KwVector oldDir = VecUnit(q->moveAlongSurface);
    q->moveAlongSurface = VecScale(line, p);
    if (cw->previousContactFlags & LandBitSloped) s->view->velocity = VecScale(line, VecLength(s->view->velocity));
    // A tiny slide has no dependable direction, so the heading follows only above 0.2.
    if (p > 0.2f) PlayerLandFollowMotion(s, oldDir, VecUnit(line));
}

// Resolves a hit that was not accepted as floor and returns the contact code. The early returns
// for surfaces the player is not moving into leave its position and remaining move untouched. The
// other ways out place it at the resolved point and leave the slide in `q->movement` for the next
// candidate.
int LandWallResponse(PlayerLandStep* s, std::uint32_t bits, int code) {
    CharacterWork* cw = s->cw;
    TaskWork* work = s->work;
    LandSphereQuery* q = s->q;
    const KwVector& n = q->facingNormal;
    cw->wallNormal = n;
    const int action = work->mode;
    // The ground bit was cleared at the start of the step, so this branch also serves a player
    // that was on the ground but has not met its floor yet in this step.
    if (!(work->flags & PlayerStatusGround)) {
        if (action == 56) {
            q->moveAlongSurface = {0.0f, 0.0f, 0.0f};
            cw->localVelocity = {0.0f, 0.0f, 0.0f};
            code = 1;
        } else {
            // Points back against the travel, or along the own backward axis while
            // `PlayerHoldAligned` is set. The angle to the wall's normal is then 0 for a head-on
            // hit, 0x4000 for a grazing one and more when moving away.
            KwVector d = PlayerHoldAligned ? PlayerAxisToWorld(work, {-1.0f, 0.0f, 0.0f})
                                           : VecUnit(VecScale(s->view->velocity, -1.0f));
            const int a = PlayerLandAngle(d, n);
            if (!(bits & LandBitWallKind)) {
                // Rising, with a surface facing within 22.5 degrees of straight down in the
                // player's own frame.
                if (cw->localVelocity.y > 0.0f && VecDot(q->up, n) < kwGetCosine(0x7000)) {
                    // A ceiling bumped on the way up.
                    const KwVector& up = q->up;
                    // Only the part along the up axis is removed, so the player keeps drifting
                    // under the ceiling: with up along y, a slide of (2, 3, 0) becomes (2, 0, 0).
                    q->moveAlongSurface = VecSub(q->moveAlongSurface, VecScale(up, VecDot(q->moveAlongSurface, up)));
                    s->view->velocity = VecSub(s->view->velocity, VecScale(up, VecDot(s->view->velocity, up)));
                    // Puts the counter at its full number of frames, as though the jump button had
                    // been held for all of them.
                    cw->jumpHoldCounter = static_cast<std::uint16_t>(cw->physics.jumpHoldFrames);
                    code = 1;
                } else if ((cw->characterId == 4 || cw->characterId == 5) && a <= 0x3400 && !(bits & 0x1080)) {
                    code = 1;
                } else if (a < 0x4000) {
                    if (s->wedged) q->moveAlongSurface = {0.0f, 0.0f, 0.0f};
                    if (s->groundBefore) LandWallSlide(s);
                } else if (cw->localVelocity.y >= -cw->physics.weight) {
                    return code;
                }
            } else {
                if (a > 0x4000) return code;
                code = 1;
                // On stage 43 only the vertical part of the slide survives, and the wall slide
                // with its turn of the heading is skipped.
                if (static_cast<std::int16_t>(StageNumber) == 43) {
                    q->movement = {0.0f, q->moveAlongSurface.y, 0.0f};
                    q->centre = q->pushedCentre;
                    PlayerSetPosition(work, VecSub(q->pushedCentre, s->body));
                    return code;
                }
                LandWallSlide(s);
            }
        }
    } else {
        // A floor has been accepted already. The angle is now taken between the wall's normal and
        // the line from the feet to the resolved centre, not the direction of travel.
        KwVector d = VecUnit(VecSub(q->pushedCentre, PlayerPosition(work)));
        const int a = PlayerLandAngle(d, n);
        const float speed = cw->localVelocity.x;
        if (!(bits & LandBitWallKind)) {
            if (speed < 15.0f) {
                if (a <= 0x1000 && speed >= cw->physics.dashSpeed) {
                    code = (bits & LandBitHardWall) ? 2 : 1;
                    if (code == 1) LandWallSlide(s);
                } else if (a <= 0x4000) {
                    code = 1;
                    LandWallSlide(s);
                }
            } else {
                // At a speed of 15 or more there is no slide: whatever the angle, both the slide
                // and the own-frame velocity are cleared. The code becomes 2 only for a hard wall
                // and otherwise stays as it came in.
                if (bits & LandBitHardWall) code = 2;
                q->moveAlongSurface = {0.0f, 0.0f, 0.0f};
                cw->localVelocity = {0.0f, 0.0f, 0.0f};
            }
        } else {
            if (a > 0x4000) return code;
            code = 1;
            LandWallSlide(s);
        }
    }
    q->centre = q->pushedCentre;
    // The feet are found by taking the body offset off the sphere centre. Action 56 takes off the
    // lowered offset instead, so it ends up higher by the snap distance.
    KwVector position = VecSub(q->pushedCentre, s->body);
    if (action == 56) position = VecSub(q->pushedCentre, s->snap);
    PlayerSetPosition(work, position);
    // What is left of the slide becomes the move for the next candidates, and PlayerLandCollide
    // adds the rest to the position at the end. Actions 10 and 13 may carry over at most 3 units.
    q->movement = q->moveAlongSurface;
    if ((action == 10 || action == 13) && VecLength(q->movement) > 3.0f)
        q->movement = VecScale(VecUnit(q->movement), 3.0f);
    return code;
}

// Walls met while landing on a floor.
int LandFloorStep(PlayerLandStep* s, const LandCandidate& floor) {
    // Returns 0 when no wall matters, 1 when the player was slowed or turned along one, and 2 for
    // a head-on hit at dash speed or above.
    CharacterWork* cw = s->cw;
    LandSphereQuery* q = s->q;
    const LandSphereHit* hits = LandSphereHitList();
    const KwVector dir = VecUnit(q->movement);
    float nearest = 1000.0f;
    KwVector wall = {0.0f, 0.0f, 0.0f};
    bool any = false;
    for (int i = 0; i < q->hitCount; ++i) {
        const LandSphereHit& h = hits[i];
        if (PlayerLandIsFloorHit(s, h.facingNormal) || (floor.flags & LandBitUpright)) continue;
        const float m = VecDot(h.facingNormal, dir);
        // Only walls being moved into count, and then only when met within about 8.4 degrees of
        // head-on or with more than 4.5 units of the move going into them.
        if (!(m < 0.0f && (m < -kwGetCosine(0x600) || VecDot(q->movement, h.facingNormal) < -4.5f))) continue;
        const float distance = LandDistance(q->centre, h.contact);
        if (!any || distance < nearest) {
            nearest = distance;
            wall = h.facingNormal;
        }
        any = true;
    }
    if (!any) return 0;
    KwVector& v = s->view->velocity;
    if (PlayerLandShrunken(cw) && !(floor.flags & LandBitStopsShrunken)) {
        q->moveAlongSurface = {0.0f, 0.0f, 0.0f};
        v = {0.0f, 0.0f, 0.0f};
        return 0;
    }
    const float p = VecLength(q->moveAlongSurface);
    // A wall farther away than the slide reaches needs no answer in this step. A nearer one cuts
    // the slide to its distance.
    if (nearest >= p || (cw->previousContactFlags & LandBitUpright)) return 0;
    q->moveAlongSurface = VecScale(VecUnit(q->moveAlongSurface), nearest);
    if (VecIsZero(q->moveAlongSurface)) return 0;
    cw->wallNormal = wall;
    if (VecIsZero(v)) return 1;
    const KwVector unitV = VecUnit(v);
    // More than 22.5 degrees off head-on, the player keeps its full speed but is turned along the
    // line where wall and floor meet. Closer to head-on it is slowed or stopped below.
    if (PlayerLandAngle(unitV, VecScale(wall, -1.0f)) > 0x1000) {
        const KwVector line = PlayerPlanesLine(wall, q->facingNormal, v);
        const float speed = VecLength(v);
        v = VecScale(line, speed);
        q->moveAlongSurface = v;
        s->work->rotation[1] = PlayerAtan2(line.z, line.x);
        // More than 135 degrees from the direction held in the view means the line points
        // backwards, so half a turn is added and the player does not spin round.
        if (GetAngleDistance(s->work->rotation[1], s->view->angles[1]) > 0x6000) s->work->rotation[1] += 0x8000;
        s->view->angles[1] = s->work->rotation[1];
        return 1;
    }
    if (cw->localVelocity.x < cw->physics.dashSpeed) {
        // A player faster than `walkSpeed` drops to a fifth of it, while a slower one keeps its
        // speed. With a walking speed of 1, a speed of 3 becomes 0.2 and one of 0.8 stays.
        if (VecLength(v) > cw->physics.walkSpeed) LandLimitSpeed(&v, cw->physics.walkSpeed * 0.2f);
        return 1;
    }
    q->moveAlongSurface = {0.0f, 0.0f, 0.0f};
    return 2;
}

// Shifts the player 3 units off the face and adds horizontal speed away from it. The vertical
// speed is left alone, so the fall goes on as before.
void LandPushOffSteep(PlayerLandStep* s) {
    const KwVector& n = s->q->normal;
    PlayerSetPosition(s->work, VecAdd(PlayerPosition(s->work), VecScale(n, 3.0f)));
    s->view->velocity.x += n.x * 2.0f;
    s->view->velocity.z += n.z * 2.0f;
}

// Local flags of one candidate in the main pass.
struct LandMainBits {
    // `valid` and `ahead` are needed to take a surface as floor, unless it is more upward than the
    // player, and without `clear` it becomes a wall. `settled` means that no second probe is
    // needed. `steep` marks a face beyond 62 degrees from the own up axis that still faces against
    // gravity.
    bool valid = true;
    bool ahead = true;
    bool clear = true;
    bool settled = false;
    bool steep = false;
};

} // namespace

// Projects the centre onto the plane through the chosen hit's contact with the
// up axis as normal, then lifts it by B.
KwVector PlayerLandSettleCentre(const PlayerLandStep* s, KwVector centre) {
    // However deep the lowered sphere reached, the result stands the body offset above the
    // contact. With up vertical, a contact at height 2, a centre at 4.5 and half a height of 5,
    // the centre drops to 2 and ends at 7.
    const LandSphereQuery* q = s->q;
    const KwVector& contact = q->chosenHit >= 0 && q->chosenHit < q->hitCount ? LandSphereHitList()[q->chosenHit].contact : q->contact;
    centre = VecSub(centre, VecScale(q->up, VecDot(VecSub(centre, contact), q->up)));
    return VecAdd(centre, s->body);
}

// Writes the candidates in the order the main pass takes them: the remembered one first, the last
// floor model at the end, the others between. With four candidates, number 1 remembered, number 2
// the last floor and no ground object, the order is 1, 3, 0, 2. `order` needs room for `used`
// entries.
int PlayerLandOrder(PlayerLandStep* s, const LandCandidate* local, int used, int remembered, LandCandidate* order) {
    CharacterWork* cw = s->cw;
    int n = 0;
    if (remembered >= 0) order[n++] = local[remembered];
    // Read before `groundObject` is cleared below, which is set again only when a floor with an
    // owner is accepted.
    const bool backwards = cw->groundObject == nullptr;
    for (int k = 0; k < used; ++k) {
        const int i = backwards ? used - 1 - k : k;
        if (i == remembered || local[i].root == cw->lastFloorModel) continue;
        order[n++] = local[i];
    }
    for (int i = 0; i < used; ++i)
        if (i != remembered && local[i].root == cw->lastFloorModel) order[n++] = local[i];
    s->q->centre = VecAdd(PlayerPosition(s->work), s->body);
    // Rebuilt from the velocity, so a stop or slowdown from the pre-pass takes effect in the main
    // pass.
    s->q->movement = VecAdd(s->view->velocity, cw->carryMove);
    cw->groundObject = nullptr;
    return n;
}

// The airborne counterpart of the ground pre-pass. It returns 1 when a floor was met or a
// curled-up player was stopped by fixed land, and the candidate is then tried first in the main
// pass. Walls alone give 0, though several of them still mark the player as wedged.
int PlayerLandPrePassAir(PlayerLandStep* s, const LandCandidate& c) {
    LandSphereQuery* q = s->q;
    const LandSphereHit* hits = LandSphereHitList();
    const KwVector dir = VecUnit(q->movement);
    LandPrePass pass;
    for (int i = 0; i < q->hitCount; ++i) {
        const LandSphereHit& h = hits[i];
        const float distance = LandDistance(q->centre, h.contact);
        if (PlayerLandIsFloorHit(s, h.facingNormal)) {
            ++pass.floors;
            if (distance < pass.nearestFloor) pass.nearestFloor = distance;
            continue;
        }
        if (VecDot(h.facingNormal, dir) >= -0.2f) continue;
        if (pass.walls == 0 || VecDot(h.facingNormal, pass.wallNormal) < 1.0f) ++pass.walls;
        if (distance < pass.nearestWall) {
            pass.nearestWall = distance;
            pass.wallNormal = h.facingNormal;
        }
    }
    if (pass.walls > 1 && !LandWedgeExempt(s)) s->wedged = true;
    if (pass.walls > 0 && PlayerLandShrunken(s->cw) && !c.owner) {
        q->movement = {0.0f, 0.0f, 0.0f};
        s->view->velocity = {0.0f, 0.0f, 0.0f};
        return 1;
    }
    if (pass.floors == 0) return 0;
    if (pass.nearestFloor < VecLength(q->movement)) LandShortenMove(q, pass.nearestFloor);
    return 1;
}

// Different pairs of tilt angles can describe the same surface; this picks the pair nearer to the
// present pose so that the player does not flip over. True means that the caller must also turn
// the heading by half a turn to match.
bool PlayerLandContinuousTilts(const PlayerLandStep* s, Angle* tiltX, Angle* tiltZ, const KwVector& n, bool full) {
    const TaskWork* work = s->work;
    if (GetAngleDistance(*tiltZ, work->rotation[2]) > 0x4000) *tiltZ += 0x8000;
    if (n.y <= 0.0f && std::abs(static_cast<std::int16_t>(*tiltZ)) < 0x4000) *tiltX = 0x8000 - *tiltX;
    if (!full) return false;
    // Covers steep x tilts around -0x3800 with the z tilt almost half round. A pair of -0x3800 and
    // 0x7800 becomes -0x4800 and 0x0800, which stands for the same pose only together with the
    // half turn of the heading.
    if (std::abs(static_cast<std::int16_t>(*tiltX + 0x3800)) <= 0x1000 && std::abs(static_cast<std::int16_t>(*tiltZ)) > 0x7000) {
        *tiltX = -0x8000 - *tiltX;
        *tiltZ = 0x8000 - *tiltZ;
        return true;
    }
    return false;
}

void PlayerTiltToFloor(PlayerLandStep* s, Angle tiltX, Angle tiltZ, const KwVector& n) {
    TaskWork* work = s->work;
    const CharacterWork* cw = s->cw;
    const PlayerPhysics& ph = cw->physics;
    const float speed = cw->localVelocity.x;
    int step;
    if (PlayerLandMoreUpward(s, n) || !s->groundBefore || (s->status & PlayerStatusPath)) step = 0x10000;
    else if (cw->contactFlags & LandBitSurfaceGravity) step = 0x400;
    else if (speed >= ph.rushSpeed) step = 0x10000;
    else if (speed >= ph.runSpeed) step = 0x2000;
    else if (speed >= ph.jogSpeed) step = 0x1500;
    else if (speed >= ph.walkSpeed) step = 0x1000;
    else step = 0x400;
    work->rotation[0] = StepAngleToward(tiltX, step, work->rotation[0]);
    work->rotation[2] = StepAngleToward(tiltZ, step, work->rotation[2]);
}

// Carries the sphere centre and the player's angles along with the object underfoot. The result
// tells only whether the record's displacement was nonzero; a move made by the callback alone does
// not count.
bool PlayerRideGroundObject(PlayerLandStep* s, KwVector* centre) {
    CarryRecord* carry = CarryRecordFor(s->cw->groundObject, s->cw->playerNumber);
    if (!carry) return false;
    TaskWork* work = s->work;
    if (carry->callback) {
        // The callback works on the task's position, so the feet are put there for the call and
        // the result is read back into the centre. The old position is then restored, because the
        // caller measures the distance from it and decides itself whether to move.
        const KwVector saved = PlayerPosition(work);
        PlayerSetPosition(work, VecSub(*centre, s->body));
        if (s->cw->playerNumber >= 0 && s->cw->playerNumber < PlayerArraySize && PlayerTasks[s->cw->playerNumber])
            carry->callback(PlayerTasks[s->cw->playerNumber]);
        *centre = VecAdd(PlayerPosition(work), s->body);
        PlayerSetPosition(work, saved);
    }
    *centre = VecAdd(*centre, carry->displacement);
    for (int i = 0; i < 3; ++i) work->rotation[i] = (work->rotation[i] + carry->rotationDelta[i]) & 0xFFFF;
    return !VecIsZero(carry->displacement);
}

// True means the step back has been applied and the caller must not add the remaining move. It
// needs a player that was on the ground, in control, not rising, at `jogSpeed` or less and on a
// gentle slope.
bool PlayerLandLedgeHold(PlayerLandStep* s, bool checkSlippery) {
    CharacterWork* cw = s->cw;
    TaskWork* work = s->work;
    if (!s->groundBefore || (s->status & PlayerStatusNoControl)) return false;
    float magnitude = 0.0f;
    const bool input = PlayerGetStickInput(work, cw, nullptr, &magnitude) != 0;
    // Without input the player is held. With input it is held only while the stick is at 0.9 or
    // less and no control lock runs, so a fully pushed stick walks off the edge.
    if (input && !(magnitude <= 0.9f && cw->controlLockTimer == 0)) return false;
    if (cw->localVelocity.y > 0.0f || cw->localVelocity.x > cw->physics.jogSpeed) return false;
    if (checkSlippery && (cw->previousContactFlags & (LandBitSlippery | LandBitVerySlippery | LandBitHalfGrip))) return false;
    if (!(cw->slopeCos > 0.7f)) return false;
    // A slow walker at a ledge steps back instead of dropping off.
    PlayerSetPosition(work, VecSub(PlayerPosition(work), VecScale(s->view->velocity, 0.5f)));
    // Cleared only after the step back above, which is measured from it.
    s->view->velocity = {0.0f, 0.0f, 0.0f};
    PlayerApplyContactFlags(cw, work, 0);
    return true;
}

// Turns the heading by the angle between the two directions about the ground normal, or about the
// world's vertical when there is none. A result more than 135 degrees from the view's angle is
// turned half round, and both headings end up equal.
void PlayerLandFollowMotion(PlayerLandStep* s, const KwVector& oldDir, const KwVector& newDir) {
    TaskWork* work = s->work;
    const KwVector axis = VecIsZero(s->cw->groundNormal) ? KwVector{0.0f, 1.0f, 0.0f} : s->cw->groundNormal;
    work->rotation[1] = (work->rotation[1] + PlayerTurnBetween(oldDir, newDir, axis)) & 0xFFFF;
    if (GetAngleDistance(work->rotation[1], s->view->angles[1]) > 0x6000) work->rotation[1] = (work->rotation[1] + 0x8000) & 0xFFFF;
    s->view->angles[1] = work->rotation[1];
}

int PlayerLandCollide(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerLandStep step;
    PlayerLandStep* s = &step;
    const int count = PlayerLandBegin(s, work, velocity, cw, (cw && (cw->previousContactFlags & LandBitUpright)));
    if (count < 0) return 0;
    if (count == 0) return PlayerLandNothing(s, 0);
    LandSphereQuery* q = s->q;

    // Pre-pass: walls ahead before moving; the candidates worth a closer look.
    const LandCandidate* list = LandCandidateList();
    LandCandidate local[PlayerLandCandidateMax];
    int used = 0;
    int remembered = -1;
    int code = 0;
    // Candidates the sphere misses here are kept as well, since the main pass starts from another
    // centre and may still meet them. The loop ends once the local array is full.
    for (int i = 0; i < count && used < PlayerLandCandidateMax; ++i) {
        const LandCandidate& c = list[i];
        if (LandSkipped(s, c, true)) continue;
        if (PlayerLandTest(c, q)) {
            bool hit = false;
            if (!s->groundBefore) {
                hit = PlayerLandPrePassAir(s, c) == 1;
            } else {
                const int r = LandPrePassGround(s, c, &hit);
                if (r > code) code = r;
            }
            // The index this candidate is about to take in `local`. When several qualify, the last
            // one is remembered.
            if (hit) remembered = used;
        }
        if (c.flags & LandBitUpright) s->movingLand = true;
        local[used++] = c;
    }
    if (used == 0) return PlayerLandNothing(s, code);

    LandCandidate order[PlayerLandCandidateMax];
    const int n = PlayerLandOrder(s, local, used, remembered, order);
    const KwObject* floorModel = nullptr;
    bool floorStepped = false;
    const bool noControl = PlayerHasNoControl(work, cw);
    // Each test starts from the centre and the move the previous candidate left. After an accepted
    // floor the move is zero, so the later ones only check for overlap unless a wall sets a new
    // slide.
    for (int i = 0; i < n; ++i) {
        const LandCandidate& c = order[i];
        if (!PlayerLandTest(c, q)) continue;
        LandMainBits bits;
        // A copy, because a second probe may replace the query's normal. `P` below is a reference
        // and follows such a change.
        KwVector nrm = q->facingNormal;
        const KwVector& P = q->moveAlongSurface;
        // Once one model is the floor, a surface of another is refused as floor when reaching it
        // means moving against its normal or farther than the player's height. A step upward onto
        // upright land is exempt from the first test.
        if (floorModel && floorModel != c.root) {
            KwVector p = s->movingLand ? VecSub(VecAdd(q->contact, P), PlayerPosition(work))
                                       : VecSub(VecSub(VecAdd(q->pushedCentre, P), s->body), PlayerPosition(work));
            const float length = VecLength(p);
            if (length > 0.0f) {
                p = VecScale(p, 1.0f / length);
                const bool skip = (c.flags & LandBitUpright) && p.y > 0.0f;
                if ((!skip && VecDot(p, nrm) < -0.2f) || length > cw->physics.height) bits.valid = false;
            }
        }
        // With a floor already taken in this step, a contact clearly behind the player cannot
        // become another one.
        if ((work->flags & PlayerStatusGround) && !(s->status & PlayerStatusPath)) {
            KwVector r = VecSub(VecAdd(q->contact, P), q->centre);
            if (s->movingLand) r.y = 0.0f;
            r = VecUnit(r);
            const KwVector f = LandForward(s);
            if (VecDot(f, r) < -0.4f && !(s->movingLand && std::fabs(f.y) == 1.0f)) bits.ahead = false;
        }
        if (s->groundBefore && !(s->status & PlayerStatusPath) && !(cw->previousContactFlags & LandBitUpright)) {
            const KwVector v = VecUnit(s->view->velocity);
            const KwVector qq = VecAdd(VecSub(VecAdd(q->contact, P), q->centre), s->snap);
            if (VecLength(qq) > 1.0f && VecDot(v, qq) < 0.0f) bits.clear = false;
        }
        int a = PlayerLandAngle(nrm, q->up);
        bool reprobed = false;
        bool reprobeFloor = false;
        if (a <= 0x2c00) {
            // Level ground under a runner counts as settled too: the contact
            // then lies exactly under the feet.
            bits.settled = VecIsZero(P) ||
                           (s->groundBefore && VecDot(P, VecSub(q->contact, PlayerPosition(work))) >= 0.0f);
        } else if (VecDot(nrm, Gravity.direction) < 0.0f) {
            // Measured again from the world's vertical, so the limit of 62 degrees in the floor
            // test below then applies to the true slope of the face and not to the player's tilt.
            a = PlayerLandAngle(nrm, {0.0f, 1.0f, 0.0f});
            bits.settled = bits.steep = true;
        } else {
            reprobed = true;
            reprobeFloor = LandReprobe(s, c) != 0;
            nrm = q->facingNormal;
            a = PlayerLandAngle(nrm, q->up);
            bits.settled = true;
        }
        const float ng = VecDot(nrm, Gravity.direction);
        const bool floorTest =
            PlayerLandMoreUpward(s, nrm) ||
            (a <= 0x2c00 && bits.valid && bits.ahead && !(noControl && ng >= 0.0f && !s->groundBefore)) ||
            ((c.flags & LandBitUpright) && bits.valid && bits.ahead);
        // Any one of these makes the surface a wall. The pair `groundTwoAgo` and not
        // `groundBefore` is the first update after leaving the ground, when landing again at once
        // would undo the take-off.
        bool wall = (work->flags & PlayerStatusGroundFollow) || (c.flags & (LandBitHardWall | LandBitWallKind)) || !floorTest ||
                    (s->groundTwoAgo && !s->groundBefore) || !bits.clear || (ng > 0.0f && !s->groundBefore);
        if (!wall && !bits.settled) {
            if (!reprobed) reprobeFloor = LandReprobe(s, c) != 0;
            if (!reprobeFloor) wall = true;
            nrm = q->facingNormal;
        }
        if (!wall) {
            const bool action6 = work->mode == 6;
            const bool upright = (c.flags & LandBitUpright) != 0;
            const float worldSpeed = VecLength(s->view->velocity);
            // A player moving off the surface at `jogSpeed` or more, within about 59 degrees of
            // its normal, is leaving it and must not be pulled back. In action 6 this applies to
            // upright land only, in the others to all but upright land.
            if (worldSpeed >= cw->physics.jogSpeed && (action6 ? upright : !upright) &&
                VecDot(VecUnit(s->view->velocity), nrm) > 0.52f && !bits.steep)
                wall = true;
        }
        // A player that was on the ground and is now rising in its own frame is jumping off, so
        // the surface must not catch it again unless it is steep.
        if (!wall && !(cw->localVelocity.y <= 0.0f || !s->groundBefore || bits.steep)) wall = true;
        if (wall) {
            code = LandWallResponse(s, c.flags, code);
            continue;
        }

        // Floor step.
        floorModel = c.root;
        floorStepped = true;
        const int r = LandFloorStep(s, c);
        // The first nonzero code is kept, except that a 2 from the floor step overrides it.
        if (code == 0) code = r;
        else if (r == 2) code = 2;
        Angle tiltX = q->angleX, tiltZ = q->angleZ;
        const KwVector& horizontal = s->view->velocity;
        // A player at rest keeps its tilt unless the new floor is more upward than the old one, so
        // it does not rock between neighbouring polygons.
        const bool standing = s->groundBefore && horizontal.x == 0.0f && horizontal.z == 0.0f &&
                              !(VecDot(nrm, Gravity.direction) < VecDot(cw->groundNormal, Gravity.direction));
        if (c.flags & LandBitUpright) {
            work->rotation[0] = work->rotation[2] = 0;
        } else if (!(c.flags & (LandBitSlippery | LandBitVerySlippery | LandBitHalfGrip))) {
            if (bits.steep) {
                // When the z tilt would jump by more than a right angle, the heading and the
                // view's heading are turned half round with it, which keeps the two in step.
                if (s->groundBefore && GetAngleDistance(tiltZ, work->rotation[2]) > 0x4000) {
                    work->rotation[1] += 0x8000;
                    s->view->angles[1] += 0x8000;
                }
                work->rotation[0] = tiltX;
                work->rotation[2] = tiltZ;
            } else if (!standing) {
                if (PlayerLandContinuousTilts(s, &tiltX, &tiltZ, nrm, true)) {
                    work->rotation[1] += 0x8000;
                    s->view->angles[1] += 0x8000;
                }
                PlayerTiltToFloor(s, tiltX, tiltZ, nrm);
            }
        } else if (!standing) {
            PlayerTiltToFloor(s, tiltX, tiltZ, nrm);
        }
        if (code == 0) {
            // The tilt has just changed, so the up axis and both offsets must be renewed together
            // before the centre is settled. After a wall contact the old ones stay in use.
            q->up = PlayerAxisToWorld(work, {0.0f, 1.0f, 0.0f});
            PlayerLandOffsets(s, false);
        }
        s->view->angles[0] = q->angleX;
        s->view->angles[2] = q->angleZ;
        cw->groundNormal = nrm;
        // The rest of the move is spent by settling the centre; left in place, it would be added a
        // second time at the end.
        q->movement = {0.0f, 0.0f, 0.0f};
        if (s->wedged) q->moveAlongSurface = {0.0f, 0.0f, 0.0f};
        KwVector centre = PlayerLandSettleCentre(s, VecAdd(q->pushedCentre, q->moveAlongSurface));
        bool objectMoved = false;
        if (c.owner) {
            cw->groundObject = c.owner;
            objectMoved = PlayerRideGroundObject(s, &centre);
        }
        q->centre = centre;
        const KwVector next = VecSub(centre, s->body);
        const float away = LandDistance(next, PlayerPosition(work));
        // A landing player (still falling in its own frame) is put onto the
        // floor as well; else it would hover where its last fall step ended.
        const bool moving = objectMoved || cw->localVelocity.x != 0.0f || cw->localVelocity.z != 0.0f ||
                            cw->localVelocity.y < 0.0f || away > 1.0f || PlayerHoldAligned;
        if (moving && (away > 0.0001f || PlayerHoldAligned)) PlayerSetPosition(work, next);
        // The ground bit needs speed, an up axis within about 70 degrees of opposing gravity, or
        // upright land. A slow player beyond that limit loses its hold.
        if (std::fabs(cw->localVelocity.x) >= 1.85f || VecDot(q->up, Gravity.direction) < -0.34f || (c.flags & LandBitUpright)) {
            work->flags |= PlayerStatusGround;
            PlayerApplyContactFlags(cw, work, c.flags);
        } else {
            // Too steep for a slow player: it is pushed off.
            PlayerApplyContactFlags(cw, work, 0);
            if (cw->localVelocity.x > 0.0f) LandPushOffSteep(s);
        }
    }
    // The floor model is remembered so that the next step tries it last. The added move is zero
    // unless a wall met after the floor left a slide.
    if (floorStepped) {
        cw->lastFloorModel = floorModel;
        PlayerSetPosition(work, VecAdd(PlayerPosition(work), q->movement));
        return code;
    }
    if (PlayerLandLedgeHold(s, true)) return code;
    PlayerSetPosition(work, VecAdd(PlayerPosition(work), q->movement));
    PlayerApplyContactFlags(cw, work, 0);
    return code;
}

// Adds the bits to the contact flags and derives weight, drag, acceleration and grip from the
// water state and from `bits`. Grip looks only at the bits of this call, not at the collected
// ones, so passing 0 restores a grip of 1. Ids outside the table fall back to row 0.
void PlayerApplyContactFlags(CharacterWork* cw, TaskWork* work, std::uint32_t bits) {
    if (!cw || !work) return;
    cw->contactFlags |= bits;
    const PlayerPhysics& own = PlayerPhysicsTable[cw->characterId >= 0 && cw->characterId < PlayerPhysicsRowCount ? cw->characterId : 0];
    const PlayerPhysics& kind = PlayerPhysicsTable[cw->modelKind >= 0 && cw->modelKind < PlayerPhysicsRowCount ? cw->modelKind : 0];
    // The player counts as deep only when the water surface is above its full height, not merely
    // above its feet.
    const bool deep = cw->waterSurfaceHeight > work->position.y + cw->physics.height;
    if (deep && (cw->waterFlags & 0x2)) {
        // The gravity is set anew before the weight is scaled, so the factor applies once and does
        // not build up from update to update.
        PlayerSetGravity(cw);
        cw->physics.weight *= cw->characterId == 8 ? 0.5f : 0.45f;
        cw->physics.verticalDrag = own.verticalDrag * 1.5f;
        cw->physics.runAccel = kind.runAccel * 0.65f;
    } else if (deep && (cw->waterFlags & 0x2000)) {
        // From the row values, as the other deep water: scaling the current
        // values would compound every update.
        PlayerSetGravity(cw);
        cw->physics.weight *= 0.6f;
        cw->physics.verticalDrag = own.verticalDrag * 2.0f;
        cw->physics.runAccel = kind.runAccel * 0.45f;
    } else if (!(cw->waterFlags & 0x2002)) {
        PlayerSetGravity(cw);
        cw->physics.verticalDrag = own.verticalDrag;
        cw->physics.runAccel = kind.runAccel;
    }
    // The first match wins, so land with both slippery bits gets 0.15 and not 0.1.
    if (bits & LandBitVerySlippery) cw->grip = 0.15f;
    else if (bits & LandBitSlippery) cw->grip = 0.1f;
    else if (bits & LandBitHalfGrip) cw->grip = 0.5f;
    else if (bits & LandBitHighGrip) cw->grip = 1.5f;
    else cw->grip = 1.0f;
}

// Refreshes the ground and water values that PlayerApplyContactFlags relies on. The probe must run
// first, as `body` refers to the record it fills. Without water the surface height is set to
// `LandNoCeiling`, so it means something only while the water flags are nonzero.
void PlayerProbeGroundAndWater(TaskWork* work, CharacterWork* cw) {
    PlayerGroundProbe(work, cw);
    const GroundProbe& body = cw->groundProbe;
    const std::uint32_t water = body.flagsAbove & LandFlagWater;
    cw->waterFlags = cw->secondWaterFlags = water;
    cw->waterSurfaceHeight = water ? body.heightAbove : LandNoCeiling;
    cw->groundHeight = body.heightBelow;
}
