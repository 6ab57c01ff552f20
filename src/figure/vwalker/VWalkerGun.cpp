// The walkers' gun step: firing (bullet or bazooka shell), the lock-on hold
// and release, the homing launch rhythm and the gun's turn toward the next
// target, the recoil angles, the upper-body twist and the jet flames.
#include "src/figure/vwalker/VWalkerInternal.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/OBJECT/WalkerEffects.h"
#include "src/misc/Misc.h"

#include <cmath>

namespace {

// Gates WalkerGunStep: actions 0 to 14, 17, 18, 51 and those from 60 up except 67 let the gun
// work. A false answer sends the step into its resting branch, which returns before firing or
// lock-on. Actions 15 and 57, which cost a walker its bonus in WalkerTimeSubtractingTask, are
// refused here too.
bool WalkerGunWorks(int action) {
    return action <= 14 || action == 17 || action == 18 || action == 51 || (action >= 60 && action != 67);
}

// Zero means at rest and stays zero. A bazooka shot starts at 0x3000 and climbs by 0x1000 until
// 0xF000 + 0x1000 is masked to 0, which takes 13 steps, as long as the 13-step cooldown during
// which WalkerGunStep calls this.
Angle WalkerStepRecoil(Angle a) { return a ? static_cast<Angle>((a + 0x1000) & 0xF000) : 0; }
// The same wrap with a double stride: the 0x4000 set by WalkerBecomeShot is back at 0 after six
// steps.
Angle WalkerStepLaunch(Angle a) { return a ? static_cast<Angle>((a + 0x2000) & 0xF000) : 0; }

// Firing in a battle slows a walker on the ground to the next speed band below.
void WalkerFireSlowdown(const TaskWork* work, WalkerWork* ww) {
    if (!WalkerGrounded(work) || ww->controlLockTimer != 0) return;
    if (!TwoPlayerMode && work->objectClass != 3) return;
    const PlayerPhysics& ph = ww->physics;
    // A reference, so the cuts below land in localVelocity itself. The else-if chain drops one
    // band per shot: a speed between runSpeed and rushSpeed becomes runSpeed, and the next shot
    // takes it to jogSpeed. At walkSpeed or below nothing changes, so firing can't stop a walker.
    float& speed = ww->localVelocity.x;
    if (speed > ph.rushSpeed) speed = ph.rushSpeed;
    else if (speed > ph.runSpeed) speed = ph.runSpeed;
    else if (speed > ph.jogSpeed) speed = ph.jogSpeed;
    else if (speed > ph.walkSpeed) speed = ph.walkSpeed;
}

void WalkerFire(Task* task, TaskWork* work, WalkerWork* ww) {
    // The shot gets the walker's own speed plus 3, so it outruns him; at -2 the magnitude gives 5.
    // This is read before WalkerFireSlowdown cuts the speed at the end.
    const KwVector velocity = VecScale(WalkerAxis(ww, 10), std::fabs(ww->localVelocity.x) + 3.0f);
    const KwVector& muzzle = WalkerPoint(ww, 8);
    const int p = ww->playerNumber;
    if (ww->upgradeBits & WalkerVorbexBazooka) {
        WalkerBazookaCreate(task, &muzzle, &velocity);
        WalkerBazookaSmoke(p, &velocity, &muzzle);
        VibRequest(p, 0, 15, 4);
        ww->recoilAngle = 0x3000;
        WalkerSound(work, 0x2013);
    } else if (ww->upgradeBits & WalkerRuskoBazooka) {
        WalkerBazookaCreate(task, &muzzle, &velocity);
        WalkerGunSmoke(p, &velocity, &muzzle);
        VibRequest(p, 0, 15, 4);
        ww->recoilAngle = 0x3000;
        WalkerSound(work, 0x2013);
    } else {
        WalkerBulletCreate(task, &velocity, &muzzle);
        VibRequest(p, 0, 45, 4);
        WalkerSound(work, 0x2012);
    }
    // Refills the budget that WalkerLockOnHold spends one unit per held step; once it is used up,
    // another shot has to come before the aim sweeps again.
    ww->lockOnTime = 360;
    ww->shotCooldown = static_cast<std::int8_t>(WalkerShotCooldown(ww->modelKind));
    WalkerFireSlowdown(work, ww);
}

// The gun turns toward the released marker's target (at most 0xC00 a step),
// or back to straight ahead.
void WalkerGunTurn(WalkerWork* ww) {
    // Without released markers the countdown is held at 8, so the first launch of a volley leaves
    // the gun time to turn.
    if (ww->releasedCount <= 0) {
        ww->fireInterval = 8;
        ww->gunYaw = StepAngleToward(0, 0xC00, ww->gunYaw);
        return;
    }
    // Eight steps count 8 down to 0 and the ninth asks for a launch, so launches come nine steps
    // apart. fireMarkerNow is only a request: WalkerBonusLaunch picks the marker and clears it.
    if (ww->fireInterval <= 0) {
        ww->fireMarkerNow = 1;
        ww->fireInterval = 8;
    } else {
        --ww->fireInterval;
    }
    // The gun turns while the countdown reads 4 to 0, five steps a cycle, so it can cover up to
    // 0x3C00 (about 84 degrees) between launches.
    if (ww->fireInterval <= 4 && ww->aimTargetPoint) {
        KwVector a = VecSub(*ww->aimTargetPoint, WalkerPoint(ww, 7));
        KwVector b = WalkerAxis(ww, 9);
        // Flattened to the ground plane because gunYaw is a heading. A target straight above then
        // has zero length, which the test below keeps away from VecUnit.
        a.y = 0.0f;
        b.y = 0.0f;
        if (VecLength(a) > 0.0f && VecLength(b) > 0.0f) {
            a = VecUnit(a);
            b = VecUnit(b);
            const KwVector up = {0.0f, 1.0f, 0.0f};
            // The angle is relative to where the gun points now, so it is added to gunYaw to get
            // an absolute goal. The signed 16-bit cast picks the short way round: 0xF000 counts as
            // -0x1000.
            const Angle turn = GetAngleBetweenVectors(&b, &a, &up);
            ww->gunYaw = StepAngleToward(static_cast<Angle>(ww->gunYaw + static_cast<std::int16_t>(turn)), 0xC00,
                                         ww->gunYaw);
        }
    }
    // Emptied so that WalkerMarkerExec can offer a fresh point; the first marker to run while it
    // is null fills it.
    ww->aimTargetPoint = nullptr;
}

void WalkerTorsoTwist(const TaskWork* work, WalkerWork* ww) {
    // These actions leave torsoYaw exactly as it is, without even the drift back to zero.
    if (work->mode == 61 || work->mode == 62 || work->mode == 65) return;
    Angle stick = 0;
    if (ww->lockOnActive && PlayerGetStickInput(const_cast<TaskWork*>(work), ww, &stick, nullptr)) {
        const Angle target = static_cast<std::int16_t>(work->rotation[1] - stick);
        ww->torsoYaw = StepAngleToward(target, 0x1000, ww->torsoYaw);
    } else {
        // The return is eight times slower than the twist toward the stick.
        ww->torsoYaw = StepAngleToward(0, 0x200, ww->torsoYaw);
    }
}

void WalkerJetGaugeFlame(WalkerWork* ww) {
    if (ww->modelKind != WalkerKindRusko || ww->jetGauge <= 0) return;
    if (ww->jetGauge > 96) ww->jetGauge = 95;
    // The gauge fraction sets both the size and the offset of the flame: 19 gives 0.2 and 6.7
    // units, 95 gives 1 and 7.5, the offset WalkerWalkJets uses. WalkerWalkJets and
    // WalkerHoverJets fill the gauge, and the loss of one a step makes the flame shrink after they
    // stop.
    const float g = ww->jetGauge / 95.0f;
    const KwVector at = VecAdd(WalkerPoint(ww, 4), VecScale(WalkerAxis(ww, 6), g + 6.5f));
    const KwVector v = VecScale(WalkerAxis(ww, 6), -0.5f * VecLength(ww->localVelocity));
    WalkerJetCreate(&at, ww->playerNumber, 3, &v, g);
    --ww->jetGauge;
}

} // namespace

