// The villain's action machine: once per update the hit check and the
// context-action offers, then the exit checks of the current action in their
// fixed order; the first check that acts ends the decision. His own action is
// the attack (60): a punch when slow, a kick when running.
#include "src/figure/vorbex/VorbexInternal.h"

#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/figure/tavik/Tavik.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"

#include <cmath>

namespace {

constexpr std::uint16_t VorbexMask = 0x2500;
constexpr int VorbexGarden = 90;
constexpr int VorbexPushSound = static_cast<int>(0xFFFF000Fu);

void VorbexGo(TaskWork* work, CharacterWork* cw, int action, int row, std::uint16_t clear = 0, std::uint16_t set = 0) {
    VorbexSetAction(work, action);
    VorbexRow(cw, row);
    work->flags = static_cast<std::uint16_t>((work->flags & ~clear) | set);
}

void VorbexStopMoving(CharacterWork* cw) {
    if (Task* self = PlayerTaskAt(cw->playerNumber); self && self->velocityWork)
        PlayerClearVelocity(cw, &PlayerVelocityOf(self->velocityWork)->velocity);
}

VelocityWork* VorbexVelocity(const CharacterWork* cw) {
    Task* self = PlayerTaskAt(cw->playerNumber);
    return self ? self->velocityWork : nullptr;
}

void VorbexVoice(int voice) { VoiceRequest(2, voice); }
void VorbexPickUpVoice(const TaskWork*, const CharacterWork*) { VorbexVoice(1718); }
void VorbexThrowVoice(const TaskWork*, const CharacterWork*) { VorbexVoice(1722); }
void VorbexPutDownVoice(const TaskWork*, const CharacterWork*) { VorbexVoice(1720); }

// The villain takes his objects later in the pick-up motion and lets them go
// later in the put-down than the speed family.
const HeldObjectStyle VorbexHeldObjectStyle = {5.0f, 5.0f, VorbexPickUpVoice, VorbexThrowVoice, VorbexPutDownVoice};

bool VorbexHasButtons(const CharacterWork* cw) { return cw->playerNumber == 0 || cw->playerNumber == 1; }
bool VorbexJumpPressed(const CharacterWork* cw) { return VorbexHasButtons(cw) && JumpPressed[cw->playerNumber]; }
bool VorbexActionPressed(const CharacterWork* cw) { return VorbexHasButtons(cw) && ActionPressed[cw->playerNumber]; }
std::uint32_t VorbexPadPressed(const CharacterWork* cw) {
    return VorbexHasButtons(cw) ? PadStates[cw->playerNumber].pressed : 0;
}

struct VorbexMachine {
    TaskWork* work;
    VelocityWork* velocity;
    CharacterWork* cw;
    VorbexWork* vw;

