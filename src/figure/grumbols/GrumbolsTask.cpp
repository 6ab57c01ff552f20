// The treasure hunters' per-frame task: the common player checks, the action
// machine, the movement of the current action, the motion machine, the body
// shape, the vertex deformers, Zirra's overlay motion and the collision
// registration, in an order later steps rely on.
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/grumbols/GrumbolsInternal.h"
#include "src/figure/tavik/Tavik.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/Kwutil/KwDeformer.h"
#include "src/OBJECT/CharacterEffects.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

int GrumbolStageNow() { return static_cast<std::int16_t>(StageNumber); }
// Either of the two lowest status bits counts as ground here, while the ride-on test in
// GrumbolMove asks for bit 0x1 alone.
bool GrumbolOnGround(const TaskWork* work) { return (work->flags & 0x3) != 0; }
KwVector GrumbolPos(const TaskWork* work) { return {work->position.x, work->position.y, work->position.z}; }
// True once the motion machine has gone on from `row` to another one; asking for row 27 while 27
// still plays gives false.
bool GrumbolLeftRow(const CharacterWork* cw, int row) {
    return cw->motion.previousRow == row && cw->motion.currentRow != row;
}

// The crash of a head-on stop while running.
void GrumbolCrash(TaskWork* work, GrumbolsWork* gw) {
    // Mode 16 hands the following frames to the friction case of GrumbolMove. Row 24 plays once
    // and its link goes on to 25, which ends standing in row 0.
    work->mode = 16;
    gw->motion.requestedRow = 24;
    SeRequest(gw->modelKind == ZirraKind ? 0x3017 : 0x3006, work, 1, 0);
    VibRequest(gw->playerNumber, 0, 15, 3);
    CrashStarCreate(gw->playerNumber);
    // Forward and sideways speed are mirrored, so he bounces back as fast as he came: 2.0 becomes
    // -2.0. The vertical speed is left alone.
    gw->localVelocity.x = -gw->localVelocity.x;
    gw->localVelocity.z = -gw->localVelocity.z;
}

// Shared by modes 1 and 25, which differ in the start motion they leave (27 or 34) and in whether
// a blocked move may end in a crash.
void GrumbolRun(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw, int previousRow, bool wallTest) {
    // The walk speed is added when the start motion gives way to the next row, and before the
    // acceleration steps so that they already work with it.
    if (GrumbolLeftRow(gw, previousRow)) gw->localVelocity.x += gw->physics.walkSpeed;
    PlayerRunAccel(work, velocity, gw);
    PlayerApplyAccel(work, gw, velocity);
    // The early return skips the two steps below, which therefore cannot replace the mirrored
    // speed or the row the crash has just set.
    if (PlayerMoveCollide(work, velocity, gw) == PlayerContactStopped && wallTest) return GrumbolCrash(work, gw);
    PlayerUpdateLocalVelocity(work, velocity, gw);
    PlayerRunMotionBySpeed(work, gw);
}

void GrumbolWaterRise(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    float up = 0.0f;
    // He rises only after the current motion has ended, with water flag 0x2 set and a collision
    // record to measure from; otherwise the vertical speed becomes 0.
    if ((gw->motion.motionFlags & PlayerMotionEnded) && (gw->waterFlags & 0x2) && work->collision) {
        KwVector centre{};
        ColliShapeWorldPos(work, &work->collision->shapes[0], &centre);
        // The rise is the gap from the body shape's centre to the surface, at most 0.4 a frame.
        // With the surface at 10, a centre at 9.8 gives 0.2, one at 5 gives 0.4, and one above the
        // surface gives 0, so he does not overshoot.
        if (gw->waterSurfaceHeight > centre.y) up = std::min(gw->waterSurfaceHeight - centre.y, 0.4f);
    }
    gw->localVelocity.y = up;
    PlayerAirTiltToGravity(work, gw);
    PlayerMoveEndFriction(work, velocity, gw);
}

} // namespace

