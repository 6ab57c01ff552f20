// The treasure hunters' ways through the air, over walls and in the water:
// the glide (slow falling speed, bumps that tire it, a turn-about over a
// kill zone), the drill dive, the cling and climb on steep walls with the wall
// jump and the climb over the top, and swimming at the surface and below it.
#include "src/figure/grumbols/GrumbolsInternal.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwVectorMath.h"
#include "src/OBJECT/Object.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

#include <cmath>

namespace {

// A candidate with either of these bits is water to the code below: the sphere probe reports it
// ahead of solid surfaces, and the wall check passes over it.
constexpr std::uint32_t GlideWaterFlags = 0x2002;
// A solid candidate with one of these bits gives a bump however steep it is, so it can't be clung
// to.
constexpr std::uint32_t GlideBumpFlags = 0x8001080;

KwVector GlidePos(const TaskWork* work) { return {work->position.x, work->position.y, work->position.z}; }
// Turns a direction in the body's own axes into world space. The vector comes in by value, so the
// conversion in place leaves the caller's copy alone.
KwVector GlideAxis(const TaskWork* work, KwVector local) {
    CalcVectorLocalToWorld(work, &local);
    return local;
}
// The heading of a level direction (+x is 0, +z a quarter turn).
Angle GlideHeadingOf(float x, float z) {
    return static_cast<Angle>(std::atan2(static_cast<double>(z), static_cast<double>(x)) * kKwAnglePerRadian);
}
KwVector GlideBodyCentre(const TaskWork* work, const CharacterWork* cw) {
    return VecAdd(GlidePos(work), GlideAxis(work, {0.0f, cw->physics.centerHeight, 0.0f}));
}
bool GlideJumpHeld(const CharacterWork* cw) { return GrumbolButtons(cw) && JumpHeld[cw->playerNumber]; }
bool GlideActionHeld(const CharacterWork* cw) { return GrumbolButtons(cw) && ActionHeld[cw->playerNumber]; }
// Tells whether the stick may steer now. Flag 0x4000 shuts it off outright; flag 0x2000 lets it
// through even while controlLockTimer is still running.
bool GlideStickActive(TaskWork* work, CharacterWork* cw) {
    if (work->flags & 0x4000) return false;
    float magnitude = 0.0f;
    PlayerGetStickInput(work, cw, nullptr, &magnitude);
    return magnitude != 0.0f && ((work->flags & 0x2000) || cw->controlLockTimer == 0);
}
void GlideVibrate(const CharacterWork* cw, int power) { VibRequest(cw->playerNumber, 0, 15, power); }
void GlideSoundFor(const TaskWork* work, int id, int frames) {
    const float at[3] = {work->position.x, work->position.y, work->position.z};
    SeRequestAtTimed(id, at, work, 1, 0, frames);
}
void GlideFall(TaskWork* work, GrumbolsWork* gw) {
    GrumbolGo(work, gw, 10, 15, 0x0400);
    gw->actionTimer = 0;
}
void GlideMoveOn(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerMoveCollide(work, velocity, cw);
    PlayerUpdateLocalVelocity(work, velocity, cw);
}
// The glide speed law: forward speed not below 0, +0.15 a frame below 1.5,
// never above 3.5 (the player core's minimum-speed step).
void GlideSpeedLaw(CharacterWork* cw, VelocityWork* velocity) { PlayerApplyAccelMinSpeed(cw, velocity); }

// One sphere probe along the velocity (the glide's and the wall's): the hit
// normal and contact of the surface that decided the result.
struct GlideProbeResult {
    // One of the GrumbolProbe values. GrumbolProbeNone and GrumbolProbeWater mean that the probe
    // has made no move, so the caller decides about it.
    int result;
    KwVector normal;
    KwVector contact;
};

// Gathers the land near a sphere ahead of the body and sorts the first solid hit into bump or
// wall, with water taking precedence. It is not a pure query: a wall hit runs PlayerMoveCollide in
// both uses, and with glide set a bump may also turn the body and shift it. A caller must not
// simply move again after a wall or a bump.
GlideProbeResult GlideSphereProbe(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw, bool glide) {
    CharacterWork* cw = gw;
    GlideProbeResult r = {GrumbolProbeNone, {0.0f, 1.0f, 0.0f}, GlidePos(work)};
    // When the object collision has already moved the body, no land is tested. The glide gets
    // "none" and so makes its ordinary move; the other callers get "bumped", which keeps them from
    // clinging.
    if (work->collision && (work->collision->flags & ColliRecMoved)) {
        if (!glide) r.result = GrumbolProbeBumped;
        return r;
    }
    LandSphereQuery* q = cw->sphereQuery;
    if (!q) return r;
    const float half = cw->physics.height * 0.5f;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    q->radius = half;
    q->up = GlideAxis(work, {0.0f, 1.0f, 0.0f});
    // The sphere is half the body height in radius and sits that far ahead of the centre. With a
    // height of 10 it has radius 5, its back touches the body centre and its front reaches 10
    // units ahead.
    q->centre = VecAdd(GlideBodyCentre(work, cw), VecScale(GlideAxis(work, {1.0f, 0.0f, 0.0f}), half));
    q->movement = view->velocity;
    LandPolygonsGather(q);
    const int count = LandCandidateCount();
    const LandCandidate* list = LandCandidateList();
    if (!list) return r;
    auto hitOf = [&](const LandCandidate& c) {
        if (!c.root) return 0;
        *LandSphereTestOrigin() = {0.0f, 0.0f, 0.0f};
        return LandModelSphereHit(c.root, q, 0);
    };
    // Water gets a pass of its own over the whole list, so that it wins even when a solid
    // candidate comes earlier in the list.
    for (int i = 0; i < count; ++i) {
        if ((list[i].flags & GlideWaterFlags) && hitOf(list[i]) > 0) {
            r.result = GrumbolProbeWater;
            return r;
        }
    }
    // The first solid candidate that is hit decides the result, since each path below the hit test
    // returns. Candidates after it are not looked at.
    for (int i = 0; i < count; ++i) {
        if (list[i].flags & GlideWaterFlags) continue;
        const int hits = hitOf(list[i]);
        if (hits <= 0) continue;
        const LandSphereHit* h = LandSphereHitList();
        r.normal = h[0].normal;
        r.contact = q->contact;
        if (list[i].flags & GlideBumpFlags) {
            if (glide) GrumbolGlideBounce(work, velocity, gw, r.normal);
            r.result = GrumbolProbeBumped;
            return r;
        }
        // A normal with y above -0.71 and up to 0.71 is steep, within about 45 degrees of upright.
        // One hit outside that range spoils the wall: normals with y 0.1 and 0.9 pass the first
        // and bump on the second.
        for (int k = 0; k < hits; ++k) {
            const float up = h[k].normal.y;
            if (up > -0.71f && up <= 0.71f) continue;
            if (glide) {
                // Floors throw the glide back, but ceilings don't: there the body makes its move
                // and keeps its heading.
                if (up > 0.0f) GrumbolGlideBounce(work, velocity, gw, h[k].normal);
                PlayerMoveCollide(work, velocity, cw);
            }
            r.normal = h[k].normal;
            r.result = GrumbolProbeBumped;
            return r;
        }
        // A wall: the contact of the move decides between touching it and a bump.
        r.result = PlayerMoveCollide(work, velocity, cw) != PlayerContactNone ? GrumbolProbeWall : GrumbolProbeBumped;
        return r;
    }
    return r;
}

// Holds on to the wall a probe touched: the move's land query has its normal
// and contact point.
void GlideClingAfterProbe(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw, const GlideProbeResult& r) {
    const LandSphereQuery* q = gw->sphereQuery;
    GrumbolWallCling(work, velocity, gw, q ? q->normal : r.normal, q ? q->contact : r.contact);
}

// The dive pose left behind every other frame (one-player play only).
void GrumbolDiveAfterimage(TaskWork* work, GrumbolsWork* gw) {
    // Model slot for the afterimage by character; another characterId gives -1 and leaves nothing
    // behind.
    const int slot = gw->characterId == 4 ? 170 : gw->characterId == 5 ? 207 : -1;
    if (slot < 0 || !PlayerModelTable[slot].model) return;
    if (!kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, work->position.x, work->position.y, work->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(-work->rotation[1]));
    float frame = 0.0f;
    // The afterimage takes the motion and frame being shown at this moment, so it keeps this pose
    // while the body goes on.
    const KwMotion* motion = PlayerMotionToDraw(&gw->motion, &frame);
    CreatePlayerAfterimage(PlayerModelTable[slot].model, motion, gw->modelTextures, frame, gw->playerNumber);
    kwPopMatrixStack();
}

// Stand on top of the wall: off it by 0.3 x height along its level normal.
void GlideStandOnTop(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    GrumbolStopMoving(gw, velocity);
    gw->localVelocity = {0.0f, 0.0f, 0.0f};
    // While climbing, groundNormal holds the wall's normal, put there by GrumbolWallCling. Its
    // height is dropped, and a normal pointing straight up or down leaves no level part, so the
    // body isn't shifted. With a height of 10 the shift is 3 units.
    KwVector level = {gw->groundNormal.x, 0.0f, gw->groundNormal.z};
    if (VecLength(level) > 0.0f) level = VecUnit(level);
    const KwVector p = VecAdd(GlidePos(work), VecScale(level, gw->physics.height * 0.3f));
    work->position = {p.x, p.y, p.z};
    PlayerStand(work, velocity, gw);
}

// Picks the climbing row from the direction of movement. Upward and downward movement share row
// 100; sideways movement has a row for each direction and also sets the motion's speed.
void GlideClimbMotion(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    const int row = gw->motion.currentRow;
    // These rows play on undisturbed. Row 106 is the one GrumbolWallCling starts and row 104 the
    // one for going over the top.
    if (row == 106 || row == 104 || row == 98) return;
    const KwVector& v = PlayerVelocityOf(velocity)->velocity;
    // On the wall the forward axis points up it: the side axis runs along it.
    const float sideways = gw->localVelocity.z;
    const float vertical = v.y;
    if (VecLength(v) > 0.01f) {
        // The larger of the two speeds wins. With 0.5 sideways and 0.3 vertical the request is row
        // 102 at motion speed 0.5; with -0.5 sideways it is row 101 at the same speed.
        if (std::fabs(sideways) < std::fabs(vertical)) {
            gw->motion.requestedRow = 100;
        } else {
            gw->motion.requestedRow = sideways > 0.0f ? 102 : 101;
            gw->motionSpeed = std::fabs(sideways);
        }
    } else {
        gw->motion.requestedRow = 103;
    }
    (void)work;
}

// ---- The action checks --------------------------------------------------------------------

void GlideChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    if (GrumbolForced(work, velocity, gw) || GrumbolContextAction(work, velocity, gw)) return;
    if (GrumbolOverKillZone(work, cw)) {
        // The direction of travel is reversed at once, for example from 0x2000 to 0xA000, while
        // the body's own heading is left for GlideTurnMove to bring round. Only the mode is
        // written, so the glide's motion row stays.
        PlayerVelocityOf(velocity)->angles[1] = static_cast<Angle>(work->rotation[1] + 0x8000);
        gw->glideTurnTimer = 30;
        work->mode = 60;
        return;
    }
    if (GrumbolRivalHit(work, velocity, gw) || GrumbolWaterEntry(work, gw)) return;
    if (const CollisionHit* hit = work->collision ? ColliFindObjectHit(PlayerTasks[cw->playerNumber]) : nullptr) {
        const Task* other = hit->other;
        // The other object's work and collision record may be absent, and the shape index is held
        // against shapeCount before its flags are read. A shape with flag 0x4000 knocks the glider
        // into a fall.
        const CollisionRecord* record = other && other->work ? other->work->collision : nullptr;
        if (record && hit->otherShape >= 0 && hit->otherShape < record->shapeCount &&
            (record->shapes[hit->otherShape].flags & 0x4000))
            GlideFall(work, gw);
    }
    // Touching the ground ends the glide in one of three ways: a stick pulled against the forward
    // motion goes to mode 12, a body that has come to a stop stands, and one still moving runs on.
    if (GrumbolGrounded(work)) {
        work->flags &= static_cast<std::uint16_t>(~0x0500u);
        if (PlayerStickReversed(work, cw) && cw->localVelocity.x > 0.0f) {
            GrumbolGo(work, cw, 12, 107);
            // The body takes over the tilt held in the velocity's angles; the heading is not
            // touched.
            work->rotation[0] = PlayerVelocityOf(velocity)->angles[0];
            work->rotation[2] = PlayerVelocityOf(velocity)->angles[2];
        } else if (PlayerStopToStand(work, velocity, cw)) {
            // Set after PlayerStopToStand has returned, so that row 107 is the request that
            // remains.
            cw->motion.requestedRow = 107;
            work->rotation[0] = PlayerVelocityOf(velocity)->angles[0];
            work->rotation[2] = PlayerVelocityOf(velocity)->angles[2];
        } else {
            work->mode = 1;
            PlayerRunMotionBySpeed(work, cw);
        }
        return;
    }
    // The object hit above may have started a fall without returning. In that case the steps for
    // jump button and bumps no longer apply.
    if (work->mode != 59) return;
    // The glide lasts as long as the jump button is held. Letting go hands the body back to the
    // jump.
    if (!GlideJumpHeld(cw)) {
        work->flags &= static_cast<std::uint16_t>(~0x0400u);
        GrumbolJump(work, velocity, gw);
        return;
    }
    // Bumps add to this energy in GlideMove, and it drains by one here for each frame of gliding.
    // Bumps far enough apart are thus forgotten, while a quick series of them reaches the limit
    // and ends the glide.
    if (gw->glideBumpEnergy >= GrumbolBumpLimit) {
        GlideFall(work, gw);
        return;
    }
    if (gw->glideBumpEnergy > 0) --gw->glideBumpEnergy;
    GlideSoundFor(work, 0x2015, 2);
}

