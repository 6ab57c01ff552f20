// The sidekick's action machine: the on-foot machine he shares with the
// villain, with his own rows, voices and steps. His own actions are the
// flight (59), started by a second jump press in the air, and the tail attack
// (60) on the ground.
#include "src/figure/pello/PelloInternal.h"

#include "src/OBJECT/CharacterEffects.h"

namespace {

void PelloPickUpVoice(const TaskWork*, const CharacterWork*) { OnFootVoice(1721); }
void PelloThrowVoice(const TaskWork*, const CharacterWork*) { OnFootVoice(1725); }
void PelloPutDownVoice(const TaskWork*, const CharacterWork*) { OnFootVoice(1723); }
const HeldObjectStyle PelloHeldObjectStyle = {3.0f, 3.0f, PelloPickUpVoice, PelloThrowVoice, PelloPutDownVoice};

PelloWork* PelloOf(CharacterWork* cw) { return static_cast<PelloWork*>(cw); }

// The landing of every airborne action; the holding form brakes and runs on
// with the object. Out of action 9 a position less than a unit above the
// land below snaps onto it (not on water or soft land, 0x2002).
void PelloLanding(OnFootMachine& m) {
    TaskWork* work = m.work;
    CharacterWork* cw = m.cw;
    OnFootSound(work, 0x2003);
    const bool holding = m.Holding();
    const int action = work->mode;
    if (PlayerStickReversed(work, cw) && m.Forward() > 0.0f) {
        m.Go(holding ? 27 : 12, holding ? 33 : 18);
    } else if (m.Stop()) {
        m.Tilt();
        if (holding) OnFootRow(cw, m.WorldSpeed() >= 2.5f ? 48 : 35);
        else OnFootRow(cw, m.WorldSpeed() >= 2.5f ? 16 : 1);
    } else {
        m.Tilt();
        OnFootSetAction(work, holding ? 25 : 1);
        PlayerRunMotionBySpeed(work, cw);
    }
    if (action == 6) work->flags &= ~0x0500;
    if (action == 29) work->flags &= ~0x0100;
    const float gap = work->position.y - cw->groundProbe.heightBelow;
    if (action != 9 && !(cw->groundProbe.flagsBelow & 0x2002) && gap >= 0.0f && gap < 1.0f)
        work->position.y = cw->groundProbe.heightBelow;
}

// Landing out of a fall ends a flight that was forced into one.
void PelloFallLanding(OnFootMachine& m) {
    if (m.work->mode == 10) PelloOf(m.cw)->flightFlags &= ~PelloFlying;
    PelloLanding(m);
}

// A second press in the air.
int PelloAirPress(OnFootMachine& m) {
    if (m.Locked() || !OnFootJumpPressed(m.cw)) return 0;
    PelloFlightStart(m.work, PelloOf(m.cw));
    return 1;
}

void PelloHurtChecks(OnFootMachine& m) {
    if (m.HurtOver()) return;
    if (m.work->timer != 0) return;
    if (m.Grounded()) {
        m.Tilt();
        if (m.Stop()) m.Stand();
        else m.Run();
    } else {
        m.Go(10, 15);
    }
}

void PelloHoldFallChecks(OnFootMachine& m, bool jumping) {
    if (m.ForcedHolding() || m.Context()) return;
    if (m.Grounded()) return PelloLanding(m);
    if (m.EndHold()) return;
    if (!jumping) return;
    if (!m.Locked() && PlayerJumpHeld(m.cw)) m.cw->localVelocity.y += m.cw->physics.jumpHoldAccel * 0.4f;
    if (m.Falling()) m.Go(28, 46);
}

void PelloFlightChecks(OnFootMachine& m) {
    PelloWork* pw = PelloOf(m.cw);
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
        OnFootRow(pw, 93);
    } else if (vy >= 0.0f) {
        if (pw->motion.currentRow != 90) OnFootRow(pw, 90);
    } else if (pw->motion.currentRow == 90) {
        OnFootRow(pw, 91);
    }
}

void PelloTailAttackChecks(OnFootMachine& m) {
    PelloWork* pw = PelloOf(m.cw);
    if (m.Forced()) {
        pw->flightFlags &= ~PelloTailAttack;
        return;
    }
    if (pw->motion.requestedRow != 0) return;
    pw->flightFlags &= ~PelloTailAttack;
    m.Go(0, 0);
}

void PelloOwnActions(OnFootMachine& m) {
    switch (m.work->mode) {
    case 59: PelloFlightChecks(m); break;
    case 60: PelloTailAttackChecks(m); break;
    case 61: m.ForcedAny(); break;
    default: break;
    }
}

