// The speed family's action machine: once per update it runs the family's
// frame steps (the hit check and the context-action offers) and then the exit
// checks of the current action in their fixed order; the first check that
// acts ends the decision, and the movement step of the new action runs in the
// same update.
#include "src/figure/tavik/TavikInternal.h"

#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"

#include <cmath>

namespace {

// Holds the four views of one player that the checks below pass around. The int methods return
// nonzero when they acted, so callers chain them with ||: the first that acts stops the rest, and
// their order in a chain is their priority. The void methods set an action, a row or a tilt
// without asking.
struct TavikMachine {
    TaskWork* work;
    VelocityWork* velocity;
    CharacterWork* cw;
    TavikWork* tw;

    int Forced() { return TavikForcedAction(work, velocity, cw, tw); }
    int Context() { return TavikContextAction(work, velocity, cw, tw); }
    int LeftGround() { return PlayerGroundLostCheck(work, velocity, cw); }
    int Jump() { return TavikJumpCheck(work, cw); }
    int Combo() { return TavikComboCheck(work, velocity, cw, tw); }
    // The kind is tested first, so the charge check, which can start the attack, runs for the
    // metal double alone.
    int Charge87() { return cw->modelKind == TavikKindMetal && TavikCharge87Check(work, velocity, cw, tw); }
    int Stop() { return PlayerStopToStand(work, velocity, cw); }
    bool Grounded() const { return TavikGrounded(work); }
    int Ledge() {
        if (!PlayerCanGrabLedge(work, velocity, cw)) return 0;
        PlayerEnterLedgeHang(work, velocity, cw);
        work->flags &= TavikClearBall;
        return 1;
    }
    void Stand() { PlayerStand(work, velocity, cw); }
    void Tilt() { TavikTargetTilt(work, velocity); }
    // The action is set to 1 before the row is chosen by speed.
    void RunMotion() {
        TavikSetAction(work, 1);
        PlayerRunMotionBySpeed(work, cw);
    }
    void Fall() {
        TavikSetAction(work, 10);
        TavikRow(cw, 15);
    }
    float UpSpeed() const { return cw->localVelocity.y; }
    float WorldSpeed() const { return VecLength(PlayerVelocityOf(velocity)->velocity); }
    // Without a sphere query the ground counts as level. With 1.0 a stand can't turn into a slide,
    // and a running slide ends.
    float GroundUp() const { return cw->sphereQuery ? cw->sphereQuery->normal.y : 1.0f; }
};

// ---- Frame steps -----------------------------------------------------------------------------

void TavikHitCheck(TavikMachine& m) {
    TaskWork* work = m.work;
    CharacterWork* cw = m.cw;
    // An invincible player carries the hit flag without a damage check, and the timer is held at
    // 0, so the check resumes as soon as the power ends.
    if (cw->powerFlags & PlayerPowerInvincible) {
        work->flags |= TavikHitThisFrame;
        work->timer = 0;
        return;
    }
    // Damage is checked only at timer 0, so a running timer is the gap between two hits.
    if (work->timer == 0) {
        if (PlayerCheckDamage(work, cw)) {
            TavikVoiceAt(work, cw->modelKind == 0 ? 0x300B : cw->modelKind == 1 ? 0x301D : 0);
            m.tw->actionHoldFrames = 0;
            work->flags |= TavikHitThisFrame;
            // The held object is dropped before the flags are masked, so the holding flag is still
            // read as it was at the hit.
            if (work->flags & PlayerStatusHolding) PlayerDropHeldObject(work, cw);
            work->flags &= TavikClearAll;
            cw->powerFlags &= ~0x3;
        } else {
            work->flags &= ~TavikHitThisFrame;
        }
        return;
    }
    // The countdown stands still while a victory pose is on. A timer of 1 reaches 0 here, and the
    // next damage check comes one update later.
    if (VictoryPoseMask == 0) --work->timer;
    work->flags &= ~PlayerStatusHurt;
}

void TavikOffers(TavikMachine& m) {
    TaskWork* work = m.work;
    CharacterWork* cw = m.cw;
    // The action is read once, so the conditions below judge the same action even if an offer were
    // to change the mode.
    const int action = work->mode;
    TavikOfferTargetDash(work, cw, m.tw);
    TavikOfferSpecials(work, cw);
    TavikOfferLightDash(work, cw);
    if (action == 0) PlayerOfferFluteIcon(cw);
    if ((action == 0 || action == 1) && m.Grounded()) {
        if (cw->actionIcon == 50) TavikOffer(cw, 50);
        if (cw->actionIcon == 83) TavikOffer(cw, 83);
    }
    if ((action == 0 || action == 1 || action == 10) && (cw->upgradeBits & 0x4) && TavikGrabTargetFind(cw)) {
        // Code 3 is offered ahead of 74 when the queue is still empty; with something already
        // queued, only 74 is added. The stand's offer of 42 below follows the same pattern.
        if (cw->actionQueueCount == 0) TavikOffer(cw, 3);
        TavikOffer(cw, 74);
    }
    PlayerOfferHoldIcons(work, cw);
    PlayerOfferHeldIcons(work, cw);
    if ((action == 22 || action == 23) && (PlayerCheckHoldable(work, cw) & 0xC00)) TavikOffer(cw, 24);
    if (action == 0) {
        if (cw->actionQueueCount == 0) TavikOffer(cw, 3);
        TavikOffer(cw, 42);
    }
}

// ---- Ground actions ---------------------------------------------------------------------------

void TavikStandChecks(TavikMachine& m) {
    // Any of these exits also resets the action button's hold count, so a later action doesn't
    // inherit a half-finished hold.
    if (m.Forced() || m.Context() || m.LeftGround() || m.Jump()) {
        m.tw->actionHoldFrames = 0;
        return;
    }
    if (m.Combo() || m.Charge87() || TavikRunStart(m.work, m.cw)) return;
    // A stand slides when the ground is steep and the speed is high enough: a normal of 0.70
    // passes the slope test, 0.80 doesn't. The sign of the downhill turn picks between rows 28 and
    // 29.
    if (m.GroundUp() < 0.77f && VecLength(m.cw->localVelocity) > m.cw->physics.slideSpeed) {
        TavikSetAction(m.work, 17);
        TavikRow(m.cw, PlayerTurnDownhill(m.cw, m.work, m.velocity) >= 0.0f ? 28 : 29);
    }
}

void TavikRunChecks(TavikMachine& m) {
    TaskWork* work = m.work;
    if (m.Forced()) return;
    if (const int taken = m.Context()) {
        // Result 2 keeps the path flag; other nonzero results leave the path. The hold count
        // survives when the new action is 0, so a hold can go on into the stand.
        if (taken != 2) work->flags &= ~PlayerStatusPath;
        if (work->mode != 0) m.tw->actionHoldFrames = 0;
        return;
    }
    if (m.LeftGround() || m.Jump() || m.Combo() || m.Charge87() || m.Stop()) {
        work->flags &= ~PlayerStatusPath;
        if (work->mode != 0) m.tw->actionHoldFrames = 0;
        return;
    }
    // Contact with a pushable object ends the checks even when the stick doesn't start a push, so
    // the brake below isn't reached while touching it.
    if (Task* pushed = PlayerPushedObjectFind(work)) {
        (void)pushed;
        if (PlayerStickTowardObject(work, m.cw) == 4) {
            PlayerEnterPush(work, m.cw);
            m.tw->actionHoldFrames = 0;
        }
        return;
    }
    // The brake needs at least walk speed; a slower reversal is left to the run's own movement.
    if (PlayerStickReversed(work, m.cw) && m.cw->localVelocity.x >= m.cw->physics.walkSpeed) {
        TavikSetAction(work, 12);
        TavikRow(m.cw, 18);
        m.cw->motion.nextRow = 0;
        TavikSound(work, TavikByKind(m.cw, 0x2002, 0x2002, 0x2015, 0x2018));
        work->flags &= ~PlayerStatusPath;
    }
}

void TavikPathRunChecks(TavikMachine& m) {
    TaskWork* work = m.work;
    // The ball flags are cleared on each update of the path run, before the exits, so a forced
    // action starts without them too.
    work->flags &= TavikClearBall;
    if (m.Forced()) return;
    if (m.Context() || m.LeftGround() || m.Jump()) {
        work->flags &= ~PlayerStatusPath;
        return;
    }
    if (m.cw->localVelocity.x < m.cw->physics.walkSpeed) {
        TavikSetAction(work, 1);
        TavikRow(m.cw, 6);
        work->flags &= ~PlayerStatusPath;
    } else if (m.Stop()) {
        work->flags &= ~PlayerStatusPath;
    }
}

// Rolling off the path keeps the ball and attack flags but drops the path flag and the X and Z
// tilt the path gave. It sets no action itself.
void TavikRollRelease(TavikMachine& m) {
    m.cw->motionSpeed = 5.0f;
    TavikRow(m.cw, 11);
    m.work->rotation[0] = m.work->rotation[2] = 0;
    m.work->flags = static_cast<std::uint16_t>((m.work->flags & ~PlayerStatusPath) | TavikBall | TavikAttack);
}

void TavikPathRollChecks(TavikMachine& m) {
    if (m.Forced()) return;
    if (m.LeftGround()) {
        TavikRollRelease(m);
        return;
    }
    if (m.cw->localVelocity.x < 1.85f) TavikRollRelease(m);
}

void TavikEdgeChecks(TavikMachine& m) {
    if (m.Forced() || m.Context()) return;
    CharacterWork* cw = m.cw;
    // The counter is tested before it is raised. Starting from 0 it first exceeds 180 on the 182nd
    // check, when the edge pose ends without input.
    const bool long_ = cw->idleCounter > 180;
    ++cw->idleCounter;
    // The player number is checked against 0 to 7 before it indexes the stick table.
    const bool flicked = cw->playerNumber >= 0 && cw->playerNumber < 8 && StickPushed[cw->playerNumber];
    if (!long_ && !flicked && !TavikJumpPressed(cw) && !TavikActionPressed(cw)) return;
    if (m.Grounded()) {
        m.Tilt();
        m.Stand();
    } else {
        m.Fall();
    }
}

void TavikBrakeChecks(TavikMachine& m) {
    if (m.Forced() || m.Context() || m.LeftGround() || m.Jump()) {
        m.tw->actionHoldFrames = 0;
        return;
    }
    if (m.Combo()) return;
    // Once the forward speed is gone and the stick still points back, the brake becomes a turn.
    // PlayerRunControl runs first because the heading is then copied from the velocity's angles.
    if (m.cw->localVelocity.x <= 0.0f && PlayerStickReversed(m.work, m.cw)) {
        TavikSetAction(m.work, 1);
        TavikRow(m.cw, 27);
        PlayerRunControl(m.work, m.velocity, m.cw);
        m.work->rotation[1] = PlayerVelocityOf(m.velocity)->angles[1];
        return;
    }
    // Row 18 is the brake motion; the stand waits until the motion machine has moved on from it.
    if (m.cw->motion.requestedRow != 18) m.Stand();
}

void TavikHurtChecks(TavikMachine& m) {
    if (m.Forced()) return;
    const int row = m.cw->motion.requestedRow;
    // Rows 21 and 22 are the ones the timer rules below apply to. In another row the hurt motion
    // is over, and the player stops or goes back to running.
    if (row != 21 && row != 22) {
        if (!m.Stop()) m.RunMotion();
        return;
    }
    const int timer = m.work->timer;
    if (timer == 0) {
        if (m.Grounded()) {
            m.Tilt();
            m.RunMotion();
        } else {
            m.Fall();
        }
        return;
    }
    // From 60 down the stick can end the hurt action early, with a jump tried before the run. In
    // the air nothing changes until the timer runs out.
    if (timer <= 60 && TavikRunStart(m.work, m.cw)) {
        if (m.Jump()) return;
        if (m.Grounded()) {
            m.Tilt();
            m.RunMotion();
        }
        return;
    }
    // At exactly 120 the row is left alone; at other values a player on the ground goes to row 22.
    if (timer != 120 && m.Grounded()) {
        m.Tilt();
        TavikRow(m.cw, 22);
    }
}

void TavikCrashChecks(TavikMachine& m) {
    // The order matters: in row 24 the ground check is skipped, while in row 25 it still runs and
    // can end the crash in a fall. The stand follows once neither row is requested.
    if (m.Forced() || m.cw->motion.requestedRow == 24 || m.LeftGround() || m.cw->motion.requestedRow == 25) return;
    m.Stand();
}

void TavikSlideChecks(TavikMachine& m) {
    if (m.Forced() || m.Context() || m.Charge87() || m.LeftGround() || m.Jump() || m.Combo()) {
        m.tw->actionHoldFrames = 0;
        return;
    }
    if (TavikRunStart(m.work, m.cw)) return;
    // The slide ends at a flatter slope than it starts at. It begins below a normal of 0.77 but
    // holds up to 0.98, so ground at 0.90 keeps a slide going and never starts one; the gap stops
    // flicker between the two actions.
    if (m.WorldSpeed() < m.cw->physics.slideSpeed || m.GroundUp() > 0.98f) {
        TavikSetAction(m.work, 0);
        m.cw->idleCounter = 0;
        TavikRow(m.cw, 1);
    }
}

// ---- Air actions -------------------------------------------------------------------------------

// Jump pressed, control free and not within 8.0 above the ground under straight gravity.
bool TavikAirPermission(TavikMachine& m, bool stage64Far) {
    if ((m.work->flags & PlayerStatusNoControl) || !TavikJumpPressed(m.cw)) return false;
    // Stage 64 skips the height test, but only for callers that pass true; the bounce actions pass
    // false.
    if (stage64Far && TavikStage() == 64) return true;
    const bool straight = std::fabs(Gravity.direction.y) == 1.0f;
    // Heights compare along Y, which fits only straight gravity, so tilted gravity skips the test.
    // Ground at 100 refuses a player at 107 and lets one at 109 through.
    return !(straight && std::fabs(m.cw->groundHeight - m.work->position.y) <= 8.0f);
}

void TavikAirStart(TavikMachine& m, bool fromBounce) {
    TavikHomingStart(m.work, m.velocity, m.cw);
    TavikSetAction(m.work, 13);
    // The state is read after TavikHomingStart, which must therefore run first. A state above 0 is
    // the straight dash in row 100, which gets no ball or attack flags here; coming from a bounce
    // it also loses the ball it had.
    if (m.tw->homingState > 0) {
        TavikRow(m.cw, 100);
        if (fromBounce) m.work->flags &= ~TavikBall;
    } else {
        m.work->flags |= TavikBall | TavikAttack;
    }
    TavikVoiceAt(m.work, TavikByKind(m.cw, 0x3009, 0x301B, 0x3025, 0));
}

bool TavikRebound(TavikMachine& m) {
    Task* self = PlayerTaskAt(m.cw->playerNumber);
    if (!self) return false;
    // The hit is looked for among players, then enemies, then objects, where only class 9 counts.
    Task* hit = ColliGetPlayerHitTask(self);
    if (!hit) hit = ColliGetEnemyHitTask(self);
    if (!hit) {
        Task* object = ColliGetObjectHitTask(self);
        if (object && object->work && object->work->objectClass == 9) hit = object;
    }
    if (!hit) return false;
    TavikWork* tw = m.tw;
    tw->homingState = -1;
    TavikSetAction(m.work, 6);
    // Three rebounds in a row use rows 101, 102 and 103. The counter is raised after the row is
    // chosen and wraps from 2 to 0, so it stays within 0 to 2.
    TavikRow(m.cw, tw->homingBounces == 0 ? 101 : tw->homingBounces == 1 ? 102 : 103);
    m.work->flags &= ~TavikBall;
    if (++tw->homingBounces >= 3) tw->homingBounces = 0;
    if (hit->work && hit->work->collision && hit->work->collision->kind == 0) {
        KwVector v = PlayerVelocityOf(m.velocity)->velocity;
        v.y = 0.0f;
        v = VecUnit(v);
        // The player is thrown back along his level course while still facing it. A velocity of
        // (3, -1, 4) has the unit course (0.6, 0, 0.8) and becomes (-2.4, 2.5, -3.2). Without
        // level speed there is no course, and the velocity is kept.
        if (VecLength(v) > 0.0f) {
            PlayerSetAnglesByVector(m.cw->playerNumber, v.x, 0.0f, v.z);
            PlayerSetVelocity(m.cw->playerNumber, -4.0f * v.x, 2.5f, -4.0f * v.z);
        }
    }
    return true;
}

void TavikActionHoldStart(TavikMachine& m) {
    // A button held through the landing starts the hold count at 1, unless the light spin is
    // already charged.
    if (TavikActionHeld(m.cw) && !(m.work->flags & TavikLightSpinReady)) m.tw->actionHoldFrames = 1;
}

void TavikJumpChecks(TavikMachine& m) {
    if (m.Forced() || m.Context() || m.Charge87()) return;
    TaskWork* work = m.work;
    if (m.Grounded()) {
        // Result 1 just ends the ball, 2 also shakes the pad, and 2 or more can start the button
        // hold. Result 0 leaves the flags alone.
        const int result = TavikLanding(work, m.velocity, m.cw);
        if (result == 1) work->flags &= TavikClearBall;
        if (result == 2) TavikHardLandingVibration(m.cw);
        if (result >= 2) {
            TavikActionHoldStart(m);
            work->flags &= TavikClearBall;
        }
        return;
    }
    // The air attack is tried before the bounce, and either one ends the update, so the jump-hold
    // lift and row changes below belong to a plain jump.
    if (TavikAirPermission(m, true)) return TavikAirStart(m, false);
    if (TavikBounceStart(work, m.cw)) return;
    if (!(work->flags & PlayerStatusNoControl) && PlayerJumpHeld(m.cw))
        m.cw->localVelocity.y += m.cw->physics.jumpHoldAccel * 0.8f;
    const int row = m.cw->motion.requestedRow;
    if (row == 65 && m.UpSpeed() <= 0.0f) {
        TavikRow(m.cw, 67);
    } else if (row == 66 && m.UpSpeed() <= 0.0f) {
        const MotionLinkRow* link = PlayerMotionRow(&m.cw->motion, 66);
        // Row 66 waits for the end of the rise and for 80 percent of its motion: with 20 frames,
        // the frame must be past 16.
        if (link && m.cw->motion.frame > 0.8f * static_cast<float>(PlayerMotionFrames(link))) TavikRow(m.cw, 67);
    }
    m.Ledge();
}

void TavikSpringChecks(TavikMachine& m, bool charge) {
    if (m.Forced() || m.Context() || (charge && m.Charge87())) return;
    // The product with gravity turns nonnegative when the player no longer moves against it, which
    // also works for tilted gravity. With gravity (0, -1, 0) an upward speed of 2 gives -2 and the
    // launch goes on; 0 starts the fall.
    if (VecDot(Gravity.direction, PlayerVelocityOf(m.velocity)->velocity) >= 0.0f) {
        TavikSetAction(m.work, 10);
        TavikRow(m.cw, 14);
    }
}

void TavikFacingLaunchChecks(TavikMachine& m) {
    if (m.Forced() || m.Context() || m.Charge87()) return;
    if (m.Grounded() && TavikLanding(m.work, m.velocity, m.cw) == 2) TavikHardLandingVibration(m.cw);
}

void TavikFallChecks(TavikMachine& m) {
    if (m.Forced() || m.Context() || m.Charge87()) return;
    if (m.Grounded() && TavikLanding(m.work, m.velocity, m.cw) >= 2) TavikActionHoldStart(m);
    m.Ledge();
}

void TavikHomingEnd(TavikMachine& m) {
    m.tw->homingState = 0;
    TavikSetAction(m.work, 10);
    // Only the straight dash's row is replaced; another row is left running. The cancel by button
    // sets row 15 in either case.
    if (m.cw->motion.requestedRow == 100) TavikRow(m.cw, 15);
    m.work->flags &= TavikClearBall;
    m.tw->homingBounces = 0;
}

void TavikHomingChecks(TavikMachine& m) {
    TavikWork* tw = m.tw;
    if (m.Forced()) {
        tw->homingBounces = 0;
        return;
    }
    // The rebound comes before the timers and the landing, so a hit in the same update wins over
    // both.
    if (TavikRebound(m)) return;
    KwVector before{};
    // A homing flight that moved 0.5 or less from the history position is stuck and turns into the
    // straight dash.
    if (tw->homingState == 0 && PlayerGetHistory(m.cw->playerNumber, 1, &before, nullptr) &&
        VecLength(VecSub(TavikPos(m.work), before)) <= 0.5f)
        tw->homingState = 1;
    const bool long_ = tw->actionTimer >= 360;
    ++tw->actionTimer;
    // The flight ends once the dash state reaches 15 or the timer had already reached 360 before
    // this update's increment.
    if (tw->homingState >= 15 || long_) return TavikHomingEnd(m);
    if (TavikActionPressed(m.cw)) {
        TavikHomingEnd(m);
        TavikRow(m.cw, 15);
        return;
    }
    if (m.Grounded()) {
        m.work->flags &= TavikClearBall;
        tw->homingBounces = 0;
        if (TavikLanding(m.work, m.velocity, m.cw) == 1) m.Tilt();
    }
}

void TavikHangChecks(TavikMachine& m, bool climbing) {
    if (m.Forced()) return;
    // Losing the level ground below ends both the hang and the climb in a fall.
    if (!PlayerCheckLevelGroundBelow(m.work, m.cw)) return m.Fall();
    if (!climbing) {
        PlayerLedgeHangExit(m.work, m.cw);
        return;
    }
    // The body is moved onto the ledge as the climb motion ends, and only then does the stand
    // begin; earlier the motion would be cut off.
    if (m.cw->motion.motionFlags & PlayerMotionEndsNext) {
        PlayerClimbOntoLedge(m.work, m.cw);
        TavikSetAction(m.work, 0);
    }
}

void TavikBounceDownChecks(TavikMachine& m) {
    if (m.Forced() || m.Context()) return;
    if (m.Grounded()) {
        TavikSetAction(m.work, 70);
        m.Tilt();
        // The action timer serves as a flag here: the first bounce rises at 2.9 and sets it to 1,
        // and later ones rise at 3.6.
        if (m.tw->actionTimer == 0) {
            m.cw->localVelocity.y = 2.9f;
            m.tw->actionTimer = 1;
        } else {
            m.cw->localVelocity.y = 3.6f;
        }
        VibRequest(m.cw->playerNumber, 0, 15, 7);
        return;
    }
    if (TavikAirPermission(m, false)) TavikAirStart(m, true);
}

void TavikBounceUpChecks(TavikMachine& m) {
    if (m.Forced() || m.Context()) return;
    TaskWork* work = m.work;
    if (m.Grounded()) {
        if (TavikLanding(work, m.velocity, m.cw) == 2) TavikHardLandingVibration(m.cw);
        work->flags &= TavikClearBall;
        return;
    }
    if (TavikAirPermission(m, false)) return TavikAirStart(m, true);
    if (TavikBounceAgain(work, m.cw)) return;
    // At the top of the bounce the ball opens into row 67, so the ball flag goes with it.
    if (m.cw->motion.requestedRow == 30 && m.UpSpeed() <= 0.0f) {
        TavikRow(m.cw, 67);
        work->flags &= ~TavikBall;
    }
    m.Ledge();
}

void TavikChargeChecks(TavikMachine& m) {
    // The charge lasts as long as the button is held. Standing up leaves the attack flag to be
    // cleared separately.
    if (m.Forced() || TavikRebound(m) || TavikActionHeld(m.cw)) return;
    m.Stand();
    m.work->flags &= ~TavikAttack;
}

// ---- Attack and light-speed actions ------------------------------------------------------------

void TavikStopChargeSe() {
    SeStopById(0x200E);
    SeStopById(0x2011);
}

// Into the ball while leaving the ground in a charge or a dash.
void TavikBallInAir(TavikMachine& m) {
    TavikRow(m.cw, 11);
    m.cw->motionSpeed = 5.0f;
    m.work->flags |= TavikBall | TavikAttack;
}

void TavikSpinChargeChecks(TavikMachine& m) {
    // A forced exit or a lost floor skips TavikSpinChargeStep, so the charge sounds must be
    // stopped on these two paths.
    if (m.Forced()) return TavikStopChargeSe();
    if (m.LeftGround()) {
        TavikBallInAir(m);
        return TavikStopChargeSe();
    }
    TavikSpinChargeStep(m.tw, m.cw, m.work);
}

void TavikSpinDashChecks(TavikMachine& m) {
    TaskWork* work = m.work;
    if (m.Forced()) return;
    if (m.LeftGround()) {
        TavikBallInAir(m);
        work->flags &= ~PlayerStatusPath;
        return;
    }
    if (m.Jump()) {
        work->flags &= ~PlayerStatusPath;
        return;
    }
    const bool slow = m.cw->localVelocity.x < m.cw->physics.walkSpeed;
    // The dash ends by uncurling when slow, or by a fresh press of a button in mask 0x0402, which
    // returns to the run. Both reach the flag clearing below; otherwise the ball is kept.
    if (slow) PlayerUnroll(work, m.cw);
    else if (m.cw->playerNumber >= 0 && m.cw->playerNumber < 2 && (PadStates[m.cw->playerNumber].pressed & 0x0402)) {
        TavikSetAction(work, 1);
        TavikRow(m.cw, 26);
    } else {
        return;
    }
    work->flags &= TavikClearBall;
}

void TavikLightDashStop(TavikMachine& m) {
    if (m.cw->localVelocity.x > 2.0f) m.cw->localVelocity.x = 2.0f;
    m.work->flags &= ~TavikAttack;
    m.tw->dashTimer = 0;
    SeStopById(0x2012);
}

void TavikLightDashFinish(TavikMachine& m) {
    CharacterWork* cw = m.cw;
    // The fall is set first, but the speed is measured after it and then either raised to the rush
    // speed or limited to 2.0.
    m.Fall();
    const float length = VecLength(cw->localVelocity);
    if (PlayerStickVsHeading(m.work, cw) >= 2 && m.tw->lightDashRings > 1) {
        // Two rings or more: the player shoots on along the line.
        const float rush = cw->physics.rushSpeed;
        cw->localVelocity.x = rush;
        const float l = VecLength(cw->localVelocity);
        // The whole vector is scaled to the rush speed, not just its forward part. With a rush of
        // 4 and a local velocity of (4, 3, 0), the length 5 gives a factor of 0.8 and the result
        // (3.2, 2.4, 0).
        if (l > 0.0f) cw->localVelocity = VecScale(cw->localVelocity, rush / l);
    } else if (length > 2.0f) {
        cw->localVelocity = VecScale(cw->localVelocity, 2.0f / length);
    }
    m.tw->dashTimer = 0;
    m.work->flags &= ~TavikAttack;
    SeStopById(0x2012);
}

void TavikLightDashChecks(TavikMachine& m) {
    TavikWork* tw = m.tw;
    if (m.Forced()) return TavikLightDashStop(m);
    // Both counters change inside the test. A dash timer of 1 still allows this update and ends
    // the dash on the next; when it has run out, the action timer isn't raised.
    if (tw->dashTimer-- <= 0 || tw->actionTimer++ > 360) return TavikLightDashFinish(m);
    if (Task* touched = TavikTouchedTask(m.work); touched && touched->work) {
        const int cls = touched->work->objectClass;
        // Touching class 21 ends the dash with no forward speed at all, where the plain stop would
        // leave up to 2.0.
        if (cls == 21) {
            m.Fall();
            m.cw->localVelocity.x = 0.0f;
            return TavikLightDashStop(m);
        }
        if (cls == 17) {
            // The same ring touched twice in a row counts once.
            const KwVector ring = TavikPos(touched->work);
            // Each ring contact restarts the 360-update limit, even for a ring already counted.
            // The first ring skips the distance test, since no earlier ring position belongs to
            // this dash.
            tw->actionTimer = 0;
            if (tw->lightDashRings < 1 || VecLength(VecSub(ring, tw->lightDashRingPos)) > 0.5f) {
                ++tw->lightDashRings;
                tw->lightDashRingPos = ring;
            }
        }
    }
    KwVector before{};
    // Moving 1.5 or less from the history position means the dash is blocked, and it ends in the
    // brake's action and row.
    if (PlayerGetHistory(m.cw->playerNumber, 1, &before, nullptr) &&
        VecLength(VecSub(TavikPos(m.work), before)) <= 1.5f) {
        TavikSetAction(m.work, 12);
        TavikRow(m.cw, 18);
        m.cw->motion.nextRow = 0;
        TavikLightDashStop(m);
    }
}

// No time limit: the dash lasts while a target is found and the button is not pressed again.
void TavikTargetDashChecks(TavikMachine& m) {
    if (TavikTargetFind(m.cw, m.work) && !TavikActionPressed(m.cw)) return;
    m.Fall();
    m.work->flags &= TavikClearBall;
    // The world velocity is set to jump speed along gravity and the local velocity is cleared, so
    // the dash ends in a straight drop without leftover forward speed.
    PlayerVelocityOf(m.velocity)->velocity = VecScale(Gravity.direction, m.cw->physics.jumpSpeed);
    m.cw->localVelocity = {};
}

void TavikComboStepChecks(TavikMachine& m) {
    if (m.Forced()) return;
    if (m.LeftGround()) {
        // Row 61 is allowed to play on in the air; other combo rows change to the falling row.
        if (m.cw->motion.requestedRow != 61) TavikRow(m.cw, 15);
        m.work->flags &= TavikClearBall;
        return;
    }
    m.Combo();
}

void TavikEndUnlessRow(TavikMachine& m, int row, int other) {
    // Two rows can keep an action going; a caller with a single row passes it twice, as action 65
    // does.
    const int requested = m.cw->motion.requestedRow;
    if (requested != row && requested != other) m.Stand();
}

void TavikGrabChecks(TavikMachine& m) {
    if (m.Forced()) return;
    // The timer is tested before it is raised, so from 0 the grab gives up on the 22nd check.
    if (m.tw->actionTimer++ > 20) m.Stand();
}

} // namespace

void TavikActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw) {
    TavikMachine m{work, velocity, cw, tw};
    TavikHitCheck(m);
    TavikOffers(m);
    // The mode is read after the hit check and the offers, so a change they make is handled by the
    // new action's checks in this same update.
    switch (work->mode) {
    case 0: TavikStandChecks(m); break;
    case 1: TavikRunChecks(m); break;
    case 2: TavikPathRunChecks(m); break;
    case 5: TavikPathRollChecks(m); break;
    case 6: TavikJumpChecks(m); break;
    case 7: TavikSpringChecks(m, true); break;
    case 8: TavikSpringChecks(m, false); break;
    case 9: TavikFacingLaunchChecks(m); break;
    case 10: TavikFallChecks(m); break;
    case 11: TavikEdgeChecks(m); break;
    case 12: TavikBrakeChecks(m); break;
    case 13: TavikHomingChecks(m); break;
    case 15: TavikHurtChecks(m); break;
    case 16: TavikCrashChecks(m); break;
    case 17: TavikSlideChecks(m); break;
    case 39: TavikHangChecks(m, false); break;
    case 40: TavikHangChecks(m, true); break;
    case 69: TavikBounceDownChecks(m); break;
    case 70: TavikBounceUpChecks(m); break;
    case 87: TavikChargeChecks(m); break;
    case 3: TavikSpinChargeChecks(m); break;
    case 4: TavikSpinDashChecks(m); break;
    case 59: TavikLightDashChecks(m); break;
    case 60: TavikTargetDashChecks(m); break;
    case 61: case 62: case 63: case 66: case 67: case 68: TavikComboStepChecks(m); break;
    case 64:
        if (m.Forced() || m.LeftGround() || m.Combo()) break;
        TavikEndUnlessRow(m, 94, 16);
        break;
    case 65:
        if (m.Forced() || m.LeftGround()) break;
        TavikEndUnlessRow(m, 95, 95);
        break;
    case 74: TavikGrabChecks(m); break;
    // These actions have no exit checks here. They are listed so that they don't reach the default
    // and its hold and ride checks.
    case 24: case 36: case 37: case 55: case 57: case 84: case 85: case 86:
        break;
    default:
        // The ride exits are asked only when the hold exits report that the action isn't theirs.
        if (!TavikHoldActions(work, velocity, cw, tw)) TavikRideActions(work, velocity, cw, tw);
        break;
    }
}