// Keeps the turn-about going while a kill zone is still below by setting the timer back to 30.
// Once clear of it, the timer runs down from 30 and the thirtieth check returns to the glide, with
// its bump energy cleared.
void GlideTurnChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    if (GrumbolForced(work, velocity, gw)) return;
    if (GrumbolOverKillZone(work, gw)) {
        gw->glideTurnTimer = 30;
        return;
    }
    if (--gw->glideTurnTimer > 0) return;
    gw->glideTurnTimer = 0;
    work->mode = 59;
    gw->glideBumpEnergy = 0;
}

// Decides how the drill dive ends: into the ground, into water, on firm ground or back into a
// glide. Digging comes before the ordinary landing, which would otherwise stand the body up first.
void DiveChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    if (GrumbolForced(work, velocity, gw)) return;
    // Over diggable ground the dig starts on its own, the dive's row kept.
    if (GrumbolGrounded(work) && (cw->upgradeBits & (0x400 | 0x2000000)) && GrumbolDigCheck(work, gw) > 0) {
        // The dive's move asks for this sound with a length of 30 frames, so it would run on past
        // the dive if it weren't stopped here. The water, landing and glide exits below do the
        // same.
        SeStop(work, 0x2016);
        work->flags &= static_cast<std::uint16_t>(~0x0400u);
        GrumbolDigStart(work, velocity, gw);
        return;
    }
    if (GrumbolContextAction(work, velocity, gw)) return;
    // Stage 90 is left out here as it is in GrumbolWaterEntry, so a dive there goes on without
    // changing to swimming.
    if (GrumbolsStage() != 90 && GrumbolDeepWater(cw)) {
        GrumbolGo(work, cw, 79, 122, 0x0400);
        SeStop(work, 0x2016);
        return;
    }
    if (GrumbolGrounded(work)) {
        PlayerStand(work, velocity, cw);
        work->flags &= static_cast<std::uint16_t>(~0x0400u);
        SeStop(work, 0x2016);
        // Row 116 replaces the standing row that PlayerStand has just asked for, except for the
        // Zirra kind.
        if (cw->modelKind != ZirraKind) cw->motion.requestedRow = 116;
        return;
    }
    // A dive can turn back into a glide on a fresh press, unless row 108 is requested or flag
    // 0x4000 is set. GrumbolJumpExtras keeps to the same two conditions.
    if (cw->motion.requestedRow != 108 && !(work->flags & 0x4000) && GrumbolJumpPressed(cw)) {
        SeStop(work, 0x2016);
        GrumbolEnterGlide(work, gw);
    }
}

