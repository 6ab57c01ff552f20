// The speed family's exits from handling objects (pushing, picking up,
// holding, carrying, throwing, pulling) and from the posed actions that
// objects, icons and forced actions start (stun, icon actions, sinking, the
// victory pose).
#include "src/figure/tavik/TavikInternal.h"
#include "src/figure/tavik/OnFoot.h"

#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"

namespace {

constexpr int TavikPushSound = static_cast<int>(0xFFFF000Fu);  // -65521

// Bundles the four borrowed pointers of one update, so that the checks below read as priority
// lists. A query that returns nonzero has already taken the update over, so in each || chain the
// first hit wins and the later ones are not called.
struct TavikHands {
    TaskWork* work;
    VelocityWork* velocity;
    CharacterWork* cw;
    TavikWork* tw;

    bool Holding() const { return (work->flags & PlayerStatusHolding) != 0; }
    bool Grounded() const { return TavikGrounded(work); }
    int Forced() { return TavikForcedAction(work, velocity, cw, tw); }
    int ForcedHolding() { return TavikForcedActionHolding(work, velocity, cw, tw); }
    // The holding bit is read at the moment of the call, so actions that run both with and without
    // an object get the matching forced-action check.
    int ForcedAny() { return Holding() ? ForcedHolding() : Forced(); }
    int Context() { return TavikContextAction(work, velocity, cw, tw); }
    int LeftGround() { return PlayerGroundLostCheck(work, velocity, cw); }
    int Jump() { return TavikJumpCheck(work, cw); }
    int Stop() { return PlayerStopToStand(work, velocity, cw); }
    int EndHold() { return PlayerEndHold(work, velocity, cw); }
    void Stand() { PlayerStand(work, velocity, cw); }
    bool Ended() const { return (cw->motion.motionFlags & PlayerMotionEnded) != 0; }
    // Measured along gravity instead of world y, so it also holds where gravity is tilted. With
    // gravity (0, -1, 0), a velocity y of 2 gives -2 and is still rising; exactly 0, the top of
    // the arc, already counts as falling.
    bool Falling() const { return VecDot(Gravity.direction, PlayerVelocityOf(velocity)->velocity) >= 0.0f; }
    float WorldSpeed() const { return VecLength(PlayerVelocityOf(velocity)->velocity); }
    // Action number first, motion row second. The row is only requested here, which is why later
    // checks look at both requestedRow and currentRow.
    void Go(int action, int row) {
        TavikSetAction(work, action);
        TavikRow(cw, row);
    }
    void Run(int action) {
        TavikSetAction(work, action);
        PlayerRunMotionBySpeed(work, cw);
    }
};

void TavikStopPushSound() { SeStopById(TavikPushSound); }

// The landing of the carrying falls: the brake turns with the object, the
// stand settles it (a hard one shakes the pad), the run walks on with it.
void TavikCarryLanding(TavikHands& h, bool holding, std::uint16_t clear) {
    TavikSound(h.work, TavikByKind(h.cw, 0x2003, 0x2003, 0x2016, 0x201A));
    if (PlayerStickReversed(h.work, h.cw) && h.cw->localVelocity.x > 0.0f) {
        h.Go(27, 33);
    } else if (h.Stop()) {
        TavikTargetTilt(h.work, h.velocity);
        // The full length of the world velocity, so the fall part counts too: (1.5, -2, 0) gives
        // 2.5, which is already a hard landing with vibration.
        const float speed = h.WorldSpeed();
        if (holding) {
            TavikRow(h.cw, speed < 2.5f ? 35 : 48);
            if (speed >= 2.5f) VibRequest(h.cw->playerNumber, 0, 15, 6);
        } else if (speed < 1.0f) {
            PlayerStandMotion(h.work, h.velocity, h.cw);
        } else {
            TavikRow(h.cw, speed < 2.5f ? 16 : 17);
            if (speed >= 2.5f) VibRequest(h.cw->playerNumber, 0, 15, 6);
        }
    } else {
        TavikTargetTilt(h.work, h.velocity);
        h.Run(holding ? 25 : 1);
    }
    // Runs after whichever landing was chosen. The carrying jump passes 0x0500, the ball and
    // attack bits; the falls pass 0 and leave the flags alone.
    h.work->flags &= ~clear;
}

void TavikPushChecks(TavikHands& h) {
    // Whichever check takes over, the push sound has to be stopped here, since the action that
    // follows does not run these checks.
    if (h.ForcedAny() || h.Context() || TavikComboCheck(h.work, h.velocity, h.cw, h.tw) || h.Jump() ||
        h.LeftGround() || h.Stop())
        return TavikStopPushSound();
    if (!TavikPushContact(h.work)) {
        PlayerDropHeldObject(h.work, h.cw);
        h.Go(1, 6);
        return TavikStopPushSound();
    }
    const int toward = PlayerStickTowardObject(h.work, h.cw);
    // 4 keeps pushing in any case, 3 only with the holding bit. With that bit, 2 or less turns
    // into the pull (32, 40); without it, 3 or less goes back to running (1, 6). Staying is the
    // one path that leaves the sound on.
    if (toward == 4 || (toward == 3 && h.Holding())) return;
    if (toward <= 2 && h.Holding()) h.Go(32, 40);
    else h.Go(1, 6);
    TavikStopPushSound();
}

void TavikPullChecks(TavikHands& h) {
    if (h.Forced() || h.Context() || h.Jump() || h.LeftGround()) return TavikStopPushSound();
    if (!TavikPushContact(h.work)) {
        PlayerDropHeldObject(h.work, h.cw);
        h.Go(1, 6);
        return TavikStopPushSound();
    }
    const int toward = PlayerStickTowardObject(h.work, h.cw);
    // Going back to the push returns early and so skips the sound stop at the end.
    if (toward == 4) return PlayerEnterPush(h.work, h.cw);
    // With 0 and no holding bit the action simply goes on; with the bit it changes to 22 and falls
    // through to the sound stop.
    if (toward == 0) {
        if (!h.Holding()) return;
        h.Go(22, 44);
    } else if (h.Holding()) {
        h.Go(32, 40);
    } else {
        h.Go(1, 6);
    }
    TavikStopPushSound();
}

void TavikHoldStandChecks(TavikHands& h) {
    if (h.ForcedHolding() || h.EndHold() || h.LeftGround()) return;
    // Tested before the context action and the jump, so a long press wins over both in the same
    // update. The velocity is cleared so that the pose starts at rest.
    if (PlayerLongPressHeld(h.cw, h.work) == 1) {
        h.Go(35, 42);
        PlayerClearVelocity(h.cw, &PlayerVelocityOf(h.velocity)->velocity);
        return;
    }
    if (h.Context() || h.Jump()) return;
    if (PlayerGetStickInput(h.work, h.cw, nullptr)) h.Go(25, 38);
}

void TavikHoldWalkChecks(TavikHands& h) {
    if (h.ForcedHolding()) return;
    // Each of these exits leaves the walk, so the path bit is dropped with it. The forced exit
    // above returns with the bit untouched.
    if (h.EndHold() || h.Context() || h.LeftGround() || h.Jump() || h.Stop()) {
        h.work->flags &= ~PlayerStatusPath;
        return;
    }
    // Turning the stick back brakes only from walkSpeed upwards; slower than that, the walk itself
    // goes on. The landing brake asks only for a speed above 0.
    if (PlayerStickReversed(h.work, h.cw) && h.cw->localVelocity.x >= h.cw->physics.walkSpeed) {
        h.Go(27, 33);
        TavikSound(h.work, TavikByKind(h.cw, 0x2002, 0x2002, 0x2015, 0x2018));
        h.work->flags &= ~PlayerStatusPath;
    }
}

void TavikHoldBrakeChecks(TavikHands& h) {
    if (h.ForcedHolding() || h.LeftGround() || h.Jump()) return;
    // The brake turns into a walk the other way only once the forward speed is used up. The yaw is
    // copied after PlayerRunControl, so the body faces the angle the velocity holds after that
    // call.
    if (h.cw->localVelocity.x <= 0.0f && PlayerStickReversed(h.work, h.cw)) {
        h.Go(25, 34);
        PlayerRunControl(h.work, h.velocity, h.cw);
        h.work->rotation[1] = PlayerVelocityOf(h.velocity)->angles[1];
        return;
    }
    if (h.Ended()) h.Go(21, 35);
}

void TavikHoldJumpChecks(TavikHands& h) {
    if (h.ForcedHolding()) return;
    if (h.Grounded()) return TavikCarryLanding(h, true, 0x0500);
    // Holding the button adds 0.4 of the usual hold acceleration per update, so a jump with an
    // object gains less height: a jumpHoldAccel of 0.1 adds 0.04.
    if (!(h.work->flags & PlayerStatusNoControl) && PlayerJumpHeld(h.cw))
        h.cw->localVelocity.y += h.cw->physics.jumpHoldAccel * 0.4f;
    if (h.EndHold() || h.Context()) return;
    if (h.Falling()) h.Go(28, 46);
}

void TavikCarryFallChecks(TavikHands& h) {
    if (h.ForcedAny()) return;
    if (h.Grounded()) return TavikCarryLanding(h, h.Holding(), 0);
    if (TavikThrowStep(h.work, h.cw)) return;
    // Rows 51 and 52 keep the action alive in the air; once another row is requested, it becomes
    // the plain fall (10, 15).
    const int row = h.cw->motion.requestedRow;
    if (row != 51 && row != 52) h.Go(10, 15);
}

void TavikStunChecks(TavikHands& h) {
    if (h.Forced() || h.Context()) return;
    const int p = h.cw->playerNumber;
    // The range test comes first because it guards the array index. The pad records are read for
    // players 0 and 1 only, so the others can shorten the stun by stick flicks alone.
    const bool flicked = p >= 0 && p < 8 && StickPushed[p];
    const std::uint32_t pressed = (p == 0 || p == 1) ? PadStates[p].pressed : 0;
    // A flick and a press in the same update count once.
    if (flicked || (pressed & 0x306FE)) h.tw->actionTimer = static_cast<std::int16_t>(h.tw->actionTimer - 20);
    // Tested in the same update as the subtraction: a timer of 50 goes 30, 10, -10 and the third
    // input ends the stun.
    if (h.tw->actionTimer <= 0) h.Stand();
}

void TavikWaterWalkChecks(TavikHands& h) {
    if (h.Forced()) return;
    if (h.Jump()) {
        h.work->flags &= ~PlayerStatusPath;
        return;
    }
    // Either of the two water bits keeps the walk going, and the return skips the landing below
    // whether or not a ledge was grabbed. Any frozen player makes this test fail, so the walk then
    // ends as if the water were gone.
    if (FrozenPlayersMask == 0 && (h.cw->waterFlags & 0x2002)) {
        if (PlayerCanGrabLedge(h.work, h.velocity, h.cw)) {
            PlayerEnterLedgeHang(h.work, h.velocity, h.cw);
            h.work->flags &= ~PlayerStatusPath;
        }
        return;
    }
    if (h.Grounded()) {
        TavikTargetTilt(h.work, h.velocity);
        if (h.Stop()) TavikRow(h.cw, 17);
        else h.Run(1);
    } else {
        h.Go(10, 15);
    }
    h.work->flags &= ~PlayerStatusPath;
}

void TavikSinkingChecks(TavikHands& h) {
    if (h.Forced()) return;
    TavikWork* tw = h.tw;
    const int current = h.cw->motion.currentRow;
    const int requested = h.cw->motion.requestedRow;
    // Row 199, playing or requested, blocks the jump, yet the timer below still counts on.
    if (current != 199 && requested != 199 && h.Jump()) {
        // Out of the sinking ground with less than a full jump, the less the longer it sank.
        h.cw->localVelocity.y *= 0.8f;
        h.cw->jumpHoldCounter = static_cast<std::uint16_t>(h.cw->physics.jumpHoldFrames);
        // The cut joins smoothly at 100. A timer of 40 leaves 0.8 * (1 - 0.2) = 0.64 of the jump
        // speed, 100 leaves 0.8 * 0.5 = 0.4, and longer sinking stays at 0.4.
        if (tw->actionTimer > 100) h.cw->localVelocity.y *= 0.5f;
        else h.cw->localVelocity.y -= 0.005f * tw->actionTimer * h.cw->localVelocity.y;
    }
    ++tw->actionTimer;
}

} // namespace

