// The on-foot action machine of the sidekick and the villain: the frame steps,
// the forced and context actions, the ground jump and the exit checks of the
// actions both have. Each character's own steps come through his style.
#include "src/figure/tavik/OnFoot.h"

#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SeSlot.h"

#include "graphics/kw/KwVectorMath.h"

namespace {

constexpr int OnFootGarden = 90;

// Gates every pad lookup below. A player number other than 0 or 1 reads as having nothing pressed,
// and it is not used as an index into the pressed arrays.
bool OnFootHasButtons(const CharacterWork* cw) { return cw->playerNumber == 0 || cw->playerNumber == 1; }

// A next action counts only while PlayerStatusForced is set. Zero means there is none, so a set
// flag with subMode 0 is treated like no request.
int OnFootPending(const TaskWork* work) { return (work->flags & PlayerStatusForced) ? work->subMode : 0; }

// Consumes the request by clearing the flag alone; subMode keeps its old value. The 1 tells the
// caller that the action has changed and its other checks must be skipped.
int OnFootTaken(TaskWork* work) {
    work->flags &= ~PlayerStatusForced;
    return 1;
}

// Moves the object from the received slot to the held slot, so it does not sit in both. The
// caller's mask is cleared before PlayerStatusHolding is set, so the player ends up holding even
// if the mask contains that bit.
void OnFootTakeReceived(TaskWork* work, CharacterWork* cw, std::uint16_t clear) {
    OnFootSetAction(work, 21);
    cw->heldObject = cw->receivedObject;
    cw->receivedObject = nullptr;
    OnFootRow(cw, 35);
    if (cw->heldObject && cw->heldObject->work) cw->heldObject->work->flags |= 0x8000;
    work->flags = static_cast<std::uint16_t>((work->flags & ~clear) | PlayerStatusHolding);
}

// Code 17 marks a running or fast player free; the action's own checks go on
// unless his style takes him out of an action of his own.
int OnFootMarkFree(TaskWork* work, CharacterWork* cw, int runAction, const OnFootStyle& style) {
    if (work->mode == runAction || cw->localVelocity.x > cw->physics.jogSpeed) work->flags |= PlayerStatusPath;
    // When the style does not take him out, the result is 0 and PlayerStatusForced stays set, so
    // the caller's later checks still run and the same code is found again on the next check.
    return style.freedOwn && style.freedOwn(work, cw) ? OnFootTaken(work) : 0;
}

int OnFootAirPress(OnFootMachine& m) { return m.style->airPress ? m.style->airPress(m) : 0; }

// ---- Frame steps -----------------------------------------------------------------------------

void OnFootHitCheck(OnFootMachine& m) {
    TaskWork* work = m.work;
    CharacterWork* cw = m.cw;
    // Invincibility also zeroes the timer, so the damage check runs on the first frame after it
    // ends, with no leftover delay.
    if (cw->powerFlags & PlayerPowerInvincible) {
        work->flags |= 0x8000;
        work->timer = 0;
        return;
    }
    if (work->timer == 0) {
        if (PlayerCheckDamage(work, cw)) {
            work->flags |= 0x8000;
            if (m.Holding()) PlayerDropHeldObject(work, cw);
            work->flags &= ~0x3900;
            cw->powerFlags &= ~0x3;
        } else {
            work->flags &= ~0x8000;
        }
        return;
    }
    // No damage check is made while the timer runs. With a timer of 3, the next three frames count
    // it to 2, 1 and 0, and the fourth looks for damage again.
    --work->timer;
    work->flags &= ~PlayerStatusHurt;
}

void OnFootOffers(OnFootMachine& m) {
    const int action = m.work->mode;
    CharacterWork* cw = m.cw;
    if (action == 0) PlayerOfferFluteIcon(cw);
    if ((action == 0 || action == 1) && m.Grounded() && cw->actionIcon == 50) PlayerPushIcon(cw, 50);
    PlayerOfferHoldIcons(m.work, cw);
    PlayerOfferHeldIcons(m.work, cw);
    if ((action == 22 || action == 23) && (PlayerCheckHoldable(m.work, cw) & 0xC00)) PlayerPushIcon(cw, 24);
    // The order of the pushes matters. Icon 3 goes in only if the queue is still empty at that
    // point, so an attack offered first keeps it out, while one offered last does not.
    // OnFootContextAction also falls back on the head of the queue.
    const bool attackFirst = m.style->attackOfferedFirst;
    if (attackFirst && m.style->offersAttack(m)) PlayerPushIcon(cw, 60);
    if (action == 0) {
        if (cw->actionQueueCount == 0) PlayerPushIcon(cw, 3);
        PlayerPushIcon(cw, 42);
    }
    if (!attackFirst && m.style->offersAttack(m)) PlayerPushIcon(cw, 60);
}

// ---- Actions ------------------------------------------------------------------------------------

void OnFootStandChecks(OnFootMachine& m) {
    // The order is the priority. These checks can change the action themselves, and the short
    // circuit stops at the first that does, so a second one does not overwrite it in the same
    // frame.
    if (m.Forced() || m.Context() || m.LeftGround() || m.Jump()) return;
    if (m.RunStart()) {
        m.Go(1, 6);
        return;
    }
    // Sliding starts below 0.77 but ends in action 17 only above 0.98 or when speed falls under
    // slideSpeed. The gap keeps a player on a middling slope, say 0.85, from flipping between
    // standing and sliding.
    if (m.GroundUp() < 0.77f && VecLength(m.cw->localVelocity) > m.cw->physics.slideSpeed) {
        OnFootSetAction(m.work, 17);
        OnFootRow(m.cw, PlayerTurnDownhill(m.cw, m.work, m.velocity) >= 0.0f ? 28 : 29);
    }
}

void OnFootRunChecks(OnFootMachine& m) {
    TaskWork* work = m.work;
    // Returns without touching PlayerStatusPath, because a forced action may have just set it, as
    // code 1 does. The exits below do clear it.
    if (m.Forced()) return;
    if (m.Context() || m.LeftGround() || m.Jump() || m.Stop()) {
        work->flags &= ~PlayerStatusPath;
        return;
    }
    if (PlayerPushedObjectFind(work) && PlayerStickTowardObject(work, m.cw) == 4) PlayerEnterPush(work, m.cw);
    // The action is tested again because PlayerEnterPush on the line above may have replaced it;
    // braking then would undo the push. Below walkSpeed a reversed stick does not start the brake.
    if (work->mode == 1 && PlayerStickReversed(work, m.cw) && m.Forward() >= m.cw->physics.walkSpeed) {
        m.Go(12, 18, PlayerStatusPath);
        OnFootSound(work, m.style->brakeSound);
    }
}

void OnFootPathRunChecks(OnFootMachine& m) {
    TaskWork* work = m.work;
    work->flags &= ~0x0500;
    if (m.Forced()) return;
    if (m.Context() || m.LeftGround() || m.Jump()) {
        work->flags &= ~PlayerStatusPath;
        return;
    }
    // Too slow for the path run, so he drops back to the ordinary run and gives up
    // PlayerStatusPath. The Stop check comes after this and needs only the flag cleared, since
    // Stop changes the action itself.
    if (m.Forward() < m.cw->physics.walkSpeed) {
        m.Go(1, 6, PlayerStatusPath);
        return;
    }
    if (m.Stop()) work->flags &= ~PlayerStatusPath;
}

void OnFootJumpChecks(OnFootMachine& m) {
    if (m.Forced() || m.Context()) return;
    // Landing is tested before the air press and the jump hold, so a press on the landing frame
    // does not start an air move.
    if (m.Grounded()) return m.style->landing(m);
    if (OnFootAirPress(m)) return;
    // Each frame the button counts as held adds 0.8 of jumpHoldAccel to the upward speed, so a
    // longer press gives a higher jump. With an acceleration of 0.1 that is 0.08 a frame.
    if (!m.Locked() && PlayerJumpHeld(m.cw)) m.cw->localVelocity.y += m.cw->physics.jumpHoldAccel * 0.8f;
    const int row = m.cw->motion.requestedRow;
    // Rows 65 and 66 belong to the rise. Once vertical speed is zero or less the row becomes 67,
    // which no longer matches, so the change is requested once per jump.
    if ((row == 65 || row == 66) && m.cw->localVelocity.y <= 0.0f) OnFootRow(m.cw, 67);
    m.Ledge();
}

// The jump step without the context actions, the button hold and the row change: a fall ends by
// landing, an air press or grabbing a ledge.
void OnFootFallChecks(OnFootMachine& m) {
    if (m.Forced()) return;
    if (m.Grounded()) return m.style->landing(m);
    if (OnFootAirPress(m)) return;
    m.Ledge();
}

void OnFootPushExit(const OnFootMachine& m) {
    // A style with no push sound leaves the id at 0, and nothing is stopped.
    if (m.style->pushSoundStop) SeStopById(m.style->pushSoundStop);
}

void OnFootPushChecks(OnFootMachine& m) {
    if (m.Forced() || m.Context() || m.Jump() || m.LeftGround() || m.Stop()) return OnFootPushExit(m);
    if (!TavikPushContact(m.work)) {
        if (m.Holding()) PlayerDropHeldObject(m.work, m.cw);
        m.Go(1, 6);
        return OnFootPushExit(m);
    }
    const int toward = PlayerStickTowardObject(m.work, m.cw);
    if (toward == 4) return;
    // A result of 3 is tolerated while holding and the push goes on; without a hold he goes back
    // to running. Any result other than 3 or 4 turns a held push into the pull, action 32, and
    // otherwise also ends in the run.
    if (toward == 3) {
        if (m.Holding()) return;
        m.Go(1, 6);
    } else {
        m.Go(m.Holding() ? 32 : 1, m.Holding() ? 40 : 6);
    }
    OnFootPushExit(m);
}

void OnFootPullChecks(OnFootMachine& m) {
    if (m.Forced() || m.Context() || m.Jump() || m.LeftGround()) return OnFootPushExit(m);
    if (!TavikPushContact(m.work)) {
        PlayerDropHeldObject(m.work, m.cw);
        m.Go(1, 6);
        return OnFootPushExit(m);
    }
    const int toward = PlayerStickTowardObject(m.work, m.cw);
    // Pull turns straight into push here without OnFootPushExit, so this step does not stop the
    // push sound in between.
    if (toward == 4) return PlayerEnterPush(m.work, m.cw);
    if (toward == 0) {
        if (!m.Holding()) return;
        m.Go(23, 44);
    } else if (!m.style->pullFollowsStick) {
        return;
    } else if (m.Holding()) {
        // Already in the pull with its row requested, so there is nothing to change. Without this
        // return the row would be requested again and the sound stopped on every frame.
        if (m.work->mode == 32 && m.cw->motion.requestedRow == 40) return;
        m.Go(32, 40);
    } else {
        m.Go(1, 6);
    }
    OnFootPushExit(m);
}

// Shared by the free brake, action 12, and the holding brake, action 27, which pass their own
// actions and rows. The turn needs both a stick still reversed and forward speed used up;
// otherwise the brake lasts as long as keepRow is the requested row. An endAction of 0 means a
// plain stand, and endRow is then ignored.
void OnFootBrakeTurn(OnFootMachine& m, int turnAction, int turnRow, int keepRow, int endAction, int endRow) {
    if (m.Forward() <= 0.0f && PlayerStickReversed(m.work, m.cw)) {
        m.Go(turnAction, turnRow);
        PlayerRunControl(m.work, m.velocity, m.cw);
        // Copied after PlayerRunControl so that the body takes the heading left by that call and
        // not the one from before the turn.
        m.work->rotation[1] = PlayerVelocityOf(m.velocity)->angles[1];
        return;
    }
    if (m.cw->motion.requestedRow == keepRow) return;
    if (endAction == 0) m.Stand();
    else m.Go(endAction, endRow);
}

void OnFootHoldStandChecks(OnFootMachine& m) {
    if (m.ForcedHolding() || m.EndHold() || m.LeftGround()) return;
    // The long press is looked at before the context actions and the jump, so it wins when several
    // would apply in the same frame.
    if (PlayerLongPressHeld(m.cw, m.work)) {
        m.Go(35, 42);
        OnFootVoice(m.style->longPressVoice);
        OnFootStopMoving(m.cw);
        return;
    }
    if (m.Context() || m.Jump()) return;
    if (m.RunStart()) m.Go(25, 38);
}

void OnFootHoldWalkChecks(OnFootMachine& m) {
    if (m.ForcedHolding()) return;
    if (m.LeftGround() || m.Context() || m.Jump() || m.EndHold() || m.Stop()) {
        m.work->flags &= ~PlayerStatusPath;
        return;
    }
    if (PlayerStickReversed(m.work, m.cw) && m.Forward() >= m.cw->physics.walkSpeed) {
        m.Go(27, 33, PlayerStatusPath);
        OnFootSound(m.work, m.style->brakeSound);
    }
}

void OnFootThrowFallChecks(OnFootMachine& m) {
    if (m.ForcedAny()) return;
    if (m.Grounded()) return m.style->landing(m);
    if (TavikThrowStep(m.work, m.cw, m.style->objects)) return;
    // Rows 51 and 52 are the throw still playing in the air. Once another row is requested, the
    // player goes on as an ordinary fall.
    const int row = m.cw->motion.requestedRow;
    if (row != 51 && row != 52) m.Go(10, 15);
}

void OnFootStruggleChecks(OnFootMachine& m) {
    if (m.Forced()) return;
    const int p = m.cw->playerNumber;
    // The range is checked before StickPushed is read, since a player number outside it would
    // index past the array.
    const bool pushed = p >= 0 && p < PadRecordCount && StickPushed[p];
    std::int16_t* counter = m.style->struggleCounter(m.cw);
    // Forced code 22 starts the counter at 180, and a frame with a stick push or a listed button
    // takes 20, so nine such frames free him. Stick and button together in one frame still count
    // once.
    if (pushed || (OnFootPadPressed(m.cw) & 0x306FE)) *counter = static_cast<std::int16_t>(*counter - 20);
    if (*counter <= 0) m.Stand();
}

void OnFootHangChecks(OnFootMachine& m, bool climbing) {
    if (m.Forced()) return;
    if (!PlayerCheckLevelGroundBelow(m.work, m.cw)) {
        m.Go(10, 15);
        return;
    }
    PlayerLedgeHangExit(m.work, m.cw);
    // Reacts to PlayerMotionEndsNext, not PlayerMotionEnded, so the player is moved onto the ledge
    // before the climb motion is over.
    if (climbing && (m.cw->motion.motionFlags & PlayerMotionEndsNext)) {
        PlayerClimbOntoLedge(m.work, m.cw);
        OnFootSetAction(m.work, 0);
    }
}

void OnFootCrashChecks(OnFootMachine& m) {
    const int row = m.cw->motion.requestedRow;
    if (row == 24) return;
    // The two orders are not the same, because LeftGround can change the action. With
    // crashLeavesGround it is called even on row 25; without it, row 25 ends the step first and
    // the ground is not checked.
    if (m.style->crashLeavesGround ? (m.LeftGround() || row == 25) : (row == 25 || m.LeftGround())) return;
    m.Stand();
}

} // namespace

