// The villain's action machine: the on-foot machine he shares with the
// sidekick, with his own rows, voices and steps. His own action is the attack
// (60): a punch when slow, a kick when running.
#include "src/figure/vorbex/VorbexInternal.h"

#include "src/adx/Bgm.h"

namespace {

void VorbexPickUpVoice(const TaskWork*, const CharacterWork*) { OnFootVoice(1718); }
void VorbexThrowVoice(const TaskWork*, const CharacterWork*) { OnFootVoice(1722); }
void VorbexPutDownVoice(const TaskWork*, const CharacterWork*) { OnFootVoice(1720); }

// The villain takes his objects later in the pick-up motion and lets them go
// later in the put-down than the speed family.
const HeldObjectStyle VorbexHeldObjectStyle = {5.0f, 5.0f, VorbexPickUpVoice, VorbexThrowVoice, VorbexPutDownVoice};

// The row of a stand after a landing, by the world speed.
int VorbexLandingRow(float speed) { return speed < 1.0f ? 1 : speed < 2.5f ? 16 : 17; }

// Landing A (clearBits: the attack bits go) and B.
void VorbexLanding(OnFootMachine& m, bool clearBits) {
    OnFootSound(m.work, 0x2003);
    if (PlayerStickReversed(m.work, m.cw) && m.Forward() > 0.0f) {
        m.Go(12, 18);
    } else if (m.Stop()) {
        m.Tilt();
        OnFootRow(m.cw, VorbexLandingRow(m.WorldSpeed()));
    } else {
        m.Tilt();
        m.Run();
    }
    if (clearBits) m.work->flags &= ~0x0500;
}

// The landings of the falls that may carry an object (28, 29, 33): a brake
// turn with the object, or standing and running on with it or without.
void VorbexCarryLanding(OnFootMachine& m, std::uint16_t clear) {
    OnFootSound(m.work, 0x2003);
    const bool holding = m.Holding();
    if (PlayerStickReversed(m.work, m.cw) && m.Forward() > 0.0f) {
        m.Go(27, 33, clear);
        return;
    }
    m.Tilt();
    if (m.Stop()) {
        if (holding) OnFootRow(m.cw, PlayerVelocityOf(m.velocity)->velocity.y > -5.0f ? 35 : 48);
        else OnFootRow(m.cw, VorbexLandingRow(m.WorldSpeed()));
    } else {
        OnFootSetAction(m.work, holding ? 25 : 1);
        PlayerRunMotionBySpeed(m.work, m.cw);
    }
    m.work->flags &= ~clear;
}

// Out of the jump landing A, out of the falls B, out of the fall with an object the carrying one.
void VorbexLandingOf(OnFootMachine& m) {
    switch (m.work->mode) {
    case 6: VorbexLanding(m, true); break;
    case 33: VorbexCarryLanding(m, 0); break;
    default: VorbexLanding(m, false); break;
    }
}

void VorbexHurtChecks(OnFootMachine& m) {
    if (m.HurtOver()) return;
    const int timer = m.work->timer;
    if (timer == 0) {
        if (m.Grounded()) {
            m.Tilt();
            m.Run();
        } else {
            m.Go(10, 15);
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
        OnFootRow(m.cw, 22);
    }
}

void VorbexHoldFallChecks(OnFootMachine& m, bool jumping) {
    if (m.ForcedHolding()) return;
    if (!jumping && m.Context()) return;
    if (m.Grounded()) return VorbexCarryLanding(m, jumping ? 0x0100 : 0);
    if (jumping) {
        if (!m.Locked() && PlayerJumpHeld(m.cw)) m.cw->localVelocity.y += m.cw->physics.jumpHoldAccel * 0.4f;
        if (m.EndHold() || m.Context()) return;
        if (m.Falling()) m.Go(28, 46);
        return;
    }
    if (m.EndHold()) m.work->flags &= ~PlayerStatusPath;
}

void VorbexAttackChecks(OnFootMachine& m) {
    if (m.work->mode != 60 || m.Forced() || m.LeftGround()) return;
    const int requested = m.cw->motion.requestedRow;
    const int current = m.cw->motion.currentRow;
    if (requested == 162 || requested == 163 || current == 162 || current == 163) return;
    m.Stand();
}

bool VorbexOffersAttack(const OnFootMachine& m) {
    const int action = m.work->mode;
    return !m.Holding() && m.Grounded() && (action == 0 || action == 1);
}

std::int16_t* VorbexStunCounter(CharacterWork* cw) { return &static_cast<VorbexWork*>(cw)->stunCounter; }

// The attack slides to a stop.
int VorbexOwnMove(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (work->mode != 60) return 0;
    PlayerMoveEndSlope(work, velocity, cw);
    return 1;
}

} // namespace

const OnFootStyle VorbexStyle = {
    &VorbexHeldObjectStyle,
    0x2001, 1626,               // jump sound and voice
    0x2007,                     // brake turn
    1728,                       // long-press pose
    0,                          // sinking (37) without a voice
    0x300A,                     // the push gets going
    static_cast<int>(0xFFFF000Fu),  // and stops on every exit
    0x0100,                     // code 1
    0x2100,                     // codes 8 and 15
    PlayerStatusPath,           // codes 4 and 15 holding
    0x2100,                     // code 22 holding
    0x2008,                     // code 26 holding
    true,                       // the attack is queued before the stand's icons
    true,                       // in the pull a side stick turns him back
    true,                       // in the crash's second row he can still fall off
    VorbexOffersAttack,
    VorbexAttackStart,
    VorbexCrash,
    VorbexStunCounter,
    nullptr,
    nullptr,
    VorbexLandingOf,
    nullptr,
    VorbexHurtChecks,
    VorbexHoldFallChecks,
    VorbexAttackChecks,
    // He lifts a held object twice as fast as the speed family.
    0.02f,
    VorbexOwnMove,
};

int VorbexForcedAction(TaskWork* work, CharacterWork* cw, VorbexWork*) { return OnFootForcedAction(work, cw, VorbexStyle); }
int VorbexForcedActionHolding(TaskWork* work, CharacterWork* cw, VorbexWork*) {
    return OnFootForcedActionHolding(work, cw, VorbexStyle);
}
int VorbexContextAction(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    return OnFootContextAction(work, velocity, cw, VorbexStyle);
}
int VorbexJumpCheck(TaskWork* work, CharacterWork* cw) { return OnFootJumpCheck(work, cw, VorbexStyle); }

void VorbexAttackStart(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    OnFootSetAction(work, 60);
    OnFootRow(cw, cw->localVelocity.x < cw->physics.walkSpeed ? 162 : 163);
    cw->motion.nextRow = 0;
    work->flags |= 0x0400;
    cw->localVelocity = {};
    if (velocity) PlayerVelocityOf(velocity)->velocity = {};
    CreateDelayedSe(0x2008, 18);
    OnFootVoice(1730);
}

void VorbexActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, VorbexWork*) {
    OnFootActions(work, velocity, cw, VorbexStyle);
}
