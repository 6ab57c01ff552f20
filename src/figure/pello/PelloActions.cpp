// The sidekick's action machine: once per update the hit check and the
// context-action offers, then the exit checks of the current action in their
// fixed order; the first check that acts ends the decision. His own actions
// are the flight (59), started by a second jump press in the air, and the
// tail attack (60) on the ground.
#include "src/figure/pello/PelloInternal.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/figure/tavik/Tavik.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"

namespace {

constexpr std::uint16_t PelloMask = 0x2500;
constexpr int PelloGarden = 90;

void PelloGo(TaskWork* work, CharacterWork* cw, int action, int row, std::uint16_t clear = 0, std::uint16_t set = 0) {
    PelloSetAction(work, action);
    PelloRow(cw, row);
    work->flags = static_cast<std::uint16_t>((work->flags & ~clear) | set);
}

VelocityWork* PelloVelocity(const CharacterWork* cw) {
    Task* self = PlayerTaskAt(cw->playerNumber);
    return self ? self->velocityWork : nullptr;
}

void PelloStopMoving(CharacterWork* cw) {
    if (VelocityWork* velocity = PelloVelocity(cw)) PlayerClearVelocity(cw, &PlayerVelocityOf(velocity)->velocity);
}

void PelloPickUpVoice(const TaskWork*, const CharacterWork*) { PelloVoice(1721); }
void PelloThrowVoice(const TaskWork*, const CharacterWork*) { PelloVoice(1725); }
void PelloPutDownVoice(const TaskWork*, const CharacterWork*) { PelloVoice(1723); }
const HeldObjectStyle PelloHeldObjectStyle = {3.0f, 3.0f, PelloPickUpVoice, PelloThrowVoice, PelloPutDownVoice};

bool PelloHasButtons(const CharacterWork* cw) { return cw->playerNumber == 0 || cw->playerNumber == 1; }
bool PelloJumpPressed(const CharacterWork* cw) { return PelloHasButtons(cw) && JumpPressed[cw->playerNumber]; }
bool PelloActionPressed(const CharacterWork* cw) { return PelloHasButtons(cw) && ActionPressed[cw->playerNumber]; }
std::uint32_t PelloPadPressed(const CharacterWork* cw) {
    return PelloHasButtons(cw) ? PadStates[cw->playerNumber].pressed : 0;
}

void PelloSound(const TaskWork* work, int id) { SeRequest(id, work, 1, 0); }

struct PelloMachine {
    TaskWork* work;
    VelocityWork* velocity;
    PelloWork* pw;