// Runs the climb: stand when flat ground is reached, go over the top, jump off, or let go once the
// wall is lost. The surface tests read the normal in the shared sphere query, and they come before
// GrumbolWallCheck, which uses that query for its own probes.
void ClimbChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    if (GrumbolForced(work, velocity, gw) || GrumbolContextAction(work, velocity, gw)) return;
    if (work->flags & 0x22) return GlideStandOnTop(work, velocity, gw);
    const float rise = PlayerVelocityOf(velocity)->velocity.y;
    const float top = cw->sphereQuery ? cw->sphereQuery->facingNormal.y : 0.0f;
    // A normal with y of 0.86 or more is within about 31 degrees of level. Moving down onto such a
    // surface means the foot of the wall; moving up onto one means its top edge.
    if (rise < 0.0f && top >= 0.86f) return GlideStandOnTop(work, velocity, gw);
    // With water flag 0x2 set, the surface must lie more than 20 above the body for the climb over
    // the top. A surface at 50 allows it from height 25 but not from 35.
    const bool roomAbove = !(cw->waterFlags & 0x2) || cw->waterSurfaceHeight - work->position.y > 20.0f;
    if (rise > 0.0f && top >= 0.86f && roomAbove) {
        GrumbolGo(work, cw, 70, 104);
        const float h = cw->physics.height;
        const KwVector down = GlideAxis(work, {0.0f, -1.0f, 0.0f});
        // On the wall the body's own up is the wall's normal, so its down points into the wall.
        // For an upright wall and a height of 10 this is 0.3125 a frame upwards and 0.1 inwards,
        // which carries the body up and onto the top.
        PlayerVelocityOf(velocity)->velocity = {down.x * h * 0.01f, h * 0.03125f, down.z * h * 0.01f};
        return;
    }
    if (GrumbolWallJump(work, velocity, gw)) return;
    if (!GrumbolWallCheck(work, gw)) {
        // A missed wall is forgiven for a few frames, so that small gaps don't drop the climber.
        // From 6, the sixth miss in a row starts the fall; one frame of contact restores the full
        // count.
        if (--gw->climbTimer <= 0) {
            gw->climbTimer = 0;
            GlideFall(work, gw);
            return;
        }
    } else {
        gw->climbTimer = 6;
    }
    const int row = cw->motion.currentRow;
    const float f = cw->motion.frame;
    // The frame number can be fractional, so each of the two steps in the cycle is a small window
    // and not one exact frame.
    if (row >= 100 && row <= 102 && ((f >= 0.0f && f <= 1.6f) || (f >= 15.0f && f <= 16.6f)))
        GlideSoundFor(work, GrumbolsStage() == 62 ? 0x12 : 0x2009, 10);
    GlideClimbMotion(work, velocity, gw);
}