// Picks the physics steps by the mode the action machine has left, so a new action moves in the
// frame it starts. Some cases change the mode themselves: the crash, the brake's turn and the
// hanging rest.
void GrumbolMove(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    CharacterWork* cw = gw;
    switch (work->mode) {
    case 0:
        PlayerRunControl(work, velocity, cw);
        PlayerRunAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        // On a ride-on object (class 25) he stands in its own pose.
        if ((work->flags & 0x1) && cw->groundObject && cw->groundObject->work &&
            cw->groundObject->work->objectClass == 25)
            cw->motion.requestedRow = 211;
        else
            PlayerStandMotion(work, velocity, cw);
        break;
    case 1: GrumbolRun(work, velocity, gw, 27, true); break;
    case 25: GrumbolRun(work, velocity, gw, 34, false); break;
    case 2:
        // The status bit holds back only the new forward acceleration; he still follows the path
        // with the speed he has.
        if (!(work->flags & PlayerStatusNoControl)) PlayerForwardAccel(work, cw);
        PlayerApplyForwardAccel(work, cw, velocity);
        PlayerFollowPath(cw, work, velocity);
        PlayerRunMotionBySpeed(work, cw);
        break;
    case 5:
        PlayerAirDragAccel(work, velocity, cw);
        PlayerApplyForwardAccel(work, cw, velocity);
        PlayerFollowPath(cw, work, velocity);
        break;
    case 6: case 28: case 29: PlayerMoveEndAir(work, velocity, cw, true); break;
    case 7: case 30: PlayerMoveEndAir(work, velocity, cw, false); break;
    case 8:
    case 31:
        // While he rises at riseSpeedLimit or faster the slope friction step stands in for air
        // control; once slower, the stick acts again.
        if (cw->localVelocity.y >= cw->physics.riseSpeedLimit) PlayerSlopeFrictionAccel(work, velocity, cw);
        else PlayerAirControlAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        break;
    case 10:
        if (cw->motion.requestedRow == 74) {
            PlayerAirTiltToGravity(work, cw);
            PlayerGravityAccel(work, velocity, cw);
            PlayerMoveEnd(work, velocity, cw);
        } else {
            PlayerMoveEndAir(work, velocity, cw, true);
        }
        break;
    case 12:
        PlayerMoveEndFriction(work, velocity, cw);
        // When braking has used up the forward speed and the stick points back, he goes straight
        // into a run the other way. The body takes its heading from the velocity record after the
        // run control step.
        if (cw->localVelocity.x <= 0.0f && PlayerStickReversed(work, cw)) {
            work->mode = 1;
            cw->motion.requestedRow = 27;
            PlayerRunControl(work, velocity, cw);
            work->rotation[1] = PlayerVelocityOf(velocity)->angles[1];
        }
        break;
    case 14:
        if (cw->motion.requestedRow == 19) {
            PlayerFrictionAccel(work, velocity, cw);
        } else {
            PlayerPushObjectAccel(work, velocity, cw);
            // Row 19 as the previous row, with another one requested, marks the change into
            // pushing, and the sound is tied to that change.
            if (cw->motion.previousRow == 19) SeRequest(gw->modelKind == ZirraKind ? 0x3017 : 0x3006, work, 1, 0);
        }
        PlayerMoveEndPush(work, velocity, cw);
        break;
    case 15:
        PlayerAirTiltToGravity(work, cw);
        PlayerRunAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        break;
    case 16:
        if (cw->motion.requestedRow == 124) cw->motion.nextRow = 0;
        PlayerMoveEndFriction(work, velocity, cw);
        break;
    case 17:
        PlayerTurnDownhill(cw, work, velocity);
        PlayerMoveEndSlope(work, velocity, cw);
        break;
    case 19:
        PlayerRunControl(work, velocity, cw);
        PlayerRunAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        break;
    case 20: case 41: case 43: case 49: PlayerMoveEndSlope(work, velocity, cw); break;
    case 21:
        PlayerRunControl(work, velocity, cw);
        PlayerRunAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        if (cw->motion.requestedRow != 33) PlayerHoldStandMotion(work, cw);
        break;
    case 22:
    case 23:
        // Modes 22 and 23 first line him up with the object, then share the pushing steps of mode
        // 32.
        PlayerAlignToHoldable(velocity, work, cw);
        [[fallthrough]];
    case 32:
        PlayerPushObjectAccel(work, velocity, cw);
        PlayerPushObjectMove(work, cw, velocity);
        PlayerUpdateLocalVelocity(work, velocity, cw);
        break;
    case 26:
        PlayerTurnToTarget(cw, work, velocity, 1);
        PlayerMoveEndSlope(work, velocity, cw);
        break;
    case 27: case 38: case 42: case 53: PlayerMoveEndFriction(work, velocity, cw); break;
    case 33:
        PlayerAirTiltToGravity(work, cw);
        PlayerTurnToTarget(cw, work, velocity, 1);
        PlayerMoveEndSlope(work, velocity, cw);
        break;
    case 34:
        // The search runs only when nothing is held. The target is read after it, and only one of
        // class 13 is pulled.
        if ((cw->heldObject || PlayerFindHoldable(work, cw)) && cw->holdTarget && cw->holdTarget->work &&
            cw->holdTarget->work->objectClass == 13)
            PlayerPullObject(cw);
        break;
    case 35:
        if (cw->heldObject && cw->heldObject->velocityWork) {
            // The held object's push follows the motion frame equally on all axes: frame 20 gives
            // 0.2.
            const float f = cw->motion.frame * 0.01f;
            PlayerVelocityOf(cw->heldObject->velocityWork)->push = {f, f, f};
        }
        PlayerMoveEndSlope(work, velocity, cw);
        break;
    case 44:
        PlayerTurnToHitObject(work, velocity, cw);
        PlayerMoveEndSlope(work, velocity, cw);
        break;
    case 52:
        PlayerAirTiltToGravity(work, cw);
        // While the control lock runs, only gravity acts on him; air control returns when the
        // timer reaches 0.
        if (cw->controlLockTimer > 0) PlayerGravityAccel(work, velocity, cw);
        else PlayerAirControlAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        break;
    case 36:
    case 37: {
        // The carrier moved him when his place below it changed.
        const KwVector before = GrumbolPos(work);
        // `before` must be taken ahead of this call. The lowering in GrumbolHangSwing is part of
        // the measured distance, so a carrier that puts him back in the same place counts as
        // still.
        const bool placed = PlayerCarrierPathMove(cw, work, velocity) != 0;
        GrumbolHangSwing(work, gw, placed);
        const KwVector moved = VecSub(GrumbolPos(work), before);
        // The squared distance is compared, so a shift below 0.001 units is taken as no movement.
        GrumbolHangRest(work, gw, VecDot(moved, moved) > 1e-6f);
        break;
    }
    case 55: GrumbolWaterRise(work, velocity, gw); break;
    case 57:
        if (GrumbolOnGround(work)) cw->motion.requestedRow = 59;
        GrumbolWaterRise(work, velocity, gw);
        break;
    default:
        // The result is dropped: a mode the family does not know either gets no movement step this
        // frame.
        GrumbolFamilyMove(work, velocity, gw);
        break;
    }
}