    bool Holding() const { return (work->flags & PlayerStatusHolding) != 0; }
    bool Grounded() const { return PelloGrounded(work); }
    bool Locked() const { return (work->flags & PlayerStatusNoControl) != 0; }
    int Forced() { return PelloForcedAction(work, pw); }
    int ForcedHolding() { return PelloForcedActionHolding(work, pw); }
    int ForcedAny() { return Holding() ? ForcedHolding() : Forced(); }
    int Context() { return PelloContextAction(work, velocity, pw); }
    int LeftGround() { return PlayerGroundLostCheck(work, velocity, pw); }
    int Jump() { return PelloJumpCheck(work, pw); }
    int Stop() { return PlayerStopToStand(work, velocity, pw); }
    int EndHold() { return PlayerEndHold(work, velocity, pw); }
    void Stand() { PlayerStand(work, velocity, pw); }
    float Forward() const { return pw->localVelocity.x; }
    float WorldSpeed() const { return VecLength(PlayerVelocityOf(velocity)->velocity); }
    float GroundUp() const { return pw->sphereQuery ? pw->sphereQuery->normal.y : 1.0f; }
    bool RunStart() const {
        if (Locked()) return false;
        float magnitude = 0.0f;
        PlayerGetStickInput(work, pw, nullptr, &magnitude);
        return magnitude != 0.0f && ((work->flags & PlayerStatusPath) || pw->controlLockTimer == 0);
    }
    void Tilt() {
        const PlayerVelocityView* v = PlayerVelocityOf(velocity);
        work->rotation[0] = v->angles[0];
        work->rotation[2] = v->angles[2];
    }
    bool Falling() const { return VecDot(Gravity.direction, PlayerVelocityOf(velocity)->velocity) >= 0.0f; }
    void Run() {
        PelloSetAction(work, 1);
        PlayerRunMotionBySpeed(work, pw);
    }
    int Ledge() {
        if (!PlayerCanGrabLedge(work, velocity, pw)) return 0;
        PlayerEnterLedgeHang(work, velocity, pw);
        work->flags &= ~0x0500;
        return 1;
    }
    // A second press in the air.
    int Flight() {
        if (Locked() || !PelloJumpPressed(pw)) return 0;
        PelloFlightStart(work, pw);
        return 1;
    }
};

// The landing of every airborne action; the holding form brakes and runs on
// with the object. Out of action 9 a position less than a unit above the
// land below snaps onto it (not on water or soft land, 0x2002).
void PelloLanding(PelloMachine& m) {
    TaskWork* work = m.work;
    PelloWork* pw = m.pw;
    PelloSound(work, 0x2003);
    const bool holding = m.Holding();
    const int action = work->mode;
    if (PlayerStickReversed(work, pw) && m.Forward() > 0.0f) {
        PelloGo(work, pw, holding ? 27 : 12, holding ? 33 : 18);
    } else if (m.Stop()) {
        m.Tilt();
        if (holding) PelloRow(pw, m.WorldSpeed() >= 2.5f ? 48 : 35);
        else PelloRow(pw, m.WorldSpeed() >= 2.5f ? 16 : 1);
    } else {
        m.Tilt();
        PelloSetAction(work, holding ? 25 : 1);
        PlayerRunMotionBySpeed(work, pw);
    }
    if (action == 6) work->flags &= ~0x0500;
    if (action == 29) work->flags &= ~0x0100;
    const float gap = work->position.y - pw->groundProbe.heightBelow;
    if (action != 9 && !(pw->groundProbe.flagsBelow & 0x2002) && gap >= 0.0f && gap < 1.0f)
        work->position.y = pw->groundProbe.heightBelow;
}

// ---- Frame steps -----------------------------------------------------------------------------

void PelloHitCheck(PelloMachine& m) {
    TaskWork* work = m.work;
    CharacterWork* cw = m.pw;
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
    --work->timer;
    work->flags &= ~PlayerStatusHurt;
}

void PelloOffers(PelloMachine& m) {
    const int action = m.work->mode;
    CharacterWork* cw = m.pw;
    if (action == 0) PlayerOfferFluteIcon(cw);
    if ((action == 0 || action == 1) && m.Grounded() && cw->actionIcon == 50) PlayerPushIcon(cw, 50);
    PlayerOfferHoldIcons(m.work, cw);
    PlayerOfferHeldIcons(m.work, cw);
    if ((action == 22 || action == 23) && (PlayerCheckHoldable(m.work, cw) & 0xC00)) PlayerPushIcon(cw, 24);
    if (action == 0) {
        if (cw->actionQueueCount == 0) PlayerPushIcon(cw, 3);
        PlayerPushIcon(cw, 42);
    }
    if ((action == 0 || action == 1 || action == 17) && m.Grounded() && !m.Holding() &&
        !(m.work->flags & PlayerStatusPath))
        PlayerPushIcon(cw, 60);
}

// ---- Actions ------------------------------------------------------------------------------------

void PelloStandChecks(PelloMachine& m) {
    if (m.Forced() || m.Context() || m.LeftGround() || m.Jump()) return;
    if (m.RunStart()) {
        PelloGo(m.work, m.pw, 1, 6);
        return;
    }
    if (m.GroundUp() < 0.77f && VecLength(m.pw->localVelocity) > m.pw->physics.slideSpeed) {
        PelloSetAction(m.work, 17);
        PelloRow(m.pw, PlayerTurnDownhill(m.pw, m.work, m.velocity) >= 0.0f ? 28 : 29);
    }
}

void PelloRunChecks(PelloMachine& m) {
    TaskWork* work = m.work;
    if (m.Forced()) return;
    if (m.Context() || m.LeftGround() || m.Jump() || m.Stop()) {
        work->flags &= ~PlayerStatusPath;
        return;
    }
    if (PlayerPushedObjectFind(work) && PlayerStickTowardObject(work, m.pw) == 4) PlayerEnterPush(work, m.pw);
    if (work->mode == 1 && PlayerStickReversed(work, m.pw) && m.Forward() >= m.pw->physics.walkSpeed) {
        PelloGo(work, m.pw, 12, 18, PlayerStatusPath);
        PelloSound(work, 0x2002);
    }
}

void PelloPathRunChecks(PelloMachine& m) {
    TaskWork* work = m.work;
    work->flags &= ~0x0500;
    if (m.Forced()) return;
    if (m.Context() || m.LeftGround() || m.Jump()) {
        work->flags &= ~PlayerStatusPath;
        return;
    }
    if (m.Forward() < m.pw->physics.walkSpeed) {
        PelloGo(work, m.pw, 1, 6, PlayerStatusPath);
        return;
    }
    if (m.Stop()) work->flags &= ~PlayerStatusPath;
}

void PelloJumpChecks(PelloMachine& m) {
    if (m.Forced() || m.Context()) return;
    if (m.Grounded()) return PelloLanding(m);
    if (m.Flight()) return;
    if (!m.Locked() && PlayerJumpHeld(m.pw)) m.pw->localVelocity.y += m.pw->physics.jumpHoldAccel * 0.8f;
    const int row = m.pw->motion.requestedRow;
    if ((row == 65 || row == 66) && m.pw->localVelocity.y <= 0.0f) PelloRow(m.pw, 67);
    m.Ledge();
}

void PelloFallChecks(PelloMachine& m) {
    if (m.Forced()) return;
    if (m.Grounded()) {
        m.pw->flightFlags &= ~PelloFlying;
        return PelloLanding(m);
    }
    if (m.Flight()) return;
    m.Ledge();
}

void PelloFlightChecks(PelloMachine& m) {
    PelloWork* pw = m.pw;
    if (m.Forced() || m.Context()) {
        pw->flightFlags &= ~PelloFlying;
        return;
    }
    if (m.Grounded()) {
        pw->flightFlags &= ~PelloFlying;
        return PelloLanding(m);
    }
    const float vy = pw->localVelocity.y;
    if (vy < 0.0f && m.work->position.y - 15.0f < pw->groundProbe.heightBelow) {
        PelloRow(pw, 93);
    } else if (vy >= 0.0f) {
        if (pw->motion.currentRow != 90) PelloRow(pw, 90);
    } else if (pw->motion.currentRow == 90) {
        PelloRow(pw, 91);
    }
}

void PelloTailAttackChecks(PelloMachine& m) {
    if (m.Forced()) {
        m.pw->flightFlags &= ~PelloTailAttack;
        return;
    }
    if (m.pw->motion.requestedRow != 0) return;
    m.pw->flightFlags &= ~PelloTailAttack;
    PelloGo(m.work, m.pw, 0, 0);
}

void PelloHurtChecks(PelloMachine& m) {
    if (m.Forced()) return;
    const int row = m.pw->motion.requestedRow;
    if (row != 21 && row != 22) {
        if (m.Stop()) m.Stand();
        else m.Run();
        return;
    }
    if (m.work->timer != 0) return;
    if (m.Grounded()) {
        m.Tilt();
        if (m.Stop()) m.Stand();
        else m.Run();
    } else {
        PelloGo(m.work, m.pw, 10, 15);
    }
}

void PelloPushChecks(PelloMachine& m) {
    if (m.Forced() || m.Context() || m.Jump() || m.LeftGround() || m.Stop()) return;
    if (!TavikPushContact(m.work)) {
        if (m.Holding()) PlayerDropHeldObject(m.work, m.pw);
        PelloGo(m.work, m.pw, 1, 6);
        return;
    }
    const int toward = PlayerStickTowardObject(m.work, m.pw);
    if (toward == 4) return;
    if (toward == 3) {
        if (!m.Holding()) PelloGo(m.work, m.pw, 1, 6);
        return;
    }
    PelloGo(m.work, m.pw, m.Holding() ? 32 : 1, m.Holding() ? 40 : 6);
}

void PelloPullChecks(PelloMachine& m) {
    if (m.Forced() || m.Context() || m.Jump() || m.LeftGround()) return;
    if (!TavikPushContact(m.work)) {
        PlayerDropHeldObject(m.work, m.pw);
        PelloGo(m.work, m.pw, 1, 6);
        return;
    }
    const int toward = PlayerStickTowardObject(m.work, m.pw);
    if (toward == 4) return PlayerEnterPush(m.work, m.pw);
    if (toward == 0 && m.Holding()) PelloGo(m.work, m.pw, 23, 44);
}

void PelloBrakeTurn(PelloMachine& m, int turnAction, int turnRow, int keepRow, int endAction, int endRow) {
    if (m.Forward() <= 0.0f && PlayerStickReversed(m.work, m.pw)) {
        PelloGo(m.work, m.pw, turnAction, turnRow);
        PlayerRunControl(m.work, m.velocity, m.pw);
        m.work->rotation[1] = PlayerVelocityOf(m.velocity)->angles[1];
        return;
    }
    if (m.pw->motion.requestedRow == keepRow) return;
    if (endAction == 0) m.Stand();
    else PelloGo(m.work, m.pw, endAction, endRow);
}

void PelloHoldStandChecks(PelloMachine& m) {
    if (m.ForcedHolding() || m.EndHold() || m.LeftGround()) return;
    if (PlayerLongPressHeld(m.pw, m.work)) {
        PelloGo(m.work, m.pw, 35, 42);
        PelloVoice(1731);
        PelloStopMoving(m.pw);
        return;
    }
    if (m.Context() || m.Jump()) return;
    if (m.RunStart()) PelloGo(m.work, m.pw, 25, 38);
}

void PelloHoldWalkChecks(PelloMachine& m) {
    if (m.ForcedHolding()) return;
    if (m.LeftGround() || m.Context() || m.Jump() || m.EndHold() || m.Stop()) {
        m.work->flags &= ~PlayerStatusPath;
        return;
    }
    if (PlayerStickReversed(m.work, m.pw) && m.Forward() >= m.pw->physics.walkSpeed) {
        PelloGo(m.work, m.pw, 27, 33, PlayerStatusPath);
        PelloSound(m.work, 0x2002);
    }
}

void PelloHoldFallChecks(PelloMachine& m, bool jumping) {
    if (m.ForcedHolding() || m.Context()) return;
    if (m.Grounded()) return PelloLanding(m);
    if (m.EndHold()) return;
    if (!jumping) return;
    if (!m.Locked() && PlayerJumpHeld(m.pw)) m.pw->localVelocity.y += m.pw->physics.jumpHoldAccel * 0.4f;
    if (m.Falling()) PelloGo(m.work, m.pw, 28, 46);
}

void PelloThrowFallChecks(PelloMachine& m) {
    if (m.ForcedAny()) return;
    if (m.Grounded()) return PelloLanding(m);
    if (TavikThrowStep(m.work, m.pw, &PelloHeldObjectStyle)) return;
    const int row = m.pw->motion.requestedRow;
    if (row != 51 && row != 52) PelloGo(m.work, m.pw, 10, 15);
}

void PelloMashChecks(PelloMachine& m) {
    if (m.Forced()) return;
    const int p = m.pw->playerNumber;
    const bool pushed = p >= 0 && p < PadRecordCount && StickPushed[p];
    if (pushed || (PelloPadPressed(m.pw) & 0x306FE)) m.pw->mashTimer = static_cast<std::int16_t>(m.pw->mashTimer - 20);
    if (m.pw->mashTimer <= 0) m.Stand();
}

void PelloHangChecks(PelloMachine& m, bool climbing) {
    if (m.Forced()) return;
    if (!PlayerCheckLevelGroundBelow(m.work, m.pw)) {
        PelloGo(m.work, m.pw, 10, 15);
        return;
    }
    PlayerLedgeHangExit(m.work, m.pw);
    if (climbing && (m.pw->motion.motionFlags & PlayerMotionEndsNext)) {
        PlayerClimbOntoLedge(m.work, m.pw);
        PelloSetAction(m.work, 0);
    }
}

int PelloPending(const TaskWork* work) { return (work->flags & PlayerStatusForced) ? work->subMode : 0; }

int PelloTaken(TaskWork* work) {
    work->flags &= ~PlayerStatusForced;
    return 1;
}

void PelloTakeReceived(TaskWork* work, CharacterWork* cw, std::uint16_t clear) {
    PelloSetAction(work, 21);
    cw->heldObject = cw->receivedObject;
    cw->receivedObject = nullptr;
    PelloRow(cw, 35);
    if (cw->heldObject && cw->heldObject->work) cw->heldObject->work->flags |= 0x8000;
    work->flags = static_cast<std::uint16_t>((work->flags & ~clear) | PlayerStatusHolding);
}

// Code 17 marks a running or fast player free; out of the tail attack at
// that speed it runs on.
int PelloMarkFree(TaskWork* work, CharacterWork* cw, int runAction) {
    const bool fast = cw->localVelocity.x > cw->physics.jogSpeed;
    if (work->mode == runAction || fast) work->flags |= PlayerStatusPath;
    if (work->mode == 60 && fast) {
        static_cast<PelloWork*>(cw)->flightFlags &= ~PelloTailAttack;
        PelloGo(work, cw, 1, 8);
        return PelloTaken(work);
    }
    return 0;
}

} // namespace