// Waits for the climbing motion to end, then falls with the row already requested. The tilt taken
// from the wall is cleared in both body and velocity, while the heading stays.
void ClimbOverChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    if (GrumbolForced(work, velocity, gw)) return;
    if (!(gw->motion.motionFlags & PlayerMotionEndsNext)) return;
    GrumbolGo(work, gw, 10, gw->motion.requestedRow);
    work->rotation[0] = work->rotation[2] = 0;
    PlayerVelocityOf(velocity)->angles[0] = PlayerVelocityOf(velocity)->angles[2] = 0;
    gw->actionTimer = 0;
}

void WaterLeave(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw, bool run) {
    if (run) {
        work->mode = 1;
        PlayerRunMotionBySpeed(work, gw);
    } else {
        PlayerStand(work, velocity, gw);
    }
    GrumbolSound(work, 0x7002);
}

// Chooses among the water actions: 79 without the stick, 80 with it, 81 while the action button is
// held, and 87, which waits here for a jump press. Mode 81 is settled before the deep-water test,
// so that test ends only 79 and 80.
void SwimChecks(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    if (GrumbolForced(work, velocity, gw)) return;
    const int mode = work->mode;
    if (mode == 87) {
        if (GrumbolJumpPressed(cw)) GrumbolGo(work, cw, 80, 117);
        return;
    }
    if (mode == 81) {
        // Below the surface, letting go of the action button or pressing jump is enough to return
        // to mode 79, whatever the stick does.
        const bool leave = !GlideActionHeld(cw) || GrumbolJumpPressed(cw);
        if (GrumbolSurfaceCheck(work, gw) && leave) {
            GrumbolGo(work, cw, 79, 120);
            return;
        }
        if (GrumbolGrounded(work)) {
            GrumbolLanding(work, velocity, cw, false);
            GlideSoundFor(work, 0x7005, 45);
            work->flags &= static_cast<std::uint16_t>(~0x0500u);
            return;
        }
        // Reached when the body isn't both under the surface and asking to leave. A held button
        // keeps mode 81; otherwise the stick chooses between 80 and 79.
        if (GrumbolContextAction(work, velocity, gw) || GlideActionHeld(cw)) return;
        if (GlideStickActive(work, cw)) GrumbolGo(work, cw, 80, 117);
        else GrumbolGo(work, cw, 79, 120);
        return;
    }
    if (!GrumbolDeepWater(cw)) return WaterLeave(work, velocity, gw, mode == 80);
    if (GrumbolContextAction(work, velocity, gw) || GrumbolJumpCheck(work, velocity, gw)) return;
    const bool stick = GlideStickActive(work, cw);
    // Changes over only when stick and mode disagree: 79 with the stick pushed becomes 80, and 80
    // with it released becomes 79. Otherwise the action button is looked at next.
    if (mode == 79 ? stick : !stick) {
        GrumbolGo(work, cw, mode == 79 ? 80 : 79, mode == 79 ? 117 : 120);
        return;
    }
    if (GlideActionHeld(cw)) {
        GrumbolGo(work, cw, 81, 118);
        GlideSoundFor(work, 0x7003, 60);
    }
}