// Steps that must pass between shots: with 13, WalkerGunStep counts down for 13 steps and accepts
// a press on the 14th.
int WalkerShotCooldown(int modelKind) {
    switch (modelKind) {
    case WalkerKindRusko: case WalkerKindVorbex: return 13;
    case WalkerKindLumo: return 8;
    default: return 20;
    }
}

void WalkerGunStep(Task* task, TaskWork* work, WalkerWork* ww) {
    if (!WalkerGunWorks(work->mode)) {
        ww->shotCooldown = 0;
        if (ww->upgradeBits & (WalkerVorbexBazooka | WalkerRuskoBazooka)) ww->recoilAngle = WalkerStepRecoil(ww->recoilAngle);
        ww->lockOnTime = 0;
        // With the countdown at 0, markers still released when the gun works again get a launch
        // request on the first step.
        ww->fireInterval = 0;
        ww->gunYaw = StepAngleToward(0, 0xC00, ww->gunYaw);
        ww->launchAngle = WalkerStepLaunch(ww->launchAngle);
        ww->torsoYaw = StepAngleToward(0, 0x200, ww->torsoYaw);
        ww->spinAngle += 0x200;
        if (!VictoryPoseMask) {
            ww->specialGlow = StepFloatToward(ww->specialGlow, 0.0f, 0.05f);
            ww->cannonFrame = StepFloatToward(ww->cannonFrame, 0.0f, 0.1f);
        }
        return;
    }
    // Cooling down and firing exclude each other, and a press made during the cooldown is not
    // remembered here.
    if (ww->shotCooldown > 0) {
        --ww->shotCooldown;
        if ((ww->upgradeBits & (WalkerVorbexBazooka | WalkerRuskoBazooka)) && ww->recoilAngle)
            ww->recoilAngle = WalkerStepRecoil(ww->recoilAngle);
    } else if (WalkerActionPressed(ww) && work->mode != 61 && work->mode != 62) {
        WalkerFire(task, work, ww);
    }
    const bool held = WalkerActionHeld(ww);
    // Comes after the firing, so the press that fires has already filled lockOnTime and can begin
    // the sweep in the same step. WalkerKindVorbex in costume 1 gets no sweep.
    if (!(ww->modelKind == WalkerKindVorbex && ww->costume == 1) && held) WalkerLockOnHold(ww);
    if (ww->lockedCount > 0 || ww->releasedCount > 0) ww->markersAlive = 1;
    // Release comes before WalkerGunTurn, which then sees the new releasedCount and starts the
    // countdown in this step.
    if (!held && ww->lockedCount > 0) WalkerLockOnReleaseAll(ww);
    WalkerGunTurn(ww);
    ww->launchAngle = WalkerStepLaunch(ww->launchAngle);
    WalkerTorsoTwist(work, ww);
    ww->spinAngle += 0x200;
    WalkerJetGaugeFlame(ww);
}