// ---- Small steps ----------------------------------------------------------------------------------

void OnFootGo(TaskWork* work, CharacterWork* cw, int action, int row, std::uint16_t clear, std::uint16_t set) {
    OnFootSetAction(work, action);
    OnFootRow(cw, row);
    // Clears before it sets, so a bit in both masks ends up set. Flags 0x0502 with clear 0x0500
    // and set 0x0100 become 0x0102.
    work->flags = static_cast<std::uint16_t>((work->flags & ~clear) | set);
}

// Finds the velocity work through the player's task, for callers that are handed only the task and
// character work. It can be null, so callers test it first.
VelocityWork* OnFootVelocity(const CharacterWork* cw) {
    Task* self = PlayerTaskAt(cw->playerNumber);
    return self ? self->velocityWork : nullptr;
}

void OnFootStopMoving(CharacterWork* cw) {
    if (VelocityWork* velocity = OnFootVelocity(cw)) PlayerClearVelocity(cw, &PlayerVelocityOf(velocity)->velocity);
}

void OnFootVoice(int voice) { VoiceRequest(2, voice); }
void OnFootSound(const TaskWork* work, int id) { SeRequest(id, work, 1, 0); }
bool OnFootJumpPressed(const CharacterWork* cw) { return OnFootHasButtons(cw) && JumpPressed[cw->playerNumber]; }
bool OnFootActionPressed(const CharacterWork* cw) { return OnFootHasButtons(cw) && ActionPressed[cw->playerNumber]; }
std::uint32_t OnFootPadPressed(const CharacterWork* cw) {
    return OnFootHasButtons(cw) ? PadStates[cw->playerNumber].pressed : 0;
}

