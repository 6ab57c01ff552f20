// The speed family's per-frame task and the movement step of each action,
// with the small rules the family's actions share (buttons, sounds, the
// landing, the run start).
#include "src/figure/tavik/TavikInternal.h"

#include "src/Kwutil/KwDeformer.h"
#include "src/OBJECT/Object.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"

#include <algorithm>
#include <cmath>

// ---- Shared rules --------------------------------------------------------------------------

namespace {
// The button and pad arrays are read for players 0 and 1. Each reader below goes through this test
// first, so other player numbers get false or 0.
bool TavikHasButtons(const CharacterWork* cw) { return cw->playerNumber == 0 || cw->playerNumber == 1; }
} // namespace

bool TavikJumpPressed(const CharacterWork* cw) { return TavikHasButtons(cw) && JumpPressed[cw->playerNumber]; }
bool TavikActionPressed(const CharacterWork* cw) { return TavikHasButtons(cw) && ActionPressed[cw->playerNumber]; }
bool TavikActionHeld(const CharacterWork* cw) { return TavikHasButtons(cw) && ActionHeld[cw->playerNumber]; }
std::uint32_t TavikPadHeld(const CharacterWork* cw) {
    return TavikHasButtons(cw) ? PadStates[cw->playerNumber].held : 0;
}

// Id 0 means silence, which lets callers pass on TavikByKind's result without testing it.
void TavikSound(const TaskWork* work, int id) {
    if (id) SeRequest(id, work, 1, 0);
}

// Plays at the player's position, unlike TavikSound. Stage 31 suppresses these voices.
void TavikVoiceAt(const TaskWork* work, int id) {
    if (!id || TavikStage() == 31) return;
    const float at[3] = {work->position.x, work->position.y, work->position.z};
    SeRequestAt(id, at, work, 2, 127);
}

// An unknown model kind gives 0, which the sound and voice helpers take as nothing to play.
int TavikByKind(const CharacterWork* cw, int lead, int rival, int pink, int metal) {
    switch (cw->modelKind) {
    case TavikKindLead: return lead;
    case TavikKindRival: return rival;
    case TavikKindPink: return pink;
    case TavikKindMetal: return metal;
    default: return 0;
    }
}

void TavikGroundProbe(TaskWork* work, CharacterWork* cw) {
    // The water and ground heights the actions read (the combo's water rule,
    // the air actions' height above the ground, the breath count).
    PlayerProbeGroundAndWater(work, cw);
}

// Returns true once it has switched to action 1, and the caller must then leave the action alone.
// A centred stick or lost control returns false.
bool TavikRunStart(TaskWork* work, CharacterWork* cw) {
    if (work->flags & PlayerStatusNoControl) return false;
    float magnitude = 0.0f;
    PlayerGetStickInput(work, cw, nullptr, &magnitude);
    if (magnitude == 0.0f) return false;
    // A running control lock holds back the start on open ground, but not on a path.
    if (!(work->flags & PlayerStatusPath) && cw->controlLockTimer != 0) return false;
    TavikSetAction(work, 1);
    TavikRow(cw, 6);
    return true;
}

// Copies pitch and roll and leaves out the heading, so the player tilts with the velocity record
// without turning.
void TavikTargetTilt(TaskWork* work, VelocityWork* velocity) {
    const PlayerVelocityView* v = PlayerVelocityOf(velocity);
    work->rotation[0] = v->angles[0];
    work->rotation[2] = v->angles[2];
}

void TavikHardLandingVibration(const CharacterWork* cw) { VibRequest(cw->playerNumber, 0, 15, 6); }