void WalkerWalkJets(TaskWork* work, WalkerWork* ww, float speedBefore, float speedAfter) {
    if (ww->modelKind != WalkerKindRusko) return;
    const PlayerPhysics& ph = ww->physics;
    const float speed = VecLength(ww->localVelocity);
    const KwVector at = VecAdd(WalkerPoint(ww, 4), VecScale(WalkerAxis(ww, 6), 7.5f));
    if (speed >= ph.jogSpeed) {
        const KwVector v = VecScale(WalkerAxis(ww, 6), -0.5f * speed);
        WalkerJetCreate(&at, ww->playerNumber, speed > ph.rushSpeed ? 1 : 0, &v, 0.5f * speed);
    }
    // Compares the speeds on both sides of the step, so the burst marks the crossing of rushSpeed
    // and does not repeat while the speed stays above it.
    if (speedBefore < ph.rushSpeed && speedAfter > ph.rushSpeed) {
        const KwVector still = {0.0f, 0.0f, 0.0f};
        PowderCreate(32, &at, &still, ww->playerNumber);
        const KwVector back = VecScale(WalkerAxis(ww, 6), -4.0f);
        WalkerGunSmoke(ww->playerNumber, &back, &at);
    }
    (void)work;
    // Outside the speed tests, so slow walking fills the gauge as well. WalkerJetGaugeFlame cuts
    // any excess.
    ww->jetGauge = static_cast<std::int16_t>(ww->jetGauge + 6);
}

void WalkerHoverJets(TaskWork* work, WalkerWork* ww) {
    const KwVector at = WalkerPos(work);
    WalkerHoverDust(&ww->groundProbe, &at, ww->playerNumber);
    if (ww->modelKind == WalkerKindRusko) ww->jetGauge = static_cast<std::int16_t>(ww->jetGauge + 8);
}