void PelloFlightStart(TaskWork* work, PelloWork* pw) {
    pw->localVelocity.y = 0.0f;
    PelloGo(work, pw, 59, 90, PelloMask);
    pw->flightFlags |= PelloFlying;
    PelloVoice(1629);
}

void PelloTailAttackStart(TaskWork* work, PelloWork* pw) {
    PelloGo(work, pw, 60, 94, PelloMask);
    pw->motion.framesInRow = 0;
    pw->flightFlags |= PelloTailAttack;
    PelloSound(work, 0x200A);
    PelloVoice(1733);
}

int PelloForcedAction(TaskWork* work, PelloWork* pw) {
    CharacterWork* cw = pw;
    switch (PelloPending(work)) {
    case 1:
        PelloGo(work, cw, 2, 8, 0x0100, PlayerStatusPath);
        cw->pathDistance = 0.0f;
        work->flags &= ~0x0500;
        break;
    case 4: PelloGo(work, cw, 7, 13, PelloMask); break;
    case 5: PelloGo(work, cw, 10, 74, PelloMask); break;
    case 6: PelloGo(work, cw, 8, 13, PelloMask); break;
    case 7: PelloGo(work, cw, 9, 13, PelloMask); break;
    case 8: PelloGo(work, cw, 10, 23, PelloMask); break;
    case 9:
        PelloGo(work, cw, 18, static_cast<int>(cw->forcedActionParam), PelloMask);
        PelloStopMoving(cw);
        break;
    case 15:
        if (VelocityWork* velocity = PelloVelocity(cw)) PlayerStand(work, velocity, cw);
        work->flags &= ~PelloMask;
        break;
    case 17: return PelloMarkFree(work, cw, 1);
    case 22:
        PelloGo(work, cw, 38, 55, PelloMask);
        pw->mashTimer = 180;
        PelloStopMoving(cw);
        break;
    case 24:
        PelloGo(work, cw, 16, 24, PelloMask);
        PelloVoice(1675);
        CrashStarCreate(cw->playerNumber);
        break;
    case 25:
        PelloGo(work, cw, 53, 56, PelloMask);
        cw->breathCounter = 0;
        break;
    case 26: PelloTakeReceived(work, cw, 0x2508 | PelloMask); break;
    case 27: PelloGo(work, cw, 55, 57, PelloMask); break;
    case 29: PelloFlightStart(work, pw); break;
    case 30:
        PelloGo(work, cw, 61, 93, PelloMask, 0x0400);
        pw->flightFlags |= PelloFlying;
        break;
    case 33: PelloGo(work, cw, 53, static_cast<int>(cw->forcedActionParam), PelloMask); break;
    case 36:
        work->flags &= ~(0x3C | PelloMask);
        cw->powerFlags &= ~0xC003;
        if (VelocityWork* velocity = PelloVelocity(cw)) PlayerStand(work, velocity, cw);
        break;
    case 37:
        PelloGo(work, cw, 57, 59, PelloMask);
        PelloVoice(1677);
        break;
    default: return 0;
    }
    return PelloTaken(work);
}