// Decides what follows touching ground: 1 for a skid, 2 for a stop, 3 for running on. The sound
// plays in each case. The skid is tested before the stop, so a reversed stick with forward speed
// wins.
int TavikLanding(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    TavikSound(work, TavikByKind(cw, 0x2003, 0x2003, 0x2016, 0x201A));
    if (PlayerStickReversed(work, cw) && cw->localVelocity.x > 0.0f) {
        TavikSetAction(work, 12);
        TavikRow(cw, 18);
        cw->motion.nextRow = 0;
        return 1;
    }
    if (PlayerStopToStand(work, velocity, cw)) {
        TavikTargetTilt(work, velocity);
        const float speed = VecLength(PlayerVelocityOf(velocity)->velocity);
        // Picks the stopping motion by total speed: 0.8 gives row 1, 2.0 gives row 16 and 3.0
        // gives row 17.
        TavikRow(cw, speed < 1.0f ? 1 : speed < 2.5f ? 16 : 17);
        return 2;
    }
    TavikTargetTilt(work, velocity);
    TavikSetAction(work, 1);
    PlayerRunMotionBySpeed(work, cw);
    return 3;
}

// Player 0 has list 0; every other player number shares list 1.
int TavikListIndex(const CharacterWork* cw) { return cw->playerNumber == 0 ? 0 : 1; }

// ---- Movement steps ------------------------------------------------------------------------

namespace {

// Sets the lowest bit of effectHistory. TavikTheSpindlet shifts the byte left once in each
// unfrozen frame, so a mark is gone after eight shifts.
void TavikBallTrail(TavikWork* tw) {
    BallAfterimageCreate(tw->playerNumber);
    tw->effectHistory |= 1;
    DashTrailCreate(tw->playerNumber);
}

// Does nothing when no task can be had. The player number and cleared bytes are written before
// start runs, so the init function finds them ready.
void TavikEffectTask(int player, void (*start)(Task*), bool clearBytes) {
    Task* task = EffTaskCreate(nullptr);
    if (!task) return;
    auto* work = TaskWorkView<EffectTaskWork>(task->auxWork);
    work->player = static_cast<std::uint8_t>(player);
    if (clearBytes) work->bytes[0] = work->bytes[1] = 0;
    start(task);
}

// True when the motion has passed from the given row to a different one. The move steps use it to
// add walkSpeed as a starting motion gives way.
bool TavikMotionLeft(const CharacterWork* cw, int row) {
    return cw->motion.previousRow == row && cw->motion.currentRow != row;
}

// Scales a vector to length `to` when longer, to zero when at most `to`.
KwVector TavikScaledTo(const KwVector& v, float to) {
    // With `to` at 2, length 5 is scaled by 0.4 and length 1.5 becomes zero. A zero vector fails
    // the test and so is never divided by its length.
    const float l = VecLength(v);
    return l > to ? VecScale(v, to / l) : KwVector{0.0f, 0.0f, 0.0f};
}

// Undoes what the dash leaves running: the attack flag, its timer and the looping sound. Both
// collision exits of action 59 need it, as changing the action here does not clear them.
void TavikLightDashEnd(TaskWork* work, TavikWork* tw) {
    work->flags &= ~TavikAttack;
    tw->dashTimer = 0;
    SeStop(work, 0x2012);
}

} // namespace

// Voices exist for model kinds 0 and 1; the others pass 0 and stay silent.
void TavikCrash(TaskWork* work, TavikWork* tw) {
    TavikVoiceAt(work, tw->modelKind == 0 ? 0x300C : tw->modelKind == 1 ? 0x301E : 0);
    VibRequest(tw->playerNumber, 0, 15, 3);
    TavikSetAction(work, 16);
    TavikRow(tw, 24);
    CrashStarCreate(tw->playerNumber);
    // Bounces back at 30 percent: forward speed 4.0 becomes -1.2. The vertical part is left as it
    // was.
    tw->localVelocity.x *= -0.3f;
    tw->localVelocity.z *= -0.3f;
}

