// The villain's per-frame task: the common step, the action machine, the
// movement of the action, the motion machine, the body and attack shapes,
// the collision registration and the frame reset.
#include "src/figure/vorbex/VorbexInternal.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/c_colli/Collision.h"
#include "src/figure/tavik/Tavik.h"

#include <cmath>

namespace {

// The movement recipes of his own (the ends of the steps are the player core's).
void VorbexRun(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerRunControl(work, velocity, cw);
    PlayerRunAccel(work, velocity, cw);
    PlayerMoveEnd(work, velocity, cw);
}

// Back into the run from a brake turn (row 27) gives the walk speed once; a
// head-on wall is the crash.
void VorbexRunOn(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, int turnRow) {
    const PlayerMotionState& m = cw->motion;
    if (m.previousRow == turnRow && m.currentRow != turnRow) cw->localVelocity.x += cw->physics.walkSpeed;
    PlayerRunAccel(work, velocity, cw);
    PlayerApplyAccel(work, cw, velocity);
    const int contact = PlayerMoveCollide(work, velocity, cw);
    if (contact == PlayerContactStopped) {
        VorbexCrash(work, cw);
        cw->localVelocity.x *= -0.3f;
        cw->localVelocity.z *= -0.3f;
        return;
    }
    PlayerUpdateLocalVelocity(work, velocity, cw);
    PlayerRunMotionBySpeed(work, cw);
}

void VorbexMoveStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    switch (work->mode) {
    case 0:
        VorbexRun(work, velocity, cw);
        PlayerStandMotion(work, velocity, cw);
        break;
    case 1: VorbexRunOn(work, velocity, cw, 27); break;
    case 2:
        if (!(work->flags & PlayerStatusNoControl)) PlayerForwardAccel(work, cw);
        PlayerApplyForwardAccel(work, cw, velocity);
        PlayerFollowPath(cw, work, velocity);
        PlayerRunMotionBySpeed(work, cw);
        break;
    case 6: case 28: case 29: PlayerMoveEndAir(work, velocity, cw, true); break;
    case 7: case 30: PlayerMoveEndAirControl(work, velocity, cw); break;
    case 8: case 31:
        if (cw->localVelocity.y < cw->physics.riseSpeedLimit) PlayerMoveEndAirControl(work, velocity, cw);
        else PlayerMoveEndSlope(work, velocity, cw);
        break;
    case 9:
        PlayerGravityAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        break;
    case 10:
        PlayerAirTiltToGravity(work, cw);
        if (cw->motion.requestedRow == 74) PlayerGravityAccel(work, velocity, cw);
        else if (!PlayerAimAtLandingSpot(work, velocity, cw)) PlayerAirControlAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        break;
    case 12: case 15: case 16: case 27: case 38: case 42: case 53: PlayerMoveEndFriction(work, velocity, cw); break;
    case 14:
        if (cw->motion.requestedRow == 19) {
            PlayerFrictionAccel(work, velocity, cw);
        } else {
            PlayerPushObjectAccel(work, velocity, cw);
            PlayerCheckHoldable(work, cw);
            if (cw->motion.previousRow == 19) {
                const float at[3] = {work->position.x, work->position.y, work->position.z};
                SeRequestAt(0x300A, at, work, 1, 0);
            }
        }
        PlayerMoveEndPush(work, velocity, cw);
        break;
    case 17:
        PlayerRunControl(work, velocity, cw);
        PlayerMoveEndSlope(work, velocity, cw);
        break;
    case 19: case 20: case 41: case 43: case 49: case 60: PlayerMoveEndSlope(work, velocity, cw); break;
    case 55: {
        const CollisionShape* body = work->collision ? &work->collision->shapes[0] : nullptr;
        float up = 0.0f;
        if ((cw->motion.motionFlags & PlayerMotionEnded) && body && body->centre.y < cw->waterSurfaceHeight &&
            (cw->waterFlags & 0x2))
            up = std::fmin(cw->waterSurfaceHeight - body->centre.y, 0.4f);
        cw->localVelocity.y = up;
        PlayerAirTiltToGravity(work, cw);
        PlayerMoveEndFriction(work, velocity, cw);
        break;
    }
    case 57:
        if (VorbexGrounded(work)) VorbexRow(cw, 59);
        PlayerAirTiltToGravity(work, cw);
        PlayerMoveEndFriction(work, velocity, cw);
        break;
    case 58: VorbexFreeMove(work, velocity, cw); break;
    default:
        // He lifts a held object twice as fast as the speed family.
        TavikCarryMove(work, velocity, cw, 0.02f);
        break;
    }
}