// The tail attack is offered on the ground in 0, 1 and 17, empty-handed and off any path.
bool PelloOffersTailAttack(const OnFootMachine& m) {
    const int action = m.work->mode;
    return (action == 0 || action == 1 || action == 17) && m.Grounded() && !m.Holding() &&
           !(m.work->flags & PlayerStatusPath);
}

void PelloStartTailAttack(TaskWork* work, VelocityWork*, CharacterWork* cw) { PelloTailAttackStart(work, PelloOf(cw)); }

void PelloCrash(TaskWork* work, CharacterWork* cw) {
    OnFootVoice(1675);
    OnFootSetAction(work, 16);
    OnFootRow(cw, 24);
    CrashStarCreate(cw->playerNumber);
}

std::int16_t* PelloMashTimer(CharacterWork* cw) { return &PelloOf(cw)->mashTimer; }

// Requests 29 and 30 start the flight, holding or not.
int PelloForcedOwn(TaskWork* work, CharacterWork* cw, int code) {
    PelloWork* pw = PelloOf(cw);
    switch (code) {
    case 29: PelloFlightStart(work, pw); return 1;
    case 30:
        OnFootGo(work, cw, 61, 93, OnFootMask, 0x0400);
        pw->flightFlags |= PelloFlying;
        return 1;
    default: return 0;
    }
}

// Marked free out of the tail attack at running speed, he runs on.
int PelloFreedOwn(TaskWork* work, CharacterWork* cw) {
    if (work->mode != 60 || cw->localVelocity.x <= cw->physics.jogSpeed) return 0;
    PelloOf(cw)->flightFlags &= ~PelloTailAttack;
    OnFootGo(work, cw, 1, 8);
    return 1;
}

// His own movement: the throws and the placing slide, the thrown fall flies,
// the flight and the tail attack's run.
int PelloOwnMove(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    switch (work->mode) {
    case 26: case 44: PlayerMoveEndSlope(work, velocity, cw); return 1;
    case 33: PlayerMoveEndAir(work, velocity, cw, true); return 1;
    case 59:
        PelloFlightAccel(work, velocity, PelloOf(cw));
        PlayerApplyAccel(work, cw, velocity);
        PlayerMoveCollide(work, velocity, cw);
        PlayerUpdateLocalVelocity(work, velocity, cw);
        return 1;
    case 60: OnFootRunStep(work, velocity, cw); return 1;
    default: return 0;
    }
}

} // namespace

const OnFootStyle PelloStyle = {
    &PelloHeldObjectStyle,
    0x2000, 1627,       // jump sound and voice
    0x2002,             // brake turn
    1731,               // long-press pose
    1677,               // sinking (37)
    0, 0,               // no push sound
    0x0500,             // code 1
    OnFootMask,         // codes 8 and 15
    OnFootMask,         // codes 4 and 15 holding
    OnFootMask,         // code 22 holding
    0x2508,             // code 26 holding
    false,              // the tail attack is queued after the stand's icons
    false,              // in the pull a side stick changes nothing
    false,              // the crash's second row keeps him
    PelloOffersTailAttack,
    PelloStartTailAttack,
    PelloCrash,
    PelloMashTimer,
    PelloForcedOwn,
    PelloFreedOwn,
    PelloFallLanding,
    PelloAirPress,
    PelloHurtChecks,
    PelloHoldFallChecks,
    PelloOwnActions,
    0.01f,
    PelloOwnMove,
};

void PelloFlightStart(TaskWork* work, PelloWork* pw) {
    pw->localVelocity.y = 0.0f;
    OnFootGo(work, pw, 59, 90, OnFootMask);
    pw->flightFlags |= PelloFlying;
    OnFootVoice(1629);
}

void PelloTailAttackStart(TaskWork* work, PelloWork* pw) {
    OnFootGo(work, pw, 60, 94, OnFootMask);
    pw->motion.framesInRow = 0;
    pw->flightFlags |= PelloTailAttack;
    OnFootSound(work, 0x200A);
    OnFootVoice(1733);
}

int PelloForcedAction(TaskWork* work, PelloWork* pw) { return OnFootForcedAction(work, pw, PelloStyle); }
int PelloForcedActionHolding(TaskWork* work, PelloWork* pw) { return OnFootForcedActionHolding(work, pw, PelloStyle); }
int PelloContextAction(TaskWork* work, VelocityWork* velocity, PelloWork* pw) {
    return OnFootContextAction(work, velocity, pw, PelloStyle);
}
int PelloJumpCheck(TaskWork* work, PelloWork* pw) { return OnFootJumpCheck(work, pw, PelloStyle); }
void PelloActions(TaskWork* work, VelocityWork* velocity, PelloWork* pw) {
    OnFootActions(work, velocity, pw, PelloStyle);
}