// Runs one frame of movement for the current action, after TavikActions has chosen it. The usual
// order is acceleration, then move and collision, then the local velocity taken from the result.
// `cw` and `tw` are the same record seen through two types.
void TavikMoveStep(Task*, TaskWork* work, VelocityWork* velocity, TavikWork* tw) {
    CharacterWork* cw = tw;
    const int p = tw->playerNumber;
    switch (work->mode) {
    case 0:
        PlayerRunControl(work, velocity, cw);
        PlayerRunAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        PlayerStandMotion(work, velocity, cw);
        break;
    case 1: {
        if (TavikMotionLeft(cw, 27) || TavikMotionLeft(cw, 175)) cw->localVelocity.x += cw->physics.walkSpeed;
        PlayerRunAccel(work, velocity, cw);
        PlayerApplyAccel(work, cw, velocity);
        // A dead stop turns into a crash. The local velocity update is left to the other branch,
        // so it cannot overwrite the rebound that TavikCrash has just set.
        if (PlayerMoveCollide(work, velocity, cw) == PlayerContactStopped) {
            TavikCrash(work, tw);
        } else {
            PlayerUpdateLocalVelocity(work, velocity, cw);
            PlayerRunMotionBySpeed(work, cw);
            if (cw->localVelocity.x > cw->physics.runSpeed) {
                const KwVector at = TavikPos(work);
                LineCreate(p, GameRand() % 3, &at, &PlayerVelocityOf(velocity)->velocity);
            }
        }
        if (tw->modelKind == TavikKindMetal) {
            float strength = 0.0f;
            PlayerGetStickInput(work, cw, nullptr, &strength);
            // The jet needs both real speed and a stick pushed past 0.1, so coasting does not feed
            // it. Past 0.9 it uses kind 1, otherwise 0.
            if (VecLength(PlayerVelocityOf(velocity)->velocity) >= cw->physics.jogSpeed && strength > 0.1f) {
                MTJetCreate(strength > 0.9f ? 1 : 0, p, 1.0f);
                // Adds 5 each frame while TavikTheSpindlet takes off 1 and caps the count at 8, so
                // the flame outlasts the push by up to eight frames.
                tw->jetCounter = static_cast<std::int16_t>(tw->jetCounter + 5);
                SeRequestTimed(0x2019, work, 1, 0, 5);
            }
        }
        break;
    }
    case 2:
        // Without control the rider still follows the path, but no new forward acceleration is
        // worked out.
        if (!(work->flags & PlayerStatusNoControl)) PlayerForwardAccel(work, cw);
        PlayerApplyForwardAccel(work, cw, velocity);
        PlayerFollowPathTilted(cw, work, velocity);
        PlayerRunMotionBySpeed(work, cw);
        break;
    case 3:
        PlayerRunControl(work, velocity, cw);
        PlayerMoveEndFriction(work, velocity, cw);
        TavikEffectTask(p, BallAfterimageInit, false);
        break;
    case 4:
        PlayerRunControl(work, velocity, cw);
        PlayerAirDragAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        if (cw->localVelocity.x > cw->physics.jogSpeed) TavikBallTrail(tw);
        break;
    case 5:
        PlayerAirDragAccel(work, velocity, cw);
        PlayerApplyForwardAccel(work, cw, velocity);
        PlayerFollowPath(cw, work, velocity);
        DashTrailCreate(p);
        break;
    case 6:
    case 28:
    case 29:
        PlayerAirTiltToGravity(work, cw);
        // Steering toward a landing spot takes precedence. Normal air control applies in frames
        // when no such aim is made.
        if (!PlayerAimAtLandingSpot(work, velocity, cw)) PlayerAirControlAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        if (work->mode == 6) TavikEffectTask(p, BallFlashInit, true);
        break;
    case 70:
    case 73:
        PlayerAirTiltToGravity(work, cw);
        [[fallthrough]];
    case 7:
    case 30:
        PlayerMoveEndAirControl(work, velocity, cw);
        break;
    case 8:
    case 31:
        // While rising faster than riseSpeedLimit the player gets friction instead of air control,
        // so steering starts once the rise has slowed.
        if (cw->localVelocity.y <= cw->physics.riseSpeedLimit) PlayerAirControlAccel(work, velocity, cw);
        else PlayerSlopeFrictionAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        break;
    // These two share the gravity-only movement of action 9 but first tilt the body. There is no
    // air control here, so the stick cannot bend the flight.
    case 75:
    case 87:
        PlayerAirTiltToGravity(work, cw);
        [[fallthrough]];
    case 9:
        PlayerGravityAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        if (work->mode == 75 && TavikStage() == 13) TavikSound(work, 14);
        if (work->mode == 75 && TavikStage() == 14) TavikSound(work, 5);
        break;
    case 10:
        PlayerAirTiltToGravity(work, cw);
        // Row 74 falls under gravity alone; other rows of action 10 can be steered.
        if (cw->motion.requestedRow == 74) {
            PlayerGravityAccel(work, velocity, cw);
            PlayerMoveEnd(work, velocity, cw);
        } else {
            if (!PlayerAimAtLandingSpot(work, velocity, cw)) PlayerAirControlAccel(work, velocity, cw);
            PlayerMoveEnd(work, velocity, cw);
        }
        break;
    case 12: case 16: case 27: case 38: case 42: case 53: case 64: case 65:
        PlayerMoveEndFriction(work, velocity, cw);
        break;
    case 13: {
        PlayerAirTiltToGravity(work, cw);
        // Saved before the move, because the collision step can replace the wall normal and the
        // test below compares the two.
        const KwVector wallBefore = cw->wallNormal;
        TavikHomingSteer(work, velocity, cw);
        PlayerMoveCollide(work, velocity, cw);
        const KwVector wallNow = cw->wallNormal;
        // 0x3C00 is 84.375 degrees, so walls whose normals differ by more than that count as a
        // corner. The length tests come first because a missing normal cannot be made a unit
        // vector.
        if (VecLength(wallBefore) > 0.01f && VecLength(wallNow) > 0.01f &&
            VecDot(VecUnit(wallBefore), VecUnit(wallNow)) < std::cos(0x3C00 * kTwoPi / 65536.0)) {
            KwVector local = PlayerVelocityOf(velocity)->velocity;
            CalcVectorWorldToLocal(work, &local);
            // In a corner the horizontal motion is removed, so homing stops pressing from wall to
            // wall. The fall is kept unless the player is grounded. The result goes back to world
            // space before the local velocity is updated.
            local.x = 0.0f;
            local.z = 0.0f;
            if (TavikGrounded(work)) local.y = 0.0f;
            CalcVectorLocalToWorld(work, &local);
            PlayerVelocityOf(velocity)->velocity = local;
        }
        PlayerUpdateLocalVelocity(work, velocity, cw);
        TavikBallTrail(tw);
        break;
    }
    case 14:
        // Row 19 just slows down. Later rows push, and the voice plays while the previous row is
        // still 19.
        if (cw->motion.requestedRow == 19) {
            PlayerFrictionAccel(work, velocity, cw);
        } else {
            PlayerPushObjectAccel(work, velocity, cw);
            PlayerCheckHoldable(work, cw);
            if (cw->motion.previousRow == 19)
                TavikVoiceAt(work, tw->modelKind == 0 ? 0x3006 : tw->modelKind == 1 ? 0x3018 : 0);
        }
        PlayerMoveEndPush(work, velocity, cw);
        break;
    case 15:
        if (TavikGrounded(work)) PlayerAirTiltToGravity(work, cw);
        PlayerMoveEndFriction(work, velocity, cw);
        break;
    case 17:
        PlayerTurnDownhill(cw, work, velocity);
        PlayerMoveEndSlope(work, velocity, cw);
        break;
    case 19: case 20: case 41: case 43: case 49: case 74:
        PlayerMoveEndSlope(work, velocity, cw);
        break;
    case 52:
        PlayerAirTiltToGravity(work, cw);
        // With the control lock at zero the player is drawn along the path; until then gravity
        // alone acts.
        if (cw->controlLockTimer < 1) PlayerPathRideAccel(work, velocity, cw);
        else PlayerGravityAccel(work, velocity, cw);
        PlayerApplyAccelFine(work, cw, velocity);
        PlayerMoveCollide(work, velocity, cw);
        PlayerUpdateLocalVelocity(work, velocity, cw);
        break;
    case 55: {
        float up = 0.0f;
        // Rises toward the water surface once the motion has ended. With the body centre 0.2
        // below, the lift is 0.2; at 2.0 below it is capped at 0.4; at or above the surface it is
        // 0.
        if ((cw->motion.motionFlags & PlayerMotionEnded) && (cw->waterFlags & 0x2) && work->collision) {
            KwVector centre{};
            ColliShapeWorldPos(work, 0, &centre);
            if (cw->waterSurfaceHeight > centre.y) up = std::min(cw->waterSurfaceHeight - centre.y, 0.4f);
        }
        cw->localVelocity.y = up;
        PlayerAirTiltToGravity(work, cw);
        PlayerMoveEndFriction(work, velocity, cw);
        break;
    }
    case 56:
        PlayerAirTiltToGravity(work, cw);
        if (cw->motion.currentRow == 199) PlayerSteerAtSpeed(work, velocity, cw);
        else PlayerHoverControlAccel(work, velocity, cw);
        // Clamped before the move so hovering stays slow in both directions. motionSpeed is read
        // after the move, so it follows the speed really reached.
        cw->localVelocity.x = std::clamp(cw->localVelocity.x, -0.5f, 0.5f);
        PlayerMoveEnd(work, velocity, cw);
        cw->motionSpeed = cw->localVelocity.x;
        break;
    case 57:
        if (cw->motion.currentRow == 202) {
            PlayerPathRideAccel(work, velocity, cw);
            PlayerApplyAccelFine(work, cw, velocity);
            PlayerMoveCollide(work, velocity, cw);
            PlayerUpdateLocalVelocity(work, velocity, cw);
        } else {
            if (TavikGrounded(work)) TavikRow(cw, 59);
            PlayerAirTiltToGravity(work, cw);
            PlayerMoveEndFriction(work, velocity, cw);
        }
        break;
    case 58:
        VorbexFreeMove(work, velocity, cw);
        break;
    case 59: {
        TavikLightDashSteer(work, velocity, cw);
        // Three outcomes: a dead stop crashes, no contact flies on, and other contact breaks the
        // dash off into action 10. The afterimage is drawn for all three.
        const int contact = PlayerMoveCollide(work, velocity, cw);
        if (contact == PlayerContactStopped) {
            TavikCrash(work, tw);
            TavikLightDashEnd(work, tw);
        } else if (contact == PlayerContactNone) {
            PlayerUpdateLocalVelocity(work, velocity, cw);
        } else {
            VibRequest(p, 0, 15, 6);
            TavikSetAction(work, 10);
            TavikRow(cw, 15);
            TavikLightDashEnd(work, tw);
            // Limits what is left of the dash: a velocity of length 5 is cut to 2, and one of 1.5
            // becomes zero.
            PlayerVelocityOf(velocity)->velocity = TavikScaledTo(PlayerVelocityOf(velocity)->velocity, 2.0f);
            PlayerUpdateLocalVelocity(work, velocity, cw);
            cw->localVelocity = TavikScaledTo(cw->localVelocity, 2.0f);
        }
        TavikAfterimage(tw, tw, work);
        break;
    }
    case 60:
        PlayerAirTiltToGravity(work, cw);
        // When steering gives up, the action and both flags change at once, yet the move below
        // still runs so the player does not hang for a frame.
        if (!TavikTargetDashSteer(work, velocity, cw)) {
            TavikSetAction(work, 10);
            TavikRow(cw, 15);
            work->flags &= ~(TavikBall | TavikAttack);
        }
        PlayerMoveCollide(work, velocity, cw);
        PlayerUpdateLocalVelocity(work, velocity, cw);
        BallAfterimageCreate(p);
        tw->effectHistory |= 1;
        break;
    case 61: case 62: case 63: case 66: case 67: case 68:
        PlayerTurnToTarget(cw, work, velocity, 6);
        PlayerGravityAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        if (tw->upgradeBits & 0x40008) TavikComboTrailEffectCreate(p);
        break;
    case 69:
        PlayerAirTiltToGravity(work, cw);
        PlayerMoveEndAirControl(work, velocity, cw);
        TavikEffectTask(p, BallFlashInit, false);
        break;
    case 71:
        TavikGrindMove(work, velocity, cw);
        PlayerApplyForwardAccel(work, cw, velocity);
        PlayerFollowPath(cw, work, velocity);
        // Uses the size of the speed, so sliding backward also throws spray. The random kind lies
        // between 0 and 2, and one puff leaves each of body points 2 and 3.
        if (std::fabs(cw->localVelocity.x) >= 3.68f) {
            const KwVector spray = VecScale(PlayerVelocityOf(velocity)->velocity, 0.9f);
            for (int point : {2, 3})
                PowderCreate(static_cast<int>(3.0f * (GameRand() / 32768.0f)), &cw->bodyPoints[point], &spray, p);
            WaveCreate(p);
        }
        break;
    case 72:
        TavikSlideMove(work, velocity, cw);
        PlayerApplyForwardAccel(work, cw, velocity);
        PlayerSlidePath(work, velocity, cw);
        break;
    case 76: case 77: case 78: case 79: case 80: case 81: case 82:
        PlayerSlideTurnAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        // Runs after the move, so the board works from the position reached in this frame.
        TavikBoardStep(work, velocity, cw);
        break;
    default:
        // Actions without a case above go to the shared carrying step. Its result is ignored, so
        // an action unknown there too simply does not move.
        TavikCarryMove(work, velocity, cw, 0.01f);
        break;
    }
}