float OnFootMachine::WorldSpeed() const { return VecLength(PlayerVelocityOf(velocity)->velocity); }

bool OnFootMachine::RunStart() const {
    if (Locked()) return false;
    float magnitude = 0.0f;
    PlayerGetStickInput(work, cw, nullptr, &magnitude);
    // A pushed stick starts a run only when the control lock has run out, except that
    // PlayerStatusPath lets it through a running lock. Locked overrides both.
    return magnitude != 0.0f && ((work->flags & PlayerStatusPath) || cw->controlLockTimer == 0);
}

// Takes over the two tilt angles only; rotation[1], the heading, is left as it is.
void OnFootMachine::Tilt() {
    const PlayerVelocityView* v = PlayerVelocityOf(velocity);
    work->rotation[0] = v->angles[0];
    work->rotation[2] = v->angles[2];
}

bool OnFootMachine::Falling() const {
    // Measured along gravity, so it works for any gravity direction. With gravity (0, -1, 0), a
    // velocity of (0, 3, 0) gives -3 and is rising; zero speed at the top already counts as
    // falling.
    return VecDot(Gravity.direction, PlayerVelocityOf(velocity)->velocity) >= 0.0f;
}

void OnFootMachine::Run() {
    OnFootSetAction(work, 1);
    PlayerRunMotionBySpeed(work, cw);
}