    bool Holding() const { return (work->flags & PlayerStatusHolding) != 0; }
    bool Grounded() const { return VorbexGrounded(work); }
    int Forced() { return VorbexForcedAction(work, cw, vw); }
    int ForcedHolding() { return VorbexForcedActionHolding(work, cw, vw); }
    int ForcedAny() { return Holding() ? ForcedHolding() : Forced(); }
    int Context() { return VorbexContextAction(work, velocity, cw); }
    int LeftGround() { return PlayerGroundLostCheck(work, velocity, cw); }
    int Jump() { return VorbexJumpCheck(work, cw); }
    int Stop() { return PlayerStopToStand(work, velocity, cw); }
    int EndHold() { return PlayerEndHold(work, velocity, cw); }
    void Stand() { PlayerStand(work, velocity, cw); }
    float Forward() const { return cw->localVelocity.x; }
    float WorldSpeed() const { return VecLength(PlayerVelocityOf(velocity)->velocity); }
    float GroundUp() const { return cw->sphereQuery ? cw->sphereQuery->normal.y : 1.0f; }
    bool RunStart() const {
        if (work->flags & PlayerStatusNoControl) return false;
        float magnitude = 0.0f;
        PlayerGetStickInput(work, cw, nullptr, &magnitude);
        return magnitude != 0.0f && ((work->flags & PlayerStatusPath) || cw->controlLockTimer == 0);
    }
    void Tilt() {
        const PlayerVelocityView* v = PlayerVelocityOf(velocity);
        work->rotation[0] = v->angles[0];
        work->rotation[2] = v->angles[2];
    }
    bool Falling() const { return VecDot(Gravity.direction, PlayerVelocityOf(velocity)->velocity) >= 0.0f; }
    void Run() {
        VorbexSetAction(work, 1);
        PlayerRunMotionBySpeed(work, cw);
    }
    int Ledge() {
        if (!PlayerCanGrabLedge(work, velocity, cw)) return 0;
        PlayerEnterLedgeHang(work, velocity, cw);
        work->flags &= ~0x0500;
        return 1;
    }
};

void VorbexSound(const TaskWork* work, int id) { SeRequest(id, work, 1, 0); }

// Landing A (clearBits: the attack bits go) and B.
void VorbexLanding(VorbexMachine& m, bool clearBits) {
    VorbexSound(m.work, 0x2003);
    if (PlayerStickReversed(m.work, m.cw) && m.Forward() > 0.0f) {
        VorbexGo(m.work, m.cw, 12, 18);
    } else if (m.Stop()) {
        m.Tilt();
        const float speed = m.WorldSpeed();
        VorbexRow(m.cw, speed < 1.0f ? 1 : speed < 2.5f ? 16 : 17);
    } else {
        m.Tilt();
        m.Run();
    }
    if (clearBits) m.work->flags &= ~0x0500;
}

// The landings of the falls that may carry an object (28, 29, 33): a brake
// turn with the object, or standing and running on with it or without.
void VorbexCarryLanding(VorbexMachine& m, std::uint16_t clear) {
    VorbexSound(m.work, 0x2003);
    const bool holding = m.Holding();
    if (PlayerStickReversed(m.work, m.cw) && m.Forward() > 0.0f) {
        VorbexGo(m.work, m.cw, 27, 33, clear);
        return;
    }
    m.Tilt();
    if (m.Stop()) {
        if (holding) {
            VorbexRow(m.cw, PlayerVelocityOf(m.velocity)->velocity.y > -5.0f ? 35 : 48);
        } else {
            const float speed = m.WorldSpeed();
            VorbexRow(m.cw, speed < 1.0f ? 1 : speed < 2.5f ? 16 : 17);
        }
    } else {
        VorbexSetAction(m.work, holding ? 25 : 1);
        PlayerRunMotionBySpeed(m.work, m.cw);
    }
    m.work->flags &= ~clear;
}

// ---- Frame steps -----------------------------------------------------------------------------

void VorbexHitCheck(VorbexMachine& m) {
    TaskWork* work = m.work;
    CharacterWork* cw = m.cw;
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

void VorbexOffers(VorbexMachine& m) {
    const int action = m.work->mode;
    CharacterWork* cw = m.cw;
    if (action == 0) PlayerOfferFluteIcon(cw);
    if ((action == 0 || action == 1) && m.Grounded() && cw->actionIcon == 50) PlayerPushIcon(cw, 50);
    PlayerOfferHoldIcons(m.work, cw);
    PlayerOfferHeldIcons(m.work, cw);
    if ((action == 22 || action == 23) && (PlayerCheckHoldable(m.work, cw) & 0xC00)) PlayerPushIcon(cw, 24);
    if (!m.Holding() && m.Grounded() && (action == 0 || action == 1)) PlayerPushIcon(cw, 60);
    if (action == 0) {
        if (cw->actionQueueCount == 0) PlayerPushIcon(cw, 3);
        PlayerPushIcon(cw, 42);
    }
}

// ---- Actions ------------------------------------------------------------------------------------

void VorbexStandChecks(VorbexMachine& m) {
    if (m.Forced() || m.Context() || m.LeftGround() || m.Jump()) return;
    if (m.RunStart()) {
        VorbexGo(m.work, m.cw, 1, 6);
        return;
    }
    if (m.GroundUp() < 0.77f && VecLength(m.cw->localVelocity) > m.cw->physics.slideSpeed) {
        VorbexSetAction(m.work, 17);
        VorbexRow(m.cw, PlayerTurnDownhill(m.cw, m.work, m.velocity) >= 0.0f ? 28 : 29);
    }
}

void VorbexRunChecks(VorbexMachine& m) {
    TaskWork* work = m.work;
    if (m.Forced()) return;
    if (m.Context() || m.LeftGround() || m.Jump() || m.Stop()) {
        work->flags &= ~PlayerStatusPath;
        return;
    }
    if (PlayerPushedObjectFind(work) && PlayerStickTowardObject(work, m.cw) == 4) PlayerEnterPush(work, m.cw);
    if (work->mode == 1 && PlayerStickReversed(work, m.cw) && m.Forward() >= m.cw->physics.walkSpeed) {
        VorbexGo(work, m.cw, 12, 18, PlayerStatusPath);
        VorbexSound(work, 0x2007);
    }
}

void VorbexPathRunChecks(VorbexMachine& m) {
    TaskWork* work = m.work;
    work->flags &= ~0x0500;
    if (m.Forced()) return;
    if (m.Context() || m.LeftGround() || m.Jump()) {
        work->flags &= ~PlayerStatusPath;
        return;
    }
    if (m.Forward() < m.cw->physics.walkSpeed) {
        VorbexGo(work, m.cw, 1, 6, PlayerStatusPath);
        return;
    }
    if (m.Stop()) work->flags &= ~PlayerStatusPath;
}

void VorbexJumpChecks(VorbexMachine& m) {
    if (m.Forced() || m.Context()) return;
    if (m.Grounded()) return VorbexLanding(m, true);
    if (!(m.work->flags & PlayerStatusNoControl) && PlayerJumpHeld(m.cw))
        m.cw->localVelocity.y += m.cw->physics.jumpHoldAccel * 0.8f;
    const int row = m.cw->motion.requestedRow;
    if ((row == 65 || row == 66) && m.cw->localVelocity.y <= 0.0f) VorbexRow(m.cw, 67);
    m.Ledge();
}

void VorbexHurtChecks(VorbexMachine& m) {
    if (m.Forced()) return;
    const int row = m.cw->motion.requestedRow;
    if (row != 21 && row != 22) {
        if (m.Stop()) m.Stand();
        else m.Run();
        return;
    }
    const int timer = m.work->timer;
    if (timer == 0) {
        if (m.Grounded()) {
            m.Tilt();
            m.Run();
        } else {
            VorbexGo(m.work, m.cw, 10, 15);
        }
        return;
    }
    if (timer <= 60 && m.RunStart()) {
        if (m.Jump()) return;
        if (m.Grounded()) {
            m.Tilt();
            m.Run();
        }
        return;
    }
    if (timer != 120 && m.Grounded()) {
        m.Tilt();
        VorbexRow(m.cw, 22);
    }
}

void VorbexPushExit() { SeStopById(VorbexPushSound); }

void VorbexPushChecks(VorbexMachine& m) {
    if (m.Forced() || m.Context() || m.Jump() || m.LeftGround() || m.Stop()) return VorbexPushExit();
    if (!TavikPushContact(m.work)) {
        if (m.Holding()) PlayerDropHeldObject(m.work, m.cw);
        VorbexGo(m.work, m.cw, 1, 6);
        return VorbexPushExit();
    }
    const int toward = PlayerStickTowardObject(m.work, m.cw);
    if (toward == 4) return;
    if (toward == 3 && !m.Holding()) VorbexGo(m.work, m.cw, 1, 6);
    else if (toward != 3) VorbexGo(m.work, m.cw, m.Holding() ? 32 : 1, m.Holding() ? 40 : 6);
    else return;
    VorbexPushExit();
}

void VorbexPullChecks(VorbexMachine& m) {
    if (m.Forced() || m.Context() || m.Jump() || m.LeftGround()) return VorbexPushExit();
    if (!TavikPushContact(m.work)) {
        PlayerDropHeldObject(m.work, m.cw);
        VorbexGo(m.work, m.cw, 1, 6);
        return VorbexPushExit();
    }
    const int toward = PlayerStickTowardObject(m.work, m.cw);
    if (toward == 4) {
        PlayerEnterPush(m.work, m.cw);
        return;
    }
    if (toward == 0) {
        if (!m.Holding()) return;
        VorbexGo(m.work, m.cw, 23, 44);
    } else if (m.Holding()) {
        if (m.work->mode == 32 && m.cw->motion.requestedRow == 40) return;
        VorbexGo(m.work, m.cw, 32, 40);
    } else {
        VorbexGo(m.work, m.cw, 1, 6);
    }
    VorbexPushExit();
}

void VorbexBrakeTurn(VorbexMachine& m, int turnAction, int turnRow, int endAction, int endRow, int keepRow) {
    if (m.Forward() <= 0.0f && PlayerStickReversed(m.work, m.cw)) {
        VorbexGo(m.work, m.cw, turnAction, turnRow);
        PlayerRunControl(m.work, m.velocity, m.cw);
        m.work->rotation[1] = PlayerVelocityOf(m.velocity)->angles[1];
        return;
    }
    if (m.cw->motion.requestedRow == keepRow) return;
    if (endAction == 0) m.Stand();
    else VorbexGo(m.work, m.cw, endAction, endRow);
}

void VorbexHoldStandChecks(VorbexMachine& m) {
    if (m.ForcedHolding() || m.EndHold() || m.LeftGround()) return;
    if (PlayerLongPressHeld(m.cw, m.work)) {
        VorbexGo(m.work, m.cw, 35, 42);
        VorbexVoice(1728);
        VorbexStopMoving(m.cw);
        return;
    }
    if (m.Context() || m.Jump()) return;
    if (m.RunStart()) VorbexGo(m.work, m.cw, 25, 38);
}

void VorbexHoldWalkChecks(VorbexMachine& m) {
    if (m.ForcedHolding()) return;
    if (m.LeftGround() || m.Context() || m.Jump() || m.EndHold() || m.Stop()) {
        m.work->flags &= ~PlayerStatusPath;
        return;
    }
    if (PlayerStickReversed(m.work, m.cw) && m.Forward() >= m.cw->physics.walkSpeed) {
        VorbexGo(m.work, m.cw, 27, 33, PlayerStatusPath);
        VorbexSound(m.work, 0x2007);
    }
}

void VorbexHoldFallChecks(VorbexMachine& m, bool jumping) {
    if (m.ForcedHolding()) return;
    if (!jumping && m.Context()) return;
    if (m.Grounded()) return VorbexCarryLanding(m, jumping ? 0x0100 : 0);
    if (jumping) {
        if (!(m.work->flags & PlayerStatusNoControl) && PlayerJumpHeld(m.cw))
            m.cw->localVelocity.y += m.cw->physics.jumpHoldAccel * 0.4f;
        if (m.EndHold() || m.Context()) return;
        if (m.Falling()) VorbexGo(m.work, m.cw, 28, 46);
        return;
    }
    if (m.EndHold()) m.work->flags &= ~PlayerStatusPath;
}

void VorbexThrowFallChecks(VorbexMachine& m) {
    if (m.ForcedAny()) return;
    if (m.Grounded()) return VorbexCarryLanding(m, 0);
    if (VorbexThrow(m.work, m.cw)) return;
    const int row = m.cw->motion.requestedRow;
    if (row != 51 && row != 52) VorbexGo(m.work, m.cw, 10, 15);
}

void VorbexStunChecks(VorbexMachine& m) {
    if (m.Forced()) return;
    const int p = m.cw->playerNumber;
    const bool pushed = p >= 0 && p < PadRecordCount && StickPushed[p];
    if (pushed || (VorbexPadPressed(m.cw) & 0x306FE)) m.vw->stunCounter = static_cast<std::int16_t>(m.vw->stunCounter - 20);
    if (m.vw->stunCounter <= 0) m.Stand();
}

void VorbexHangChecks(VorbexMachine& m, bool climbing) {
    if (m.Forced()) return;
    // The level-ground test never holds for the villain: he lets go at once.
    if (!PlayerCheckLevelGroundBelow(m.work, m.cw)) {
        VorbexGo(m.work, m.cw, 10, 15);
        return;
    }
    PlayerLedgeHangExit(m.work, m.cw);
    if (climbing && (m.cw->motion.motionFlags & PlayerMotionEndsNext)) {
        PlayerClimbOntoLedge(m.work, m.cw);
        VorbexSetAction(m.work, 0);
    }
}

void VorbexAttackChecks(VorbexMachine& m) {
    if (m.Forced() || m.LeftGround()) return;
    const int requested = m.cw->motion.requestedRow;
    const int current = m.cw->motion.currentRow;
    if (requested == 162 || requested == 163 || current == 162 || current == 163) return;
    m.Stand();
}

// Only a next action 15 ends the pose, pending or not.
void VorbexPoseChecks(VorbexMachine& m) {
    if (m.work->subMode != 15) return;
    m.Stand();
    m.work->flags &= ~VorbexMask;
}

} // namespace

// ---- Forced actions --------------------------------------------------------------------------

namespace {

void VorbexCrashForced(TaskWork* work, CharacterWork* cw) {
    VorbexCrash(work, cw);
    work->flags &= ~VorbexMask;
}

void VorbexRecover(TaskWork* work, CharacterWork* cw) {
    work->flags &= ~0x3C;
    cw->powerFlags &= ~0xC003;
    if (VelocityWork* velocity = VorbexVelocity(cw)) PlayerStand(work, velocity, cw);
    work->flags &= ~VorbexMask;
}

void VorbexTakeReceived(TaskWork* work, CharacterWork* cw, std::uint16_t clear) {
    VorbexSetAction(work, 21);
    cw->heldObject = cw->receivedObject;
    cw->receivedObject = nullptr;
    VorbexRow(cw, 35);
    if (cw->heldObject && cw->heldObject->work) cw->heldObject->work->flags |= 0x8000;
    work->flags = static_cast<std::uint16_t>((work->flags & ~clear) | PlayerStatusHolding);
}

// Code 17 only marks a running player free; the action's own checks go on.
void VorbexMarkFree(TaskWork* work, CharacterWork* cw, int runAction) {
    if (work->mode == runAction || cw->localVelocity.x > cw->physics.jogSpeed) work->flags |= PlayerStatusPath;
}

int VorbexPending(const TaskWork* work) { return (work->flags & PlayerStatusForced) ? work->subMode : 0; }

int VorbexTaken(TaskWork* work) {
    work->flags &= ~PlayerStatusForced;
    return 1;
}

} // namespace

int VorbexForcedAction(TaskWork* work, CharacterWork* cw, VorbexWork* vw) {
    const int code = VorbexPending(work);
    switch (code) {
    case 1:
        VorbexGo(work, cw, 2, 8, 0x0100, PlayerStatusPath);
        cw->pathDistance = 0.0f;
        break;
    case 4: VorbexGo(work, cw, 7, 13, VorbexMask); break;
    case 5: VorbexGo(work, cw, 10, 74, VorbexMask); break;
    case 6: VorbexGo(work, cw, 8, 13, VorbexMask); break;
    case 7: VorbexGo(work, cw, 9, 13, VorbexMask); break;
    case 8: VorbexGo(work, cw, 10, 23, 0x2100); break;
    case 9:
        VorbexGo(work, cw, 18, static_cast<int>(cw->forcedActionParam), VorbexMask);
        VorbexStopMoving(cw);
        break;
    case 15:
        if (VelocityWork* velocity = VorbexVelocity(cw)) PlayerStand(work, velocity, cw);
        work->flags &= ~0x2100;
        break;
    case 17: VorbexMarkFree(work, cw, 1); return 0;
    case 22:
        VorbexGo(work, cw, 38, 55, VorbexMask);
        vw->stunCounter = 180;
        VorbexStopMoving(cw);
        break;
    case 24: VorbexCrashForced(work, cw); break;
    case 25:
        VorbexGo(work, cw, 53, 56, VorbexMask);
        cw->breathCounter = 0;
        break;
    case 26: VorbexTakeReceived(work, cw, 0x2508); break;
    case 27: VorbexGo(work, cw, 55, 57, VorbexMask); break;
    case 33: VorbexGo(work, cw, 53, static_cast<int>(cw->forcedActionParam), VorbexMask); break;
    case 36: VorbexRecover(work, cw); break;
    case 37: VorbexGo(work, cw, 57, 59, VorbexMask); break;
    default: return 0;
    }
    return VorbexTaken(work);
}

int VorbexForcedActionHolding(TaskWork* work, CharacterWork* cw, VorbexWork* vw) {
    const int code = VorbexPending(work);
    switch (code) {
    case 1:
        PlayerDropHeldObject(work, cw);
        VorbexGo(work, cw, 2, 8, 0x0500, PlayerStatusPath);
        cw->pathDistance = 0.0f;
        break;
    case 4: VorbexGo(work, cw, 30, 45, PlayerStatusPath); break;
    case 6: VorbexGo(work, cw, 31, 45, PlayerStatusPath); break;
    case 8: VorbexGo(work, cw, 28, 47, PlayerStatusPath); break;
    case 15: VorbexGo(work, cw, 21, 35, PlayerStatusPath); break;
    case 17: VorbexMarkFree(work, cw, 25); return 0;
    case 22:
        PlayerDropHeldObject(work, cw);
        VorbexGo(work, cw, 38, 55, 0x2100);
        vw->stunCounter = 180;
        VorbexStopMoving(cw);
        break;
    case 26: VorbexTakeReceived(work, cw, 0x2008); break;
    case 9: case 24: case 27: case 33: case 36: case 37:
        PlayerDropHeldObject(work, cw);
        work->flags &= ~PlayerStatusHolding;
        return VorbexForcedAction(work, cw, vw);
    default: return 0;
    }
    return VorbexTaken(work);
}

// ---- Context actions, the attack and the jump ---------------------------------------------------

int VorbexContextAction(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    const int count = cw->actionQueueCount;
    if (!VorbexActionPressed(cw) || count <= 0) return 0;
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
        // In the garden the attack is started only when the window offers it.
        if (code == 60 && static_cast<std::int16_t>(StageNumber) == VorbexGarden) return 0;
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
    case 23: VorbexGo(work, cw, 23, 43, VorbexMask); break;
    case 24: PlayerDropAndStand(work, velocity, cw); break;
    case 44: VorbexGo(work, cw, 44, 73, VorbexMask); break;
    case 50: VorbexGo(work, cw, 50, 0, VorbexMask); break;
    case 60: VorbexAttackStart(work, velocity, cw); break;
    default: return 0;
    }
    return 1;
}