// ---- Movement -----------------------------------------------------------------------------

void GlideMove(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    PlayerAirTiltToGravity(work, cw);
    if (cw->localVelocity.y > 0.0f) {
        PlayerAirControlAccel(work, velocity, cw);
        PlayerApplyAccel(work, cw, velocity);
    } else {
        PlayerLowGravityAirAccel(work, velocity, cw);
        GlideSpeedLaw(cw, velocity);
    }
    const GlideProbeResult r = GlideSphereProbe(work, velocity, gw, true);
    switch (r.result) {
    case GrumbolProbeBumped:
        // The probe has already dealt with the bounce or the move, so only the local velocity is
        // brought up to date here. GlideMoveOn would move the body a second time.
        PlayerUpdateLocalVelocity(work, velocity, cw);
        GlideVibrate(cw, 6);
        // The energy is kept in eight bits, so the sum is capped: 260 would wrap round to 4 and
        // make a tired glider fresh again.
        gw->glideBumpEnergy = static_cast<std::uint8_t>(
            gw->glideBumpEnergy + GrumbolBumpEnergy > 255 ? 255 : gw->glideBumpEnergy + GrumbolBumpEnergy);
        break;
    case GrumbolProbeWall:
        GlideClingAfterProbe(work, velocity, gw, r);
        GlideVibrate(cw, 6);
        break;
    case GrumbolProbeWater:
        // The probe returned before any move, so touching water changes the action and leaves the
        // position alone for this frame.
        GrumbolGo(work, cw, 12, 107, 0x0500);
        break;
    default:
        GlideMoveOn(work, velocity, cw);
        break;
    }
}

void GlideTurnMove(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    PlayerAirTiltToGravity(work, cw);
    // The timer stands at 30 only while the turn is being held over the kill zone, and the body
    // turns by 1024 in each such frame. A half turn takes 32 of them.
    if (gw->glideTurnTimer == 30) work->rotation[1] = static_cast<Angle>(work->rotation[1] + 1024);
    if (cw->localVelocity.y > 0.0f) PlayerApplyAccel(work, cw, velocity);
    else GlideSpeedLaw(cw, velocity);
    GlideMoveOn(work, velocity, cw);
}

void SwimMove(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    const int mode = work->mode;
    // Buoyancy sets the upward push before the acceleration steps run. Mode 81 gets none, which
    // lets the body stay below.
    if (mode == 79 || mode == 80) GrumbolBuoyancy(work, velocity, gw);
    PlayerAirTiltToGravity(work, cw);
    if (mode == 79) PlayerRunControl(work, velocity, cw);
    PlayerAirControlAccel(work, velocity, cw);
    PlayerApplyAccel(work, cw, velocity);
    GlideMoveOn(work, velocity, cw);
    const float surface = cw->waterSurfaceHeight;
    // Read after the move, so that the motion and sounds below follow the new position against the
    // water surface.
    const float head = cw->bodyPoints[1].y;
    if (mode == 79) {
        const int requested = cw->motion.requestedRow;
        if (head <= surface) {
            if (requested != 120 && requested != 121) cw->motion.requestedRow = 120;
        } else if (cw->motion.currentRow == 121 && requested != 122) {
            cw->motion.requestedRow = 122;
            // Coming up out of row 121 gives the voice and vibration once: row 122 is now
            // requested, which keeps this branch from being taken again while the request stands.
            GrumbolVoiceAt(work, cw->modelKind == GrumbolKind ? 0x3009 : cw->modelKind == ZirraKind ? 0x301A
                                                                  : cw->modelKind == UlvaiKind ? 0x3026
                                                                                               : 0);
            GlideVibrate(cw, 6);
        } else if (requested != 122) {
            cw->motion.requestedRow = 122;
        }
    } else if (mode == 80) {
        // With the head 2 or more below the surface the underwater sound plays. Nearer to it or
        // above it, the swimming sound comes at frames 0, 16, 32 and so on of row 117.
        if (head <= surface - 2.0f) GlideSoundFor(work, 0x7007, 4);
        else if (cw->motion.currentRow == 117 && (cw->motion.framesInRow & 15) == 0) GlideSoundFor(work, 0x7004, 8);
    } else if (head < surface) {
        GlideSoundFor(work, 0x7007, 4);
    }
}

} // namespace

// ---- Starts and offers ----------------------------------------------------------------------

void GrumbolGlideStart(TaskWork* work, CharacterWork* cw) {
    // A glide begins with at least jogging speed, and a faster jump keeps its own. Clearing the
    // vertical speed next means GlideMove starts at once with low gravity, even when the jump was
    // still rising.
    if (cw->localVelocity.x < cw->physics.jogSpeed) cw->localVelocity.x = cw->physics.jogSpeed;
    cw->localVelocity.y = 0.0f;
    static_cast<GrumbolsWork*>(cw)->glideRoll = 0;
    GrumbolSound(work, cw->characterId == 4 ? 0x2007 : 0x2008);
}

void GrumbolEnterGlide(TaskWork* work, GrumbolsWork* gw) {
    GrumbolGo(work, gw, 59, 105);
    GrumbolGlideStart(work, gw);
    work->flags |= 0x0400;
    // A new glide doesn't inherit bumps from the one before it.
    gw->glideBumpEnergy = 0;
}