int OnFootMachine::Ledge() {
    if (!PlayerCanGrabLedge(work, velocity, cw)) return 0;
    PlayerEnterLedgeHang(work, velocity, cw);
    work->flags &= ~0x0500;
    return 1;
}

// Returns 0 while hurt rows 21 or 22 are still requested, and 1 once the action has been replaced
// by a forced action, a stand or a run.
int OnFootMachine::HurtOver() {
    if (Forced()) return 1;
    const int row = cw->motion.requestedRow;
    if (row == 21 || row == 22) return 0;
    if (Stop()) Stand();
    else Run();
    return 1;
}

void OnFootPullPoseStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (!PlayerPullableAhead(work, cw)) {
        PlayerStand(work, velocity, cw);
        PlayerDropHeldObject(work, cw);
    } else if (PlayerLongPressEnd(cw, work)) {
        OnFootGo(work, cw, 23, 44);
    }
}

void OnFootHeldPoseStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    const Task* held = cw->heldObject;
    // The flag alone is not enough: the object and its work must exist and be of class 10. The
    // null tests have to stay ahead of the class test.
    if ((work->flags & PlayerStatusHolding) && held && held->work && held->work->objectClass == 10) {
        if (PlayerLongPressEnd(cw, work)) OnFootGo(work, cw, 21, 35);
    } else {
        PlayerStand(work, velocity, cw);
        PlayerDropHeldObject(work, cw);
    }
}