void VorbexShapeOn(CollisionShape& shape, bool on) {
    if (on) shape.flags &= ~static_cast<std::uint32_t>(ColliShapeDisabled);
    else shape.flags |= ColliShapeDisabled;
}

} // namespace

void VorbexCrash(TaskWork* work, CharacterWork* cw) {
    VorbexSetAction(work, 16);
    VorbexRow(cw, 24);
    const float at[3] = {work->position.x, work->position.y, work->position.z};
    SeRequestAt(0x300F, at, work, 2, 127);
    CrashStarCreate(cw->playerNumber);
}

void VorbexPlaceBodyShapes(TaskWork* work, CharacterWork* cw) {
    CollisionRecord* record = work->collision;
    if (!record || record->shapeCount < 3) return;
    const float heights[3] = {4.0f, cw->physics.centerHeight, cw->physics.eyeHeight};
    for (int s = 0; s < 3; ++s) {
        KwVector v = {0.0f, heights[s], 0.0f};
        CalcVectorLocalToWorld(work, &v);
        record->shapes[s].centre = VecAdd(v, VorbexPos(work));
    }
}

void VorbexAttackShapes(TaskWork* work, CharacterWork* cw) {
    CollisionRecord* record = work->collision;
    if (!record || record->shapeCount < 5) return;
    CollisionShape* shapes = record->shapes;
    shapes[0].a = 2.7f;
    shapes[0].attack &= 0xF0;
    VorbexShapeOn(shapes[3], false);
    VorbexShapeOn(shapes[4], false);
    const int level = (cw->powerFlags & PlayerPowerInvincible) ? 3 : (work->flags & 0x0100) ? 1 : 0;
    for (int s = 0; s < 3; ++s)
        shapes[s].attack = static_cast<std::uint8_t>((shapes[s].attack & 0xF0) | (level * 4 + level));
    if (work->mode != 60) return;
    // The body points are those the display wrote in the last drawn frame.
    const bool punch = cw->motion.currentRow == 162;
    CollisionShape& live = shapes[punch ? 3 : 4];
    VorbexShapeOn(live, true);
    live.centre = cw->bodyPoints[punch ? 0 : 2];
}

void Vorbex(Task* task) {
    TaskWork* work = task->work;
    VelocityWork* velocity = task->velocityWork;
    auto* vw = VorbexWorkOf(task);
    if (!work || !velocity || !vw) return;
    PlayerCommonActions(task, work, velocity, vw);
    if (work->mode != 55 && work->mode != 57) {
        VorbexActions(work, velocity, vw, vw);
    } else if ((work->flags & PlayerStatusForced) && work->subMode == 36) {
        work->flags &= ~0x3C;
        vw->powerFlags &= ~0xC003;
        PlayerStand(work, velocity, vw);
    }
    if (work->flags & 0x0100) ++vw->poweredFrames;
    VorbexMoveStep(work, velocity, vw);
    PlayerMotionUpdate(&vw->motion);
    VorbexPlaceBodyShapes(work, vw);
    PlayerHeldObjectCheck(work, vw, velocity);
    TavikGroundProbe(work, vw);
    const int row = vw->motion.requestedRow;
    if (row != 54 && row != 85 && work->mode != 54) {
        VorbexAttackShapes(work, vw);
        if (work->collision) {
            ColliRegister(task);
            ColliSetRadius(task, VecLength(vw->localVelocity) + vw->physics.height);
        }
    }
    PlayerBeginFrame(work, velocity, vw);
}