// Starts the drill dive straight down at 5 a frame. The cleared timer is what the dive's move
// counts to place its afterimages.
void GrumbolDiveStart(TaskWork* work, GrumbolsWork* gw) {
    GrumbolGo(work, gw, 78, 115, 0, 0x0400);
    gw->localVelocity.y = -5.0f;
    gw->actionTimer = 0;
    GlideSoundFor(work, 0x2016, 2);
}

// Offers the dive icon in the air during a jump or a glide. Row 23 is the one GrumbolRivalHit
// starts, so a body just knocked away can't dive out of it.
bool GrumbolOfferDive(TaskWork* work, GrumbolsWork* gw) {
    if (GrumbolGrounded(work) || GrumbolDeepWater(gw)) return false;
    if ((work->mode != 6 && work->mode != 59) || gw->motion.currentRow == 23) return false;
    PlayerPushIcon(gw, 78);
    return true;
}

// Casts a ray down from the body onto each kill zone model meant for this character. The table
// ends at the row without a model, and a missing table counts as no zone.
int GrumbolOverKillZone(const TaskWork* work, const CharacterWork* cw) {
    const KillZoneRow* table = KillZoneTable;
    if (!table || !work || !cw) return 0;
    const std::uint32_t bit = 1u << (cw->characterId & 31);
    for (const KillZoneRow* row = table; row->model; ++row) {
        // Each character has one bit in the low 24 bits of the flags: characterId 4 tests 0x10. A
        // bit in the top byte is masked off and can't match.
        if (!(row->flags & 0x00FFFFFFu & bit)) continue;
        LandRayDownQuery q = {};
        q.point = GlidePos(work);
        LandEntryRayDown(&q, row->model);
        if (q.below.hit) return 1;
    }
    return 0;
}

// ---- Probes -------------------------------------------------------------------------------

int GrumbolGlideProbe(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    // This does more than ask: with the glide flag set the probe may bounce, turn and move the
    // body.
    return GlideSphereProbe(work, velocity, gw, true).result;
}
int GrumbolWallProbe(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    return GlideSphereProbe(work, velocity, gw, false).result;
}

// Gives the heading after hitting a surface. Nearly head-on it mirrors the path about the normal;
// at a flatter angle it sends the body along the surface instead.
Angle GrumbolBounceHeading(Angle heading, const KwVector& normal) {
    const Angle a = GlideHeadingOf(normal.x, normal.z);
    // The angle from the reversed heading to the normal, wrapped to half a turn either way. For a
    // normal at 0, heading 0x7000 gives 0x1000 and bounces to 0x1000. Heading 0x5000 gives 0x3000,
    // beyond the 0x2000 limit, and slides off along 0x4000.
    const auto d = static_cast<std::int16_t>((a - heading) + 0x8000);
    if (std::abs(static_cast<int>(d)) <= 0x2000) return static_cast<Angle>((a + d) & 0xFFFF);
    return static_cast<Angle>((d > 0 ? a + 0x4000 : a - 0x4000) & 0xFFFF);
}

void GrumbolGlideBounce(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw, const KwVector& normal) {
    const Angle heading = GrumbolBounceHeading(work->rotation[1], normal);
    // Body and direction of travel must turn together, or the glide would go on into the surface
    // it has just hit.
    PlayerVelocityOf(velocity)->angles[1] = heading;
    work->rotation[1] = heading;
    gw->glideRoll = 0;
    // Back out along the last frame's move, and off the surface.
    KwVector now{}, before{};
    if (PlayerGetHistory(gw->playerNumber, 0, &now, nullptr) && PlayerGetHistory(gw->playerNumber, 1, &before, nullptr)) {
        work->position.x += now.x - before.x;
        work->position.z += now.z - before.z;
    }
    work->position.x += normal.x;
    work->position.z += normal.z;
}

// Tells whether there is still a wall to hold, by testing nine spheres in a 3 by 3 grid around the
// body centre. It overwrites the centre, radius and movement of the shared sphere query.
int GrumbolWallCheck(TaskWork* work, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    LandSphereQuery* q = cw->sphereQuery;
    if (!q) return 0;
    const float h = cw->physics.height;
    const KwVector centre = GlideBodyCentre(work, cw);
    q->centre = centre;
    // One gathering serves all nine spheres. The corner ones lie 1.5 off on both axes, about 2.12
    // away, so a margin of 2.2 takes them in.
    q->radius = h + 2.2f;
    q->movement = {0.0f, 0.0f, 0.0f};
    LandPolygonsGather(q);
    const int count = LandCandidateCount();
    const LandCandidate* list = LandCandidateList();
    if (!list) return 0;
    const float steps[3] = {-1.5f, 0.0f, 1.5f};
    q->radius = h;
    for (float dx : steps) {
        for (float dz : steps) {
            q->centre = {centre.x + dx, centre.y, centre.z + dz};
            for (int i = 0; i < count; ++i) {
                if (!list[i].root || (list[i].flags & GlideWaterFlags)) continue;
                *LandSphereTestOrigin() = {0.0f, 0.0f, 0.0f};
                const int hits = LandModelSphereHit(list[i].root, q, 0);
                // Two or more hits count as a wall without a look at their normals. A single hit
                // must be steeper than the 0.86 limit, so that a floor alone doesn't hold the
                // climber.
                if (hits > 1) return 1;
                if (hits == 1 && LandSphereHitList()[0].normal.y < 0.86f) return 1;
            }
        }
    }
    return 0;
}