// ---- Forced actions, context actions and the jump -----------------------------------------------

int OnFootForcedAction(TaskWork* work, CharacterWork* cw, const OnFootStyle& style) {
    const int code = OnFootPending(work);
    switch (code) {
    case 1:
        OnFootGo(work, cw, 2, 8, style.pathClear, PlayerStatusPath);
        cw->pathDistance = 0.0f;
        break;
    case 4: OnFootGo(work, cw, 7, 13, OnFootMask); break;
    case 5: OnFootGo(work, cw, 10, 74, OnFootMask); break;
    case 6: OnFootGo(work, cw, 8, 13, OnFootMask); break;
    case 7: OnFootGo(work, cw, 9, 13, OnFootMask); break;
    case 8: OnFootGo(work, cw, 10, 23, style.softClear); break;
    case 9:
        OnFootGo(work, cw, 18, static_cast<int>(cw->forcedActionParam), OnFootMask);
        OnFootStopMoving(cw);
        break;
    case 15:
        if (VelocityWork* velocity = OnFootVelocity(cw)) PlayerStand(work, velocity, cw);
        work->flags &= ~style.softClear;
        break;
    case 17: return OnFootMarkFree(work, cw, 1, style);
    case 22:
        OnFootGo(work, cw, 38, 55, OnFootMask);
        *style.struggleCounter(cw) = 180;
        OnFootStopMoving(cw);
        break;
    case 24:
        // The style's crash step runs before OnFootMask is cleared, so it still sees those status
        // bits.
        style.crash(work, cw);
        work->flags &= ~OnFootMask;
        break;
    case 25:
        OnFootGo(work, cw, 53, 56, OnFootMask);
        cw->breathCounter = 0;
        break;
    case 26: OnFootTakeReceived(work, cw, 0x2508); break;
    case 27: OnFootGo(work, cw, 55, 57, OnFootMask); break;
    case 33: OnFootGo(work, cw, 53, static_cast<int>(cw->forcedActionParam), OnFootMask); break;
    case 36:
        work->flags &= ~0x3C;
        cw->powerFlags &= ~0xC003;
        if (VelocityWork* velocity = OnFootVelocity(cw)) PlayerStand(work, velocity, cw);
        work->flags &= ~OnFootMask;
        break;
    case 37:
        OnFootGo(work, cw, 57, 59, OnFootMask);
        if (style.sinkVoice) OnFootVoice(style.sinkVoice);
        break;
    default:
        // Codes without a case above go to the style. If it declines, the result is 0 and the
        // request stays pending.
        if (code != 0 && style.forcedOwn && style.forcedOwn(work, cw, code)) break;
        return 0;
    }
    return OnFootTaken(work);
}