// The movement of the carrying actions every family shares: holding
// (21 to 23), walking and turning with the object (25, 26), pulling (32, 34),
// falling with it (33), lifting it (35) and throwing at a touched object (44).
int TavikCarryMove(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, float heldPushPerFrame) {
    // Returns 1 when the action is one of these and 0 otherwise, so a caller can tell whether any
    // movement was done.
    switch (work->mode) {
    case 21:
        PlayerRunControl(work, velocity, cw);
        PlayerRunAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        // A requested row 33 is left to play; otherwise the standing motion would replace it.
        if (cw->motion.requestedRow != 33) PlayerHoldStandMotion(work, cw);
        break;
    case 22:
    case 23:
        PlayerAlignToHoldable(velocity, work, cw);
        PlayerPushObjectAccel(work, velocity, cw);
        PlayerMoveEndPush(work, velocity, cw);
        break;
    case 25:
        if (TavikMotionLeft(cw, 34)) cw->localVelocity.x += cw->physics.walkSpeed;
        PlayerRunAccel(work, velocity, cw);
        PlayerMoveEnd(work, velocity, cw);
        PlayerRunMotionBySpeed(work, cw);
        break;
    case 26:
        PlayerTurnToTarget(cw, work, velocity, 1);
        PlayerMoveEndSlope(work, velocity, cw);
        break;
    case 32:
        PlayerPushObjectAccel(work, velocity, cw);
        PlayerMoveEndPush(work, velocity, cw);
        PlayerCheckHoldable(work, cw);
        break;
    case 33:
        PlayerAirTiltToGravity(work, cw);
        PlayerTurnToTarget(cw, work, velocity, 1);
        PlayerMoveEndSlope(work, velocity, cw);
        break;
    case 34:
        // The target is looked up only when none is set, then tested again before use. An object
        // of a class other than 13 is not pulled.
        if ((cw->holdTarget || PlayerFindHoldable(work, cw)) && cw->holdTarget && cw->holdTarget->work &&
            cw->holdTarget->work->objectClass == 13)
            PlayerPullObject(cw);
        break;
    case 35:
        if (cw->heldObject && cw->heldObject->velocityWork) {
            // The push grows with the motion: at frame 10 with 0.01 per frame each axis gets 0.1.
            // An object without velocity work is skipped.
            const float f = cw->motion.frame * heldPushPerFrame;
            PlayerVelocityOf(cw->heldObject->velocityWork)->push = {f, f, f};
        }
        PlayerMoveEndSlope(work, velocity, cw);
        break;
    case 44:
        PlayerTurnToHitObject(work, velocity, cw);
        PlayerMoveEndSlope(work, velocity, cw);
        break;
    default:
        return 0;
    }
    return 1;
}