void VorbexAttackStart(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    VorbexSetAction(work, 60);
    VorbexRow(cw, cw->localVelocity.x < cw->physics.walkSpeed ? 162 : 163);
    cw->motion.nextRow = 0;
    work->flags |= 0x0400;
    cw->localVelocity = {};
    if (velocity) PlayerVelocityOf(velocity)->velocity = {};
    CreateDelayedSe(0x2008, 18);
    VorbexVoice(1730);
}

int VorbexJumpCheck(TaskWork* work, CharacterWork* cw) {
    if ((work->flags & PlayerStatusNoControl) || !VorbexJumpPressed(cw)) return 0;
    if ((work->flags & PlayerStatusHolding) && (PlayerCheckHoldable(work, cw) & 0x200)) {
        VorbexSetAction(work, 29);
        cw->localVelocity.y = cw->physics.jumpSpeed;
        VorbexRow(cw, 35);
    } else {
        if (work->flags & PlayerStatusHolding) PlayerDropHeldObject(work, cw);
        VorbexSetAction(work, 6);
        cw->localVelocity.y = cw->physics.jumpSpeed;
        // A moving object stood on hands its motion to the jump.
        const Task* ground = cw->groundObject;
        VelocityWork* velocity = VorbexVelocity(cw);
        if (ground && ground->extraWork && velocity) {
            const auto* words = reinterpret_cast<const float*>(ground->extraWork);
            PlayerVelocityOf(velocity)->push = {words[4], words[5], words[6]};
        }
        VorbexRow(cw, 65);
    }
    work->flags &= ~0x0002;
    cw->jumpHoldCounter = 0;
    VorbexSound(work, 0x2001);
    VorbexVoice(1626);
    return 1;
}