namespace {

// A deformer's amplitude grows to the distance its followed point moved.
float GrumbolFollow(VertexDeformerWork* d, KwVector& track, const KwVector& now) {
    // The track is moved up on every call, so the distance covers one step. The amplitude is only
    // raised here: at 0.4, a move of 0.7 makes it 0.7 and a move of 0.1 leaves it.
    const float moved = VecLength(VecSub(now, track));
    track = now;
    if (d->amplitude < moved) d->amplitude = moved;
    return moved;
}

void GrumbolDeform(TaskWork* work, GrumbolsWork* gw) {
    if (gw->deformerB) {
        const KwVector now = gw->bodyPoints[6];
        // B and C follow the same body point and share one stored track. C needs this copy,
        // because B's call overwrites the track with `now` and C would then measure 0.
        KwVector trackC = gw->deformerTrackB;
        GrumbolFollow(gw->deformerB, gw->deformerTrackB, now);
        if (gw->deformerC) GrumbolFollow(gw->deformerC, trackC, now);
        UpdateVertexDeformer(gw->deformerB);
        if (gw->deformerC) UpdateVertexDeformer(gw->deformerC);
    }
    VertexDeformerWork* a = gw->deformerA;
    if (!a) return;
    // Character 4 gliding (mode 59) switches the deformer to kind 16 and skips the follow step, so
    // amplitude and phase are not touched here. Kind 15 comes back on the first frame after the
    // glide.
    if (gw->characterId == 4 && work->mode == 59) {
        a->kind = 16;
    } else {
        if (gw->characterId == 4) a->kind = 15;
        if (GrumbolFollow(a, gw->deformerTrackA, gw->bodyPoints[4]) > 0.4f) a->phase = 16384;
    }
    UpdateVertexDeformer(a);
}

float GrumbolMotionFrames(int number) {
    // 0 stands for a number outside the table or a slot with no motion; GrumbolOverlay then leaves
    // the frame unwrapped.
    if (number < 0 || number >= PlayerMotionSlots || !PlayerMotionTable[number].motion) return 0.0f;
    return static_cast<float>(PlayerMotionTable[number].motion->frameCount);
}
KwMotion* GrumbolMotionOf(int number) {
    return number >= 0 && number < PlayerMotionSlots ? PlayerMotionTable[number].motion : nullptr;
}

void GrumbolOverlay(GrumbolsWork* gw) {
    if (gw->modelKind == Vorra0Kind) {
        // For this model overlayState is a plain counter from 0 to 13 that wraps to 0. For Zirra
        // the same field holds a state: 2 while blending, 3 while playing.
        gw->overlayState = static_cast<std::int16_t>((gw->overlayState + 1) % 14);
        return;
    }
    if (gw->modelKind != ZirraKind) return;
    // The same resting choice as the loader makes, so no blend starts on the first frame unless
    // one of the rows below is playing.
    int wanted = gw->costume == 1 ? 209 : 207;
    switch (gw->motion.currentRow) {
    case 15: case 16: case 17: case 67: case 68: case 105: case 107: case 179: case 180: wanted = 205; break;
    default: break;
    }
    // During a blend overlayFrame is the blend's progress, 0 to 1 in steps of 0.05. The return
    // leaves a newly wanted row waiting until the blend is done; the new motion then starts at
    // frame 0.
    if (gw->overlayState == 2) {
        gw->overlayFrame += 0.05f;
        if (gw->overlayFrame >= 1.0f) {
            gw->overlayState = 3;
            gw->overlayFrame = 0.0f;
        }
        return;
    }
    if (wanted != gw->overlayRow) {
        gw->overlayState = 2;
        // Both blends must be filled before overlayRow and overlayFrame change below, since they
        // need the old motion and the frame it had reached. The shape motion sits one slot after
        // its motion, 208 for 207.
        gw->overlayBlend = {GrumbolMotionOf(gw->overlayRow), GrumbolMotionOf(wanted), gw->overlayFrame, 0.0f};
        gw->overlayShapeBlend = {GrumbolMotionOf(gw->overlayRow + 1), GrumbolMotionOf(wanted + 1), gw->overlayFrame,
                                 0.0f};
        gw->overlayRow = wanted;
        gw->overlayFrame = 0.0f;
        return;
    }
    gw->overlayFrame += gw->overlayRow == 205 ? 0.3f : 0.05f;
    const float frames = GrumbolMotionFrames(gw->overlayRow);
    // The remainder keeps the overshoot, so the loop does not jerk: with 30 frames, 30.2 goes on
    // at 0.2.
    if (frames > 0.0f) gw->overlayFrame = std::fmod(gw->overlayFrame, frames);
}

void GrumbolRegister(Task* task, TaskWork* work, GrumbolsWork* gw) {
    if (!work->collision) return;
    const int row = gw->motion.requestedRow;
    // In these two rows and in mode 54 he is left out of this frame's collision registration.
    if (row == 54 || row == 85 || work->mode == 54) return;
    ColliRegister(task);
}

} // namespace