// ---- The per-frame task ----------------------------------------------------------------------

namespace {

// Clears the last hit and the hit count along with the low five flag bits, so no result of an
// earlier frame is read while the body is off.
void TavikCollisionOff(CollisionRecord* record) {
    record->lastMyShape = -1;
    record->hitCount = 0;
    record->flags &= ~0x1F;
}

// Shape 0's two hit levels by the player's state.
void TavikHitLevels(TaskWork* work, TavikWork* tw) {
    CollisionRecord* record = work->collision;
    // Both shapes 0 and 1 are written below, so a record with fewer than two is left alone.
    if (!record || record->shapeCount < 2) return;
    CollisionShape& body = record->shapes[0];
    body.flags &= ~ColliShapeSolidMarker;
    const int action = work->mode;
    const bool ballBody = (action >= 61 && action <= 63) || (action >= 66 && action <= 68) || tw->actionHoldFrames >= 2;
    int a = 0, b = 0;
    bool solid = false;
    // The first match wins. Invincibility therefore outranks a dash, and the plain attack flag
    // matters only when no special action applies. With no match both levels are 0.
    if (tw->powerFlags & PlayerPowerInvincible) {
        a = b = 3;
        solid = action == 69;
    } else if (tw->upgradeBits & 0x8000) {
        a = b = 3;
    } else if (action == 60) {
        a = 2, b = 3;
    } else if (action == 59) {
        a = 1, b = 3;
    } else if (action == 69) {
        a = 2, b = 1;
        solid = true;
    } else if (action == 87) {
        a = 1, b = 2;
    } else if (work->flags & TavikAttack) {
        a = b = 1;
        solid = ballBody;
    }
    if (solid) body.flags |= ColliShapeSolidMarker;
    // `a` fills the two lowest bits and `b` the next two; the upper four are kept. Action 60 has a
    // = 2 and b = 3, giving 14.
    body.attack = static_cast<std::uint8_t>((body.attack & 0xF0) | (b * 4 + a));
    // Shape 1 is live in actions 63 and 68 alone and is switched off again in the first frame of a
    // different action.
    if (action == 63 || action == 68) record->shapes[1].flags &= ~ColliShapeDisabled;
    else record->shapes[1].flags |= ColliShapeDisabled;
    // Body size: the ball-sized body is 0.4 of row 0's, whatever the member.
    const PlayerPhysics& row0 = PlayerPhysicsTable[0];
    // Sizes are worked out afresh from row 0 each frame, so repeated ball frames do not shrink the
    // body further and leaving the ball restores it.
    const float k = ballBody ? 0.4f : 1.0f;
    tw->physics.height = row0.height * k;
    tw->physics.collisionRadius = row0.collisionRadius * k;
    tw->physics.groundPull = row0.groundPull * k;
    tw->physics.centerHeight = row0.centerHeight * k;
    if (ballBody) body.flags &= ~ColliShapeSolidMarker;
}

void TavikRegister(Task* task, TaskWork* work, TavikWork* tw, bool off) {
    if (!work->collision) return;
    if (off) return TavikCollisionOff(work->collision);
    ColliRegister(task);
    // The radius is the body height plus the distance covered in one frame: speed 3 with height 1
    // gives 4. A fast player is thus tested against things farther off.
    ColliSetRadius(task, VecLength(tw->localVelocity) + tw->physics.height);
}

void TavikDeform(TavikWork* tw) {
    if (!tw->deformer) return;
    const float r = GameRand() / 32768.0f;
    if (tw->modelKind == TavikKindLead || tw->modelKind == TavikKindRival) {
        const bool lead = tw->modelKind == TavikKindLead;
        // Measures how far body point 4 moved since the last call, so the stored point is replaced
        // only afterward. A move of 2.0 gives the lead 0.5 and the rival 0.4.
        const float m = (lead ? 0.25f : 0.2f) * VecLength(VecSub(tw->bodyPoints[4], tw->deformerPoint));
        tw->deformerPoint = tw->bodyPoints[4];
        // Only ever raises the amplitude here; a smaller movement leaves a larger swing as it is.
        if (std::fabs(tw->deformer->amplitude) < m) tw->deformer->amplitude = m;
        // Both limits amount to a move of 3.2. From there the phase advances by a random step,
        // 8192 to 16384 for the lead. Below it, but above 0.4, the phase is held at 0x4000.
        if (m >= (lead ? 0.8f : 0.64f)) tw->deformer->phase += static_cast<int>(lead ? 8192 + 8192 * r : 6144 + 4096 * r);
        else if (m > 0.4f) tw->deformer->phase = 0x4000;
        UpdateVertexDeformer(tw->deformer);
    }
}

} // namespace