// ---- Object handling ----------------------------------------------------------------------------

int VorbexPickUp(TaskWork* work, CharacterWork* cw) {
    VelocityWork* velocity = VorbexVelocity(cw);
    return velocity ? TavikPickUpStep(work, cw, velocity, &VorbexHeldObjectStyle) : 0;
}
int VorbexLiftHeavy(TaskWork* work, CharacterWork* cw) {
    VelocityWork* velocity = VorbexVelocity(cw);
    return velocity ? TavikPullStep(work, cw, velocity, &VorbexHeldObjectStyle) : 0;
}
int VorbexThrow(TaskWork* work, CharacterWork* cw) { return TavikThrowStep(work, cw, &VorbexHeldObjectStyle); }
int VorbexThrowAtTouched(TaskWork* work, CharacterWork* cw) {
    return TavikThrowAtHit(work, cw, &VorbexHeldObjectStyle);
}

// ---- The machine ----------------------------------------------------------------------------------

void VorbexActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, VorbexWork* vw) {
    VorbexMachine m{work, velocity, cw, vw};
    VorbexHitCheck(m);
    VorbexOffers(m);
    switch (work->mode) {
    case 0: VorbexStandChecks(m); break;
    case 1: VorbexRunChecks(m); break;
    case 2: VorbexPathRunChecks(m); break;
    case 6: VorbexJumpChecks(m); break;
    case 7: case 8:
        if (!m.Forced() && m.Falling()) VorbexGo(work, cw, 10, 14);
        break;
    case 9:
        if (!m.Forced() && m.Grounded()) VorbexLanding(m, false);
        break;
    case 10:
        if (m.Forced()) break;
        if (m.Grounded()) VorbexLanding(m, false);
        else m.Ledge();
        break;
    case 11:
        if (m.Forced() || m.Context() || cw->motion.requestedRow == 61) break;
        if (m.Grounded()) {
            m.Tilt();
            m.Stand();
        } else {
            VorbexGo(work, cw, 10, 15);
        }
        break;
    case 12:
        if (m.Forced() || m.LeftGround() || m.Jump()) break;
        VorbexBrakeTurn(m, 1, 27, 0, 0, 18);
        break;
    case 14: VorbexPushChecks(m); break;
    case 15: VorbexHurtChecks(m); break;
    case 16: {
        const int row = cw->motion.requestedRow;
        if (row == 24 || m.LeftGround() || row == 25) break;
        m.Stand();
        break;
    }
    case 17:
        if (m.Forced() || m.LeftGround() || m.Jump()) break;
        if (m.RunStart()) {
            VorbexGo(work, cw, 1, 6);
        } else if (m.WorldSpeed() < cw->physics.slideSpeed || m.GroundUp() > 0.98f) {
            VorbexGo(work, cw, 0, 1);
            cw->idleCounter = 0;
        }
        break;
    case 18: m.ForcedAny(); break;
    case 19:
        if (m.ForcedAny() || m.LeftGround()) break;
        VorbexPickUp(work, cw);
        break;
    case 20: case 26: {
        if (m.ForcedAny() || VorbexThrow(work, cw)) break;
        const int row = cw->motion.requestedRow;
        if (row != 49 && row != 50 && row != 53) m.Stand();
        break;
    }
    case 21: VorbexHoldStandChecks(m); break;
    case 22: case 23:
        if (m.Context()) break;
        if (!(VorbexPadPressed(cw) & 0x602) && PlayerPushPullStart(cw, work) == 1) break;
        m.Jump();
        break;
    case 25: VorbexHoldWalkChecks(m); break;
    case 27:
        if (m.ForcedHolding() || m.LeftGround() || m.Jump()) break;
        VorbexBrakeTurn(m, 25, 34, 21, 35, 33);
        break;
    case 28: VorbexHoldFallChecks(m, false); break;
    case 29: VorbexHoldFallChecks(m, true); break;
    case 30: case 31:
        if (m.Falling()) VorbexGo(work, cw, 28, 46);
        break;
    case 32: VorbexPullChecks(m); break;
    case 33: VorbexThrowFallChecks(m); break;
    case 34:
        if (m.ForcedHolding() || m.LeftGround() || m.Jump()) break;
        if (!PlayerPullableAhead(work, cw)) {
            m.Stand();
            PlayerDropHeldObject(work, cw);
        } else if (PlayerLongPressEnd(cw, work)) {
            VorbexGo(work, cw, 23, 44);
        }
        break;
    case 35: {
        if (m.ForcedHolding() || m.LeftGround() || m.Jump()) break;
        const Task* held = cw->heldObject;
        if (m.Holding() && held && held->work && held->work->objectClass == 10) {
            if (PlayerLongPressEnd(cw, work)) VorbexGo(work, cw, 21, 35);
        } else {
            m.Stand();
            PlayerDropHeldObject(work, cw);
        }
        break;
    }
    case 38: VorbexStunChecks(m); break;
    case 39: VorbexHangChecks(m, false); break;
    case 40: VorbexHangChecks(m, true); break;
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
        if (m.ForcedAny() || VorbexThrowAtTouched(work, cw)) break;
        if (cw->motion.requestedRow != 73) m.Stand();
        break;
    case 49:
        if (m.ForcedAny() || m.LeftGround()) break;
        VorbexLiftHeavy(work, cw);
        break;
    case 50:
        if (!m.Forced()) m.Stand();
        break;
    case 54: VorbexPoseChecks(m); break;
    case 58:
        if (VorbexPadPressed(cw) & 0x4) VorbexGo(work, cw, 1, 6);
        break;
    case 60: VorbexAttackChecks(m); break;
    default: break;
    }
}