// On foot a hunter never walks into a fall-out zone: he is put back where his
// history last had him a little way off, and stepped on the same way until he
// is clear of it (the glide turns about by itself).
void GrumbolKillZonePushBack(TaskWork* work, GrumbolsWork* gw) {
    if (GameMode != ModeStagePlay || work->mode == 59 || work->mode == 60) return;
    if (!GrumbolOverKillZone(work, gw)) return;
    float dx = 0.0f, dz = 0.0f;
    bool found = false;
    // Looks for the newest history entry more than 0.1 units away on the ground plane (0.01
    // squared), so that standing still does not give a step of no length. If the history cannot be
    // read, or all 127 entries are too near, he stays where he is.
    for (int back = 1; back <= 127 && !found; ++back) {
        KwVector then{};
        if (!PlayerGetHistory(gw->playerNumber, static_cast<std::uint8_t>(back), &then, nullptr)) return;
        dx = then.x - work->position.x;
        dz = then.z - work->position.z;
        found = dx * dx + dz * dz > 0.01f;
    }
    if (!found) return;
    // Step 0 moves him without asking, as he is known to be over the zone; later steps test first.
    // The height is not changed, and the bound ends the loop after 129 moves at the latest.
    for (int step = 0; step <= 128; ++step) {
        if (step > 0 && !GrumbolOverKillZone(work, gw)) break;
        work->position.x += dx;
        work->position.z += dz;
    }
}