int OnFootForcedActionHolding(TaskWork* work, CharacterWork* cw, const OnFootStyle& style) {
    const int code = OnFootPending(work);
    switch (code) {
    case 1:
        PlayerDropHeldObject(work, cw);
        OnFootGo(work, cw, 2, 8, 0x0500, PlayerStatusPath);
        cw->pathDistance = 0.0f;
        break;
    case 4: OnFootGo(work, cw, 30, 45, style.holdingClear); break;
    case 6: OnFootGo(work, cw, 31, 45, PlayerStatusPath); break;
    case 8: OnFootGo(work, cw, 28, 47, PlayerStatusPath); break;
    case 15: OnFootGo(work, cw, 21, 35, style.holdingClear); break;
    case 17: return OnFootMarkFree(work, cw, 25, style);
    case 22:
        PlayerDropHeldObject(work, cw);
        OnFootGo(work, cw, 38, 55, style.holdingStunClear);
        *style.struggleCounter(cw) = 180;
        OnFootStopMoving(cw);
        break;
    case 26: OnFootTakeReceived(work, cw, style.holdingReceivedClear); break;
    // These codes cannot go on with an object in hand, so it is dropped and the free version does
    // the rest. PlayerStatusForced must still be set at this point, because OnFootForcedAction
    // reads the code again and would otherwise find 0.
    case 9: case 24: case 27: case 33: case 36: case 37:
        PlayerDropHeldObject(work, cw);
        work->flags &= ~PlayerStatusHolding;
        return OnFootForcedAction(work, cw, style);
    default:
        // Codes 5, 7 and 25 have a free version but no holding one, so they too are left to the
        // style here.
        if (code != 0 && style.forcedOwn && style.forcedOwn(work, cw, code)) break;
        return 0;
    }
    return OnFootTaken(work);
}