// Needs a collision record with both 0x10 and 0x4 set and a player who is not hurt. The shape
// index is checked against shapeCount before it is used; a touched shape with 0x2000 counts only
// while the player already holds, and without a usable shape the contact stands.
bool TavikPushContact(const TaskWork* work) {
    const CollisionRecord* record = work->collision;
    if (!record || !(record->flags & 0x10) || !(record->flags & 0x4) || (work->flags & PlayerStatusHurt)) return false;
    const CollisionRecord* other = record->lastOther;
    const int shape = record->lastOtherShape;
    if (other && other->shapes && shape >= 0 && shape < other->shapeCount && (other->shapes[shape].flags & 0x2000))
        return (work->flags & PlayerStatusHolding) != 0;
    return true;
}

// Dispatches on the action the update began with. Returns 1 for every action listed here, even
// when nothing changed, and 0 for the rest, so the caller can tell whether the action belongs to
// this group.
int TavikHoldActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw) {
    TavikHands h{work, velocity, cw, tw};
    switch (work->mode) {
    case 14: TavikPushChecks(h); break;
    case 18: h.ForcedAny(); break;
    case 19:
        if (h.ForcedAny() || h.LeftGround()) break;
        TavikPickUpStep(work, cw, velocity);
        break;
    case 20: case 26: {
        if (h.ForcedAny() || TavikThrowStep(work, cw)) break;
        const int row = cw->motion.requestedRow;
        // The throw lasts as long as one of its rows is requested; any other row means it is over.
        if (row != 49 && row != 50 && row != 53) h.Stand();
        break;
    }
    case 21: TavikHoldStandChecks(h); break;
    case 22: case 23:
        if (h.Context()) break;
        // A fresh press of one of the 0x602 buttons skips the push and pull start, leaving the
        // update to the jump check. Players other than 0 and 1 read as no press.
        if (!(((cw->playerNumber == 0 || cw->playerNumber == 1) ? PadStates[cw->playerNumber].pressed : 0) & 0x602) &&
            PlayerPushPullStart(cw, work))
            break;
        h.Jump();
        break;
    case 25: TavikHoldWalkChecks(h); break;
    case 27: TavikHoldBrakeChecks(h); break;
    case 28:
        if (h.ForcedHolding() || h.Context()) break;
        if (h.Grounded()) TavikCarryLanding(h, true, 0);
        break;
    case 29: TavikHoldJumpChecks(h); break;
    case 30: case 31:
        if (h.Falling()) h.Go(28, 46);
        break;
    case 32: TavikPullChecks(h); break;
    case 33: TavikCarryFallChecks(h); break;
    case 34:
        if (h.ForcedHolding() || h.LeftGround() || h.Jump()) break;
        OnFootPullPoseStep(work, velocity, cw);
        break;
    case 35:
        if (h.ForcedHolding() || h.LeftGround() || h.Jump()) break;
        OnFootHeldPoseStep(work, velocity, cw);
        break;
    case 38: TavikStunChecks(h); break;
    case 41:
        if (h.Forced() || h.LeftGround()) break;
        PlayerHoldPoseStep(work, velocity, cw);
        break;
    case 42: case 53:
        if (!h.Forced() && h.Ended()) h.Stand();
        break;
    case 43:
        if (h.Forced() || h.LeftGround() || h.Jump()) break;
        if (!PlayerBarApproach(work, velocity, cw)) h.Stand();
        break;
    case 44:
        if (h.ForcedAny() || TavikThrowAtHit(work, cw)) break;
        if (cw->motion.requestedRow != 73) h.Stand();
        break;
    case 45: case 48:
        if (h.Forced()) break;
        // Lasts a single update: unless the motion has already ended, action 53 takes over and
        // waits for that end.
        if (h.Ended()) h.Stand();
        else TavikSetAction(work, 53);
        break;
    case 46: case 47:
        if (h.Forced()) break;
        if (cw->motion.currentRow == 82 || cw->motion.currentRow == 83) TavikSetAction(work, 47);
        else h.Stand();
        break;
    case 49:
        if (h.ForcedAny() || h.LeftGround()) break;
        TavikPullStep(work, cw, velocity);
        break;
    case 50:
        if (!h.Forced()) h.Stand();
        break;
    case 51:
        if (!h.Forced()) h.Jump();
        break;
    case 52: TavikWaterWalkChecks(h); break;
    case 54:
        if (work->subMode == 15) {
            h.Stand();
            // Clears the ball bit, the attack bit and the free-movement bit (0x100, 0x400, 0x2000)
            // that the posed action may have left set.
            work->flags &= ~0x2500;
        }
        break;
    case 56: TavikSinkingChecks(h); break;
    case 58:
        if ((cw->playerNumber == 0 || cw->playerNumber == 1) && (PadStates[cw->playerNumber].pressed & 0x4)) {
            h.Go(1, 6);
            work->flags &= ~0x2500;
        }
        break;
    case 83: h.Forced(); break;
    default: return 0;
    }
    return 1;
}