int PelloForcedActionHolding(TaskWork* work, PelloWork* pw) {
    CharacterWork* cw = pw;
    switch (PelloPending(work)) {
    case 4: PelloGo(work, cw, 30, 45, PelloMask); break;
    case 6: PelloGo(work, cw, 31, 45, PlayerStatusPath); break;
    case 8: PelloGo(work, cw, 28, 47, PlayerStatusPath); break;
    case 15: PelloGo(work, cw, 21, 35, PelloMask); break;
    case 17: return PelloMarkFree(work, cw, 25);
    case 26: PelloTakeReceived(work, cw, 0x2008 | PelloMask); break;
    case 29: case 30: return PelloForcedAction(work, pw);
    case 1: case 9: case 22: case 24: case 27: case 33: case 36: case 37:
        PlayerDropHeldObject(work, cw);
        work->flags &= ~PlayerStatusHolding;
        return PelloForcedAction(work, pw);
    default: return 0;
    }
    return PelloTaken(work);
}

int PelloContextAction(TaskWork* work, VelocityWork* velocity, PelloWork* pw) {
    CharacterWork* cw = pw;
    const int count = cw->actionQueueCount;
    if (!PelloActionPressed(cw) || count <= 0) return 0;
    const int queued = count < 8 ? count : 8;
    int code = -1;
    for (int i = 0; i < queued; ++i) {
        if (cw->actionQueue[i] == cw->actionIcon) {
            code = cw->actionIcon;
            break;
        }
    }
    if (code < 0) {
        code = cw->actionQueue[0];
        // In the garden the tail attack is started only when the window offers it.
        if (code == 60 && static_cast<std::int16_t>(StageNumber) == PelloGarden) return 0;
    }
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
    case 23: PelloGo(work, cw, 23, 43, PelloMask); break;
    case 24: PlayerDropAndStand(work, velocity, cw); break;
    case 44: PelloGo(work, cw, 44, 73, PelloMask); break;
    case 50: PelloGo(work, cw, 50, 0, PelloMask); break;
    case 60: PelloTailAttackStart(work, pw); break;
    default: return 0;
    }
    return 1;
}