// Stops the body dead, tilts it to the wall, turns it to face the wall and places it on the
// contact point. Body and velocity angles are set alike, and the climb timer starts with its full
// 6 frames.
void GrumbolWallCling(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw, const KwVector& wall,
                      const KwVector& contact) {
    CharacterWork* cw = gw;
    work->flags |= 0x0001;
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    cw->localVelocity = {0.0f, 0.0f, 0.0f};
    view->velocity = {0.0f, 0.0f, 0.0f};
    KwVector n = wall;
    if (std::fabs(n.y) < 0.001f) n.y = 0.0f;
    // A normal without length can't be made a unit vector, so the x axis stands in for it.
    n = VecLength(n) > 0.0f ? VecUnit(n) : KwVector{1.0f, 0.0f, 0.0f};
    const PlayerTiltHeading tilt = NormalToAngles(n.x, n.y, n.z);
    work->rotation[0] = tilt.tilt;
    work->rotation[2] = tilt.heading;
    view->angles[0] = tilt.tilt;
    view->angles[2] = tilt.heading;
    // Facing the wall: against the normal's level direction.
    const bool level = std::fabs(n.x) < 1e-6f && std::fabs(n.z) < 1e-6f;
    // With the normal pointing along -z, the body faces +z, a quarter turn. A normal straight up
    // or down has no level direction, so a fixed heading is used.
    work->rotation[1] = level ? (n.y > 0.0f ? 0 : 0x8000) : GlideHeadingOf(-n.x, -n.z);
    view->angles[1] = work->rotation[1];
    // The wall's normal is kept as the ground normal; GrumbolWallJump and GlideStandOnTop take
    // their direction from it.
    cw->groundNormal = n;
    work->position = {contact.x, contact.y, contact.z};
    GrumbolGo(work, cw, 69, 106, 0x0400);
    gw->climbTimer = 6;
    if (GrumbolsStage() == 62) GrumbolSound(work, 0x11);
}

int GrumbolWallJump(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    if ((work->flags & 0x4000) || !GrumbolJumpPressed(cw)) return 0;
    // Off the wall along its normal, facing away from it.
    KwVector n = {cw->groundNormal.x, 0.0f, cw->groundNormal.z};
    // When the stored normal has no level part, the body's own backward direction is used instead.
    n = VecLength(n) > 0.0f ? VecUnit(n) : GlideAxis(work, {-1.0f, 0.0f, 0.0f});
    // Sets the body 5 units clear of the wall before the jump begins.
    work->position.x += n.x * 5.0f;
    work->position.z += n.z * 5.0f;
    work->rotation[0] = work->rotation[2] = 0;
    work->rotation[1] = GlideHeadingOf(n.x, n.z);
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    view->angles[0] = view->angles[2] = 0;
    view->angles[1] = work->rotation[1];
    const float speed = cw->physics.jumpSpeed * 0.5325f;
    work->flags &= static_cast<std::uint16_t>(~0x3u);
    GrumbolJump(work, velocity, gw);
    // Written after GrumbolJump so that the wall jump's own speed and row are the ones that stay.
    // A jump speed of 4 gives 2.13 both forwards and upwards.
    cw->localVelocity = {speed, speed, 0.0f};
    cw->motion.requestedRow = 65;
    cw->jumpHoldCounter = static_cast<std::uint16_t>(cw->physics.jumpHoldFrames);
    return 1;
}

int GrumbolJumpWallCling(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    // Only a falling body may catch hold. The test comes before the probe, which can move the
    // body, so a rising jump is left untouched.
    if (cw->localVelocity.y >= 0.0f) return 0;
    const GlideProbeResult r = GlideSphereProbe(work, velocity, gw, false);
    if (r.result != GrumbolProbeWall) return 0;
    work->flags &= static_cast<std::uint16_t>(~0x0100u);
    GlideClingAfterProbe(work, velocity, gw, r);
    return 1;
}

// ---- Water --------------------------------------------------------------------------------

float GrumbolBuoyancyAccel(int action, float s, float y, float height, float weight, float up) {
    const float t = y + height + 10.0f;
    if (s <= t) {
        // Lift grows with the depth of the body, and its own upward speed takes some away, which
        // calms the bobbing. With y 0, height 10, weight 0.08, no speed and the surface at 11, the
        // result is 0.23.
        if (s >= y + 1.0f) return (s - (y + 1.0f)) * 0.023f - up * 0.3f + (weight - 0.08f) * (t - s) * 0.1f;
        return weight - 0.08f;
    }
    // Deep down the lift no longer depends on depth. It reaches zero at an upward speed of 1.5 in
    // mode 80 and about 1.78 otherwise, which limits the rise.
    return action == 80 ? 0.06f - up * 0.04f : 0.16f - up * 0.09f;
}

void GrumbolBuoyancy(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    const float a = GrumbolBuoyancyAccel(work->mode, gw->waterSurfaceHeight, work->position.y, gw->physics.height,
                                         gw->physics.weight, view->velocity.y);
    // The random part is tiny, 0.0001 for a value of 32768, so it only stirs the push slightly.
    view->push.y = a + static_cast<float>(GameRand()) * (0.0001f / 32768.0f);
}

bool GrumbolSurfaceCheck(TaskWork* work, GrumbolsWork* gw) {
    if (!GrumbolDeepWater(gw) || GrumbolGrounded(work)) return false;
    return GlideBodyCentre(work, gw).y < gw->waterSurfaceHeight;
}