int OnFootContextAction(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, const OnFootStyle& style) {
    const int count = cw->actionQueueCount;
    if (!OnFootActionPressed(cw) || count <= 0) return 0;
    const int queued = count < 8 ? count : 8;
    int code = -1;
    // The icon on show wins if it is among the first eight queued; otherwise the head of the queue
    // is taken. With 3, 42 and 60 queued, icon 42 gives 42, while icon 50 gives 3, which has no
    // case below and so returns 0.
    for (int i = 0; i < queued; ++i) {
        if (cw->actionQueue[i] == cw->actionIcon) {
            code = cw->actionIcon;
            break;
        }
    }
    if (code < 0) {
        code = cw->actionQueue[0];
        // In the garden his attack is started only when the window offers it.
        if (code == 60 && static_cast<std::int16_t>(StageNumber) == OnFootGarden) return 0;
    }
    // Written before the switch, so it also records a code that then starts nothing.
    cw->takenIcon = static_cast<std::int8_t>(code);
    switch (code) {
    case 19: PlayerEnterAction19(work, cw); break;
    case 20: PlayerEnterAction20(work, cw); break;
    case 26: PlayerEnterAction26(work, cw); break;
    case 33: PlayerEnterAction33(work, cw); break;
    case 41: PlayerEnterAction41(work, cw); break;
    case 42: PlayerEnterAction42(work, cw); break;
    case 43: PlayerEnterAction43(work, cw); break;
    case 49: PlayerEnterAction49(work, cw); break;
    case 22: PlayerPickUp(work, cw); break;
    case 23: OnFootGo(work, cw, 23, 43, OnFootMask); break;
    case 24: PlayerDropAndStand(work, velocity, cw); break;
    case 44: OnFootGo(work, cw, 44, 73, OnFootMask); break;
    case 50: OnFootGo(work, cw, 50, 0, OnFootMask); break;
    case 60: style.startAttack(work, velocity, cw); break;
    default: return 0;
    }
    return 1;
}

int OnFootJumpCheck(TaskWork* work, CharacterWork* cw, const OnFootStyle& style) {
    if ((work->flags & PlayerStatusNoControl) || !OnFootJumpPressed(cw)) return 0;
    // Only an object whose check has bit 0x200 may be carried through a jump, as action 29. Any
    // other is dropped first and the normal jump, action 6, follows.
    if ((work->flags & PlayerStatusHolding) && (PlayerCheckHoldable(work, cw) & 0x200)) {
        OnFootSetAction(work, 29);
        cw->localVelocity.y = cw->physics.jumpSpeed;
        OnFootRow(cw, 35);
    } else {
        if (work->flags & PlayerStatusHolding) PlayerDropHeldObject(work, cw);
        OnFootSetAction(work, 6);
        cw->localVelocity.y = cw->physics.jumpSpeed;
        // A moving object stood on hands its motion to the jump.
        const Task* ground = cw->groundObject;
        VelocityWork* velocity = OnFootVelocity(cw);
        if (ground && ground->extraWork && velocity) {
            // Floats 4 to 6 of the extra work, bytes 16 to 27, are taken as the push. An object
            // that can be stood on and has extra work must keep to this layout.
            const auto* words = reinterpret_cast<const float*>(ground->extraWork);
            PlayerVelocityOf(velocity)->push = {words[4], words[5], words[6]};
        }
        OnFootRow(cw, 65);
    }
    work->flags &= ~0x0002;
    cw->jumpHoldCounter = 0;
    OnFootSound(work, style.jumpSound);
    OnFootVoice(style.jumpVoice);
    return 1;
}

// ---- The machine ----------------------------------------------------------------------------------

void OnFootActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, const OnFootStyle& style) {
    OnFootMachine m{work, velocity, cw, &style};
    // Both steps come before the switch: the action checks read the icons queued here, and
    // work->mode is read only after the hit check has had its turn.
    OnFootHitCheck(m);
    OnFootOffers(m);
    switch (work->mode) {
    case 0: OnFootStandChecks(m); break;
    case 1: OnFootRunChecks(m); break;
    case 2: OnFootPathRunChecks(m); break;
    case 6: OnFootJumpChecks(m); break;
    // Actions 7 and 8 last until the player stops rising and then become the fall. Action 9 below
    // waits for the ground instead.
    case 7: case 8:
        if (!m.Forced() && m.Falling()) m.Go(10, 14);
        break;
    case 9:
        if (!m.Forced() && m.Grounded()) style.landing(m);
        break;
    case 10: OnFootFallChecks(m); break;
    case 11:
        // Row 61 is played to its end before the ground decides between standing and falling.
        if (m.Forced() || m.Context() || cw->motion.requestedRow == 61) break;
        if (m.Grounded()) {
            m.Tilt();
            m.Stand();
        } else {
            m.Go(10, 15);
        }
        break;
    case 12:
        if (m.Forced() || m.LeftGround() || m.Jump()) break;
        OnFootBrakeTurn(m, 1, 27, 18, 0, 0);
        break;
    case 14: OnFootPushChecks(m); break;
    case 15: style.hurt(m); break;
    case 16: OnFootCrashChecks(m); break;
    case 17:
        if (m.Forced() || m.LeftGround() || m.Jump()) break;
        if (m.RunStart()) {
            m.Go(1, 6);
        } else if (m.WorldSpeed() < cw->physics.slideSpeed || m.GroundUp() > 0.98f) {
            m.Go(0, 1);
            cw->idleCounter = 0;
        }
        break;
    case 18: m.ForcedAny(); break;
    case 19:
        if (m.ForcedAny() || m.LeftGround()) break;
        TavikPickUpStep(work, cw, velocity, style.objects);
        break;
    case 20: case 26: {
        if (m.ForcedAny() || TavikThrowStep(work, cw, style.objects)) break;
        const int row = cw->motion.requestedRow;
        if (row != 49 && row != 50 && row != 53) m.Stand();
        break;
    }
    case 21: OnFootHoldStandChecks(m); break;
    case 22: case 23:
        if (m.Context()) break;
        // Any button in 0x602 skips the push and pull start, leaving the frame to the jump check.
        if (!(OnFootPadPressed(cw) & 0x602) && PlayerPushPullStart(cw, work) == 1) break;
        m.Jump();
        break;
    case 25: OnFootHoldWalkChecks(m); break;
    case 27:
        if (m.ForcedHolding() || m.LeftGround() || m.Jump()) break;
        OnFootBrakeTurn(m, 25, 34, 33, 21, 35);
        break;
    case 28: style.holdFall(m, false); break;
    case 29: style.holdFall(m, true); break;
    case 30: case 31:
        if (m.Falling()) m.Go(28, 46);
        break;
    case 32: OnFootPullChecks(m); break;
    case 33: OnFootThrowFallChecks(m); break;
    case 34:
        if (m.ForcedHolding() || m.LeftGround() || m.Jump()) break;
        OnFootPullPoseStep(work, velocity, cw);
        break;
    case 35:
        if (m.ForcedHolding() || m.LeftGround() || m.Jump()) break;
        OnFootHeldPoseStep(work, velocity, cw);
        break;
    case 38: OnFootStruggleChecks(m); break;
    case 39: OnFootHangChecks(m, false); break;
    case 40: OnFootHangChecks(m, true); break;
    case 41:
        if (m.Forced() || m.LeftGround()) break;
        PlayerHoldPoseStep(work, velocity, cw);
        break;
    case 42: case 53:
        // Unlike most steps here, this one waits for the motion itself to end and not for a change
        // of row.
        if (!m.Forced() && (cw->motion.motionFlags & PlayerMotionEnded)) m.Stand();
        break;
    case 43:
        if (m.Forced() || m.LeftGround() || m.Jump()) break;
        if (PlayerBarApproach(work, velocity, cw) == 0) m.Stand();
        break;
    case 44:
        if (m.ForcedAny() || TavikThrowAtHit(work, cw, style.objects)) break;
        if (cw->motion.requestedRow != 73) m.Stand();
        break;
    case 49:
        if (m.ForcedAny() || m.LeftGround()) break;
        TavikPullStep(work, cw, velocity, style.objects);
        break;
    case 50:
        if (!m.Forced()) m.Stand();
        break;
    case 54:
        // Only a next action 15 ends the pose, pending or not.
        if (work->subMode != 15) break;
        m.Stand();
        work->flags &= ~OnFootMask;
        break;
    case 58:
        // Since OnFootPadPressed gives 0 for other players, only players 0 and 1 can leave action
        // 58 through this step.
        if (OnFootPadPressed(cw) & 0x4) m.Go(1, 6);
        break;
    default:
        // Action numbers without a case belong to the character. A style without ownActions simply
        // leaves the action running.
        if (style.ownActions) style.ownActions(m);
        break;
    }
}