int PelloJumpCheck(TaskWork* work, PelloWork* pw) {
    CharacterWork* cw = pw;
    if ((work->flags & PlayerStatusNoControl) || !PelloJumpPressed(cw)) return 0;
    if ((work->flags & PlayerStatusHolding) && (PlayerCheckHoldable(work, cw) & 0x200)) {
        PelloSetAction(work, 29);
        cw->localVelocity.y = cw->physics.jumpSpeed;
        PelloRow(cw, 35);
    } else {
        if (work->flags & PlayerStatusHolding) PlayerDropHeldObject(work, cw);
        PelloSetAction(work, 6);
        cw->localVelocity.y = cw->physics.jumpSpeed;
        // A moving object stood on hands its motion to the jump.
        const Task* ground = cw->groundObject;
        VelocityWork* velocity = PelloVelocity(cw);
        if (ground && ground->extraWork && velocity) {
            const auto* words = reinterpret_cast<const float*>(ground->extraWork);
            PlayerVelocityOf(velocity)->push = {words[4], words[5], words[6]};
        }
        PelloRow(cw, 65);
    }
    work->flags &= ~0x0002;
    cw->jumpHoldCounter = 0;
    PelloSound(work, 0x2000);
    PelloVoice(1627);
    return 1;
}

void PelloActions(TaskWork* work, VelocityWork* velocity, PelloWork* pw) {
    PelloMachine m{work, velocity, pw};
    CharacterWork* cw = pw;
    PelloHitCheck(m);
    PelloOffers(m);
    switch (work->mode) {
    case 0: PelloStandChecks(m); break;
    case 1: PelloRunChecks(m); break;
    case 2: PelloPathRunChecks(m); break;
    case 6: PelloJumpChecks(m); break;
    case 7: case 8:
        if (!m.Forced() && m.Falling()) PelloGo(work, cw, 10, 14);
        break;
    case 9:
        if (!m.Forced() && m.Grounded()) PelloLanding(m);
        break;
    case 10: PelloFallChecks(m); break;
    case 11:
        if (m.Forced() || m.Context() || cw->motion.requestedRow == 61) break;
        if (m.Grounded()) {
            m.Tilt();
            m.Stand();
        } else {
            PelloGo(work, cw, 10, 15);
        }
        break;
    case 12:
        if (m.Forced() || m.LeftGround() || m.Jump()) break;
        PelloBrakeTurn(m, 1, 27, 18, 0, 0);
        break;
    case 14: PelloPushChecks(m); break;
    case 15: PelloHurtChecks(m); break;
    case 16: {
        const int row = cw->motion.requestedRow;
        if (row == 24 || row == 25 || m.LeftGround()) break;
        m.Stand();
        break;
    }
    case 17:
        if (m.Forced() || m.LeftGround() || m.Jump()) break;
        if (m.RunStart()) {
            PelloGo(work, cw, 1, 6);
        } else if (m.WorldSpeed() < cw->physics.slideSpeed || m.GroundUp() > 0.98f) {
            PelloGo(work, cw, 0, 1);
            cw->idleCounter = 0;
        }
        break;
    case 18: case 61: m.ForcedAny(); break;
    case 19:
        if (m.ForcedAny() || m.LeftGround()) break;
        TavikPickUpStep(work, cw, velocity, &PelloHeldObjectStyle);
        break;
    case 20: case 26: {
        if (m.ForcedAny() || TavikThrowStep(work, cw, &PelloHeldObjectStyle)) break;
        const int row = cw->motion.requestedRow;
        if (row != 49 && row != 50 && row != 53) m.Stand();
        break;
    }
    case 21: PelloHoldStandChecks(m); break;
    case 22: case 23:
        if (m.Context()) break;
        if (!(PelloPadPressed(cw) & 0x602) && PlayerPushPullStart(cw, work) == 1) break;
        m.Jump();
        break;
    case 25: PelloHoldWalkChecks(m); break;
    case 27:
        if (m.ForcedHolding() || m.LeftGround() || m.Jump()) break;
        PelloBrakeTurn(m, 25, 34, 33, 21, 35);
        break;
    case 28: PelloHoldFallChecks(m, false); break;
    case 29: PelloHoldFallChecks(m, true); break;
    case 30: case 31:
        if (m.Falling()) PelloGo(work, cw, 28, 46);
        break;
    case 32: PelloPullChecks(m); break;
    case 33: PelloThrowFallChecks(m); break;
    case 34:
        if (m.ForcedHolding() || m.LeftGround() || m.Jump()) break;
        if (!PlayerPullableAhead(work, cw)) {
            m.Stand();
            PlayerDropHeldObject(work, cw);
        } else if (PlayerLongPressEnd(cw, work)) {
            PelloGo(work, cw, 23, 44);
        }
        break;
    case 35: {
        if (m.ForcedHolding() || m.LeftGround() || m.Jump()) break;
        const Task* held = cw->heldObject;
        if (m.Holding() && held && held->work && held->work->objectClass == 10) {
            if (PlayerLongPressEnd(cw, work)) PelloGo(work, cw, 21, 35);
        } else {
            m.Stand();
            PlayerDropHeldObject(work, cw);
        }
        break;
    }
    case 38: PelloMashChecks(m); break;
    case 39: PelloHangChecks(m, false); break;
    case 40: PelloHangChecks(m, true); break;
    case 41:
        if (m.Forced() || m.LeftGround()) break;
        PlayerHoldPoseStep(work, velocity, cw);
        break;
    case 42: case 53:
        if (!m.Forced() && (cw->motion.motionFlags & PlayerMotionEnded)) m.Stand();
        break;
    case 43:
        if (m.Forced() || m.LeftGround() || m.Jump()) break;
        if (PlayerBarApproach(work, velocity, cw) == 0) m.Stand();
        break;
    case 44:
        if (m.ForcedAny() || TavikThrowAtHit(work, cw, &PelloHeldObjectStyle)) break;
        if (cw->motion.requestedRow != 73) m.Stand();
        break;
    case 49:
        if (m.ForcedAny() || m.LeftGround()) break;
        TavikPullStep(work, cw, velocity, &PelloHeldObjectStyle);
        break;
    case 50:
        if (!m.Forced()) m.Stand();
        break;
    case 54:
        if (work->subMode != 15) break;
        m.Stand();
        work->flags &= ~PelloMask;
        break;
    case 58:
        if (PelloPadPressed(cw) & 0x4) PelloGo(work, cw, 1, 6);
        break;
    case 59: PelloFlightChecks(m); break;
    case 60: PelloTailAttackChecks(m); break;
    default: break;
    }
}