void GrumbolHangSwing(TaskWork* work, GrumbolsWork* gw, bool placed) {
    if (placed) {
        // The offset is turned by his own rotation, so on a tilted path he hangs along his own
        // axis and not straight down.
        KwVector down = {0.0f, -gw->physics.height, 0.0f};
        CalcVectorLocalToWorld(work, &down);
        work->position.x += down.x;
        work->position.y += down.y;
        work->position.z += down.z;
    }
    // The hand-over-hand cycle: 0 to 32 forward, 16 the pose at rest between
    // two grips (30 the same pose reached backwards through the wrap).
    float& frame = gw->motion.frame;
    const float speed = gw->localVelocity.x;
    // Forward, 15 is cut to 16 so the rest pose is met exactly, and 30 goes to 32, which wraps to
    // 0. Backward, 17 is cut to 16, and 0 goes to -2, which wraps to 30. GrumbolHangRest relies on
    // these exact values.
    if (speed > 0.0f) {
        if (frame < 16.0f) {
            frame = std::min(frame + 2.0f, 16.0f);
        } else {
            frame += 2.0f;
            if (frame >= 32.0f) frame = 0.0f;
        }
    } else if (speed < 0.0f) {
        if (frame > 16.0f && frame <= 32.0f) {
            frame = std::max(frame - 2.0f, 16.0f);
        } else {
            frame -= 2.0f;
            if (frame < 0.0f) frame = 30.0f;
        }
    }
}

void GrumbolHangRest(TaskWork* work, GrumbolsWork* gw, bool carrierMoved) {
    const float frame = gw->motion.frame;
    const bool atRest = frame == 16.0f || frame == 30.0f;
    bool stop = false;
    // While something moves him he stops only at a rest pose, and only with the stick at zero,
    // status bit 0x4000 set or the control lock running without bit 0x2000. Between poses the
    // swing goes on.
    if (gw->localVelocity.x != 0.0f || carrierMoved) {
        float magnitude = 0.0f;
        PlayerGetStickInput(work, gw, nullptr, &magnitude);
        const bool locked = !(work->flags & 0x2000) && gw->controlLockTimer != 0;
        stop = atRest && (magnitude == 0.0f || (work->flags & 0x4000) || locked);
    } else {
        // With no speed and a still carrier the stick is not asked; the rest pose alone is enough.
        stop = atRest;
    }
    if (stop) work->mode = 36;
    if (stop || gw->localVelocity.x == 0.0f) gw->localVelocity.x = 0.0f;
}

void GrumbolPlaceBodyShape(TaskWork* work, GrumbolsWork* gw) {
    if (!work->collision || work->collision->shapeCount < 1) return;
    float up = gw->physics.centerHeight;
    // In these modes the body shape follows the dig depth: a centre height of 5 and a depth of -4
    // put it 1 unit above his position.
    if (work->mode == 61 || work->mode == 62 || work->mode == 65 || work->mode == 66) up += gw->digDepth;
    KwVector o = {0.0f, up, 0.0f};
    CalcVectorLocalToWorld(work, &o);
    work->collision->shapes[0].centre = VecAdd(GrumbolPos(work), o);
}

void GrumbolsTheMoldrin(Task* task) {
    TaskWork* work = task->work;
    VelocityWork* velocity = task->velocityWork;
    GrumbolsWork* gw = GrumbolsWorkOf(task);
    if (!work || !velocity || !gw) return;
    // The second player of these stages falls along its own gravity.
    const bool swap = gw->playerNumber != 0 && (GrumbolStageNow() == 44 || GrumbolStageNow() == 50);
    // Gravity is shared by the whole game, so the swap lasts only for this call. A return added
    // between here and the end would have to restore it too.
    const GravityRecord saved = Gravity;
    if (swap) Gravity = Gravity2;

    PlayerCommonActions(task, work, velocity, gw);
    // Modes 55 and 57 bypass the action machine. Here they end only through subMode 36, which
    // clears the status and power bits and makes him stand before the movement step.
    if (work->mode != 55 && work->mode != 57) {
        GrumbolActions(work, velocity, gw);
    } else if (work->subMode == 36) {
        work->flags &= static_cast<std::uint16_t>(~0x3Cu);
        gw->powerFlags &= static_cast<std::uint16_t>(~0xC003u);
        PlayerStand(work, velocity, gw);
    }
    GrumbolMove(work, velocity, gw);
    GrumbolKillZonePushBack(work, gw);
    // Runs after the movement, which may have requested a new row.
    PlayerMotionUpdate(&gw->motion);
    // Placed after the movement and the push-back, so the shape sits at the corrected position
    // when it is registered below.
    GrumbolPlaceBodyShape(work, gw);
    GrumbolDeform(work, gw);
    GrumbolOverlay(gw);
    PlayerHeldObjectCheck(work, gw, velocity);
    // The water fields too: the glide, the dive and swimming read them.
    PlayerProbeGroundAndWater(work, gw);
    // After the held-object check, which may have changed the action.
    GrumbolAttackShapes(work, gw);
    GrumbolRegister(task, work, gw);
    PlayerBeginFrame(work, velocity, gw);
    if (swap) Gravity = saved;
}