bool GrumbolWaterEntry(TaskWork* work, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    if (GrumbolsStage() == 90 || GlideActionHeld(cw) || !GrumbolDeepWater(cw)) return false;
    // A jump still rising with the button held passes through, so that a leap out of the water
    // isn't caught by it again.
    if (GlideJumpHeld(cw) && work->mode == 6 && cw->localVelocity.y > 0.0f) return false;
    // On the ground the body centre must be more than 4 below the surface before swimming starts;
    // in the air, deep water alone is enough. This keeps a wading body on its feet.
    const bool sunk = GlideBodyCentre(work, cw).y < cw->waterSurfaceHeight - 4.0f;
    if (!sunk && GrumbolGrounded(work)) return false;
    GrumbolGo(work, cw, 79, 122, 0x0400);
    return true;
}

// On stage 33, touching the other player knocks this one into mode 6 with row 23. A rival in mode
// 15 or 57 or with flag 0x4 set has no effect.
bool GrumbolRivalHit(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    if (GrumbolsStage() != 33 || !work->collision) return false;
    const int other = cw->playerNumber ^ 1;
    if (cw->playerNumber < 0 || cw->playerNumber > 1) return false;
    TaskWork* rival = PlayerTaskWorks[other];
    Task* rivalTask = PlayerTasks[other];
    if (!rival || !rivalTask || rival->mode == 15 || rival->mode == 57 || (rival->flags & 0x4)) return false;
    const CollisionRecord* record = work->collision;
    const CollisionHit* found = nullptr;
    for (int i = 0; i < record->hitCount && i < ColliHitSlots; ++i) {
        // A negative shape index marks the end of the used hits, even when hitCount is larger.
        if (record->hits[i].otherShape < 0) break;
        if (record->hits[i].other == rivalTask) found = &record->hits[i];
    }
    if (!found) return false;
    GrumbolGo(work, cw, 6, 23, 0x0400);
    const KwVector d = {work->position.x - rival->position.x, 0.0f, work->position.z - rival->position.z};
    // With both players on the same level spot there is no direction between them, and the old
    // heading stays.
    if (VecLength(d) > 0.0f) {
        work->rotation[1] = GlideHeadingOf(d.x, d.z);
        PlayerVelocityOf(velocity)->angles[1] = work->rotation[1];
    }
    cw->localVelocity = {-3.0f, 2.8f, 0.0f};
    if (StageHooks.flash) {
        const KwVector& p = cw->bodyPoints[0];
        StageHooks.flash(p.x, p.y, p.z, 11.0f, 4, 8.0f);
    }
    return true;
}

// ---- The machine's entry points -----------------------------------------------------------

bool GrumbolGlideActions(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    switch (work->mode) {
    case 59: GlideChecks(work, velocity, gw); return true;
    case 60: GlideTurnChecks(work, velocity, gw); return true;
    case 69: ClimbChecks(work, velocity, gw); return true;
    case 70: ClimbOverChecks(work, velocity, gw); return true;
    case 78: DiveChecks(work, velocity, gw); return true;
    case 79: case 80: case 81: case 87: SwimChecks(work, velocity, gw); return true;
    default: return false;
    }
}

bool GrumbolGlideMove(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    switch (work->mode) {
    case 59: GlideMove(work, velocity, gw); return true;
    case 60: GlideTurnMove(work, velocity, gw); return true;
    case 69:
        // The body holds still while the cling or climb-over row is playing; after that the stick
        // moves it along the wall.
        if (cw->motion.currentRow != 106 && cw->motion.currentRow != 104) {
            if (!(work->flags & 0x4000)) PlayerStickPlaneAccel(work, velocity, cw);
            PlayerSetVelocityFromAccel(cw, velocity);
            PlayerClimbMoveCollide(work, velocity, cw);
        }
        PlayerUpdateLocalVelocity(work, velocity, cw);
        return true;
    case 70:
        // Over the top: a plain move of the body along its velocity.
        GlideMoveOn(work, velocity, cw);
        return true;
    case 78: {
        const float at[3] = {work->position.x, work->position.y, work->position.z};
        SeRequestAtTimed(0x2016, at, work, 1, 0, 30);
        PlayerAirTiltToGravity(work, cw);
        PlayerAirControlAccel(work, velocity, cw);
        PlayerApplyAccel(work, cw, velocity);
        GlideMoveOn(work, velocity, cw);
        // The timer counts up from the 0 set by GrumbolDiveStart, so afterimages fall on the
        // second, fourth and later even frames. In two-player mode it isn't counted at all.
        if (!TwoPlayerMode && (++gw->actionTimer & 1) == 0) GrumbolDiveAfterimage(work, gw);
        return true;
    }
    case 79: case 80: case 81: SwimMove(work, velocity, gw); return true;
    // Claimed without any movement, so the body stays in place during this action.
    case 87: return true;
    default: return false;
    }
}

// Extra checks for a jump: a rival hit, then water, then a second press of the jump button that
// opens the glide. A result of 1 tells the caller that the action has changed.
int GrumbolJumpExtras(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    if (GrumbolRivalHit(work, velocity, gw) || GrumbolWaterEntry(work, gw)) return 1;
    if (GrumbolGrounded(work) || !GrumbolJumpPressed(cw) || cw->motion.requestedRow == 108) return 0;
    if (GrumbolDeepWater(cw) || (work->flags & 0x4000)) return 0;
    GrumbolEnterGlide(work, gw);
    return 1;
}

// A fall can change to swimming here, but unlike a jump it isn't offered the glide or tested
// against the rival.
int GrumbolFallExtras(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    (void)velocity;
    return GrumbolWaterEntry(work, gw) ? 1 : 0;
}