// Runs one player's frame: choose the action, set the hit levels for it, move, advance the motion,
// place the body shape and register it for collision. Later steps use what earlier ones wrote, so
// the order matters. A frozen player skips the action and the movement but stays in the collision
// lists.
void TavikTheSpindlet(Task* task) {
    TaskWork* work = task->work;
    VelocityWork* velocity = task->velocityWork;
    TavikWork* tw = TavikWorkOf(task);
    if (!work || !velocity || !tw) return;
    const int p = tw->playerNumber;
    const bool swap = p != 0 && TavikStage() == 40;
    const GravityRecord saved = Gravity;
    // Gravity is shared by everything, so the second player's version is in force for this call
    // alone. Both ways out below must restore it, and a new return added after this point must do
    // so too.
    if (swap) Gravity = Gravity2;

    PlayerCommonActions(task, work, velocity, tw);
    // The range test keeps the shift within the eight players of the mask; other numbers count as
    // not frozen.
    const bool frozen = p >= 0 && p < 8 && (FrozenPlayersMask & (1u << p));
    if (!frozen) {
        TavikActions(work, velocity, tw, tw);
        // A full circle takes 64 frames at this step and 8 frames at the next one.
        tw->spinAngleA += 0x400;
        tw->spinAngleB += 0x2000;
    }
    TavikHitLevels(work, tw);
    if (tw->modelKind == TavikKindMetal && !frozen && tw->jetCounter > 0) {
        // The cap makes full strength 8 * 0.125 = 1.0, and each frame without new thrust lowers it
        // by 0.125.
        tw->jetCounter = std::min<std::int16_t>(tw->jetCounter, 8);
        MTJetCreate(3, p, tw->jetCounter * 0.125f);
        --tw->jetCounter;
    }
    // Motion rows 54 and 85 take the body out of collision. Unfrozen players also lose it in
    // action 54, whatever the row.
    const bool rowOff = tw->motion.currentRow == 54 || tw->motion.currentRow == 85;
    if (frozen) {
        TavikPlaceBodyShape(work, tw);
        PlayerHeldObjectCheck(work, tw, velocity);
        TavikGroundProbe(work, tw);
        TavikRegister(task, work, tw, rowOff);
        PlayerBeginFrame(work, velocity, tw);
        if (swap) Gravity = saved;
        return;
    }
    // Counts frames with the ball flag set. It comes after TavikActions, so the checks there see
    // the count up to the previous frame.
    if (work->flags & TavikBall) ++tw->chargeFrames;
    TavikMoveStep(task, work, velocity, tw);
    PlayerMotionUpdate(&tw->motion);
    // Placed after the move and the motion update, so the shape registered below matches this
    // frame's position and pose.
    TavikPlaceBodyShape(work, tw);
    TavikDeform(tw);
    PlayerHeldObjectCheck(work, tw, velocity);
    // Shifted after the move step has marked this frame, which leaves the lowest bit free for the
    // next one.
    tw->effectHistory = static_cast<std::uint8_t>(tw->effectHistory << 1);
    TavikGroundProbe(work, tw);
    TavikRegister(task, work, tw, rowOff || work->mode == 54);
    PlayerBeginFrame(work, velocity, tw);
    if (swap) Gravity = saved;
}
