// The walkers' action machine: the damage prologue, the icons of the action
// window, the transitions of each action, the forced requests, the context
// dispatch, the jumps, the hover start and the landing.
#include "src/figure/vwalker/VWalkerInternal.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/OBJECT/WalkerEffects.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"

namespace {

struct WalkerMachine {
    TaskWork* work;
    VelocityWork* velocity;
    WalkerWork* ww;
};

bool WalkerNoControl(const TaskWork* work) { return (work->flags & PlayerStatusNoControl) != 0; }

void WalkerGo(WalkerMachine& m, int action, int row, std::uint16_t clear = 0, std::uint16_t set = 0) {
    WalkerSetAction(m.work, action);
    WalkerRow(m.ww, row);
    m.work->flags = static_cast<std::uint16_t>((m.work->flags & ~clear) | set);
}

void WalkerTilt(WalkerMachine& m) {
    const PlayerVelocityView* v = PlayerVelocityOf(m.velocity);
    m.work->rotation[0] = v->angles[0];
    m.work->rotation[2] = v->angles[2];
}

void WalkerStand(WalkerMachine& m) { PlayerStand(m.work, m.velocity, m.ww); }

float WalkerStickStrength(WalkerMachine& m) {
    float strength = 0.0f;
    PlayerGetStickInput(m.work, m.ww, nullptr, &strength);
    return strength;
}

bool WalkerStickJustPushed(const CharacterWork* cw) {
    return cw->playerNumber >= 0 && cw->playerNumber < PadRecordCount && StickPushed[cw->playerNumber];
}

// ---- Forced requests -----------------------------------------------------------------------

bool WalkerForced(WalkerMachine& m) {
    TaskWork* work = m.work;
    WalkerWork* ww = m.ww;
    if (!(work->flags & PlayerStatusForced)) return false;
    const int param = static_cast<int>(ww->forcedActionParam);
    const std::uint16_t clear = static_cast<std::uint16_t>(~WalkerClearMoveBits);
    switch (work->subMode) {
    case 1:
        // The path action has just put the distance along the path in place: it stays.
        WalkerGo(m, 2, 8, 0x0500, 0x2000);
        break;
    case 4: case 16: WalkerGo(m, 7, 13, clear); break;
    case 5: WalkerGo(m, 10, 74, clear); break;
    case 6: WalkerGo(m, 8, 13, clear); break;
    case 8: WalkerGo(m, 10, 23, clear); break;
    case 9: {
        int row = param;
        if (row == 86 && !(PlayerMotionRow(&ww->motion, 86) && PlayerMotionOfRow(PlayerMotionRow(&ww->motion, 86))))
            row = 0;
        WalkerGo(m, 18, row, clear);
        PlayerClearVelocity(ww, &PlayerVelocityOf(m.velocity)->velocity);
        break;
    }
    case 15:
        WalkerStand(m);
        work->flags &= WalkerClearMoveBits;
        break;
    case 17:
        // Served while walking or fast, but the action goes on.
        if (work->mode == 1 || ww->localVelocity.x > ww->physics.jogSpeed)
            work->flags = static_cast<std::uint16_t>((work->flags & ~0x0500u) | 0x2000u);
        return false;
    case 20:
        WalkerGo(m, 51, param, clear);
        PlayerClearVelocity(ww, &PlayerVelocityOf(m.velocity)->velocity);
        break;
    case 24:
        WalkerGo(m, 16, 24, clear);
        CrashStarCreate(ww->playerNumber);
        break;
    case 25:
        WalkerGo(m, 53, 56, clear);
        ww->breathCounter = 0;
        break;
    case 27: WalkerGo(m, 55, 57, clear); break;
    case 28:
        WalkerGo(m, 56, 6, clear);
        PlayerClearVelocity(ww, &PlayerVelocityOf(m.velocity)->velocity);
        break;
    case 33:
        WalkerGo(m, 53, param, clear);
        if (param == 54 || param == 85 || param == 86) ww->gunYaw = 0;
        break;
    case 36:
        work->flags &= static_cast<std::uint16_t>(~0x3Cu);
        ww->powerFlags &= static_cast<std::uint16_t>(
            ~(PlayerPowerInvincible | PlayerPowerDead | PlayerPowerBarrier | PlayerPowerBarrier2));
        WalkerUpgradeParamSet(ww);
        WalkerStand(m);
        work->flags &= WalkerClearMoveBits;
        ww->gunYaw = 0;
        break;
    case 37:
        WalkerGo(m, 57, 59, clear);
        if (const int voice = ww->characterId == 7 ? 1676 : ww->characterId == 6 ? 1677 : 0) VoiceRequest(1, voice);
        break;
    default:
        return false;
    }
    return true;
}

// ---- Jumps, hover, landing -------------------------------------------------------------------

bool WalkerJump(WalkerMachine& m) {
    TaskWork* work = m.work;
    WalkerWork* ww = m.ww;
    if (WalkerNoControl(work) || !WalkerJumpPressed(ww)) return false;
    const bool running = ww->localVelocity.x > ww->physics.jogSpeed;
    PlayerVelocityView* v = PlayerVelocityOf(m.velocity);
    if (!running && ww->groundObject && ww->groundObject->velocityWork && ww->groundObject->extraWork)
        v->push = PlayerVelocityOf(ww->groundObject->velocityWork)->velocity;
    ww->localVelocity.y = ww->physics.jumpSpeed;
    WalkerSetAction(work, 6);
    work->flags &= static_cast<std::uint16_t>(~(0x2000u | 0x400u | 0x100u | 0x2u));
    ww->jumpHoldCounter = 0;
    WalkerRow(ww, !running ? 65 : ww->characterId == 7 ? 121 : 173);
    WalkerSound(work, WalkerByKind(ww, 0x2000, 0x2001, 0x2019, 0x201C));
    WalkerSoundAt(work, WalkerByKind(ww, 0x3000, 0x300A, 0x3012, 0x3018));
    return true;
}

bool WalkerHasHover(const WalkerWork* ww) {
    return (ww->characterId == 7 && (ww->upgradeBits & WalkerVorbexHover)) ||
           (ww->characterId == 6 && (ww->upgradeBits & WalkerRuskoHover));
}

// The hover starts on a new jump press in the air (with the upgrade); a
// hover begun from a jump keeps its start height for the lift of stages 43
// and 53, any other none.
bool WalkerHoverStart(WalkerMachine& m, bool fromJump) {
    WalkerWork* ww = m.ww;
    if (!WalkerHasHover(ww)) return false;
    WalkerSetAction(m.work, 60);
    WalkerRow(ww, ww->characterId == 7 ? 127 : 179);
    m.work->flags &= static_cast<std::uint16_t>(~(0x100u | 0x400u));
    ww->hoverBaseHeight = fromJump ? m.work->position.y : WalkerNoHoverLift;
    return true;
}

bool WalkerHoverPress(const WalkerMachine& m) {
    return !(m.work->flags & PlayerStatusNoControl) && !(m.ww->powerFlags & PlayerPowerDead) &&
           WalkerJumpPressed(m.ww);
}

void WalkerLanding(WalkerMachine& m) {
    TaskWork* work = m.work;
    WalkerWork* ww = m.ww;
    if (PlayerStickReversed(work, ww) && ww->localVelocity.x > 0.0f) {
        WalkerGo(m, 12, 18);
        ww->motion.nextRow = 6;
    } else {
        const bool stood = PlayerStopToStand(work, m.velocity, ww) != 0;
        WalkerTilt(m);
        if (!stood) {
            WalkerGo(m, 1, 6);
        } else {
            const float speed = VecLength(PlayerVelocityOf(m.velocity)->velocity);
            if (speed < 3.0f || (ww->lockOnActive && !WalkerIsDark(ww))) {
                WalkerRow(ww, 16);
            } else {
                WalkerRow(ww, 17);
                VibRequest(ww->playerNumber, 0, 15, 6);
            }
            ww->motion.nextRow = 0;
        }
    }
    work->flags &= static_cast<std::uint16_t>(~(0x100u | 0x400u));
    WalkerLandingPuffs(&ww->jetPointLeft, ww->playerNumber, &ww->jetAxisLeft);
    WalkerLandingPuffs(&ww->jetPointRight, ww->playerNumber, &ww->jetAxisRight);
    WalkerSound(work, 0x2003);
}

// ---- Context actions -----------------------------------------------------------------------

void WalkerMeleeStart(WalkerMachine& m, bool villain) {
    TaskWork* work = m.work;
    WalkerWork* ww = m.ww;
    WalkerGo(m, villain ? 61 : 62, villain ? 128 : 180, 0, 0x400);
    ww->motion.nextRow = 0;
    ww->localVelocity = {0.0f, 0.0f, 0.0f};
    PlayerVelocityOf(m.velocity)->velocity = {0.0f, 0.0f, 0.0f};
    VibRequestByTime(ww->playerNumber, WalkerTimedVibPower, 30, 32);
    WalkerSound(work, villain ? 0x200A : 0x2016);
    WalkerSoundAt(work, villain ? 0x300E : WalkerByKind(ww, 0x3004, 0x3004, 0x3016, 0x301C));
}

bool WalkerContext(WalkerMachine& m) {
    WalkerWork* ww = m.ww;
    const int count = ww->actionQueueCount;
    if (!WalkerActionPressed(ww) || count <= 0) return false;
    const int queued = count < 8 ? count : 8;
    int icon = ww->actionQueue[0];
    for (int i = 0; i < queued; ++i)
        if (ww->actionQueue[i] == ww->actionIcon) icon = ww->actionIcon;
    ww->takenIcon = static_cast<std::int8_t>(icon);
    switch (icon) {
    case 10: PlayerEnterFall(m.work, ww); break;
    case 42: PlayerEnterAction42(m.work, ww); break;
    case 45: PlayerEnterAction45(m.work, ww); break;
    case 46: PlayerEnterAction46(m.work, ww); break;
    case 48:
        WalkerGo(m, 48, 84, 0x2500);
        ww->motion.nextRow = 0;
        break;
    case 50: WalkerGo(m, 50, 0, 0x2500); break;
    case 61: WalkerMeleeStart(m, true); break;
    case 62: WalkerMeleeStart(m, false); break;
    case 63: case 64: case 65: WalkerSpecialStart(m.work, m.velocity, ww, icon - 62); break;
    default:
        // The release prompt and the plain stand icon start nothing: the press fires the gun.
        return false;
    }
    return true;
}

// ---- Icons -------------------------------------------------------------------------------------

bool WalkerNear(const KwVector& a, const KwVector& b, float range) { return VecLength(VecSub(a, b)) <= range; }

}  // namespace

bool WalkerFistReaches(const TaskWork* work, WalkerWork* ww) {
    KwVector forward = {1.0f, 0.0f, 0.0f};
    CalcVectorLocalToWorld(work, &forward);
    const KwVector hip = WalkerPoint(ww, 4);
    const int other = PlayerFindOther(ww->playerNumber);
    if (other >= 0 && other < PlayerArraySize && PlayerCharacterWorks[other]) {
        if (WalkerNear(PlayerCharacterWorks[other]->bodyPoints[4], VecAdd(hip, VecScale(forward, 20.0f)), 15.0f))
            return true;
    }
    const KwVector ahead = VecAdd(hip, VecScale(forward, 30.0f));
    for (int list : {2, 3}) {
        const int count = ColliEnemyCountSaved[list - 2];
        for (int i = 0; i < count && i < ColliListCapacity[list]; ++i) {
            Task* t = ColliLists[list][i];
            if (!t || !t->work || !t->work->collision) continue;
            const CollisionRecord* rec = t->work->collision;
            if (!rec->owner || !rec->owner->work || rec->shapeCount < 1 || rec->shapes[0].code == 12) continue;
            KwVector centre{};
            ColliShapeWorldPos(t->work, &rec->shapes[0], &centre);
            if (WalkerNear(centre, ahead, 15.0f)) return true;
        }
    }
    return false;
}

namespace {

void WalkerIcons(WalkerMachine& m) {
    TaskWork* work = m.work;
    WalkerWork* ww = m.ww;
    const int action = work->mode;
    if ((action == 0 || action == 1) && WalkerGrounded(work) && ww->actionIcon == 50) PlayerPushIcon(ww, 50);
    if (ww->lockedCount > 0) PlayerPushIcon(ww, 66);
    if ((action == 0 || action == 1 || action == 17) && WalkerFistReaches(work, ww))
        PlayerPushIcon(ww, ww->modelKind == WalkerKindVorbex ? 61 : 62);
    if (action == 0) {
        if (ww->actionQueueCount == 0) PlayerPushIcon(ww, 3);
        PlayerPushIcon(ww, 42);
    }
}

void WalkerDamagePrologue(WalkerMachine& m) {
    TaskWork* work = m.work;
    WalkerWork* ww = m.ww;
    if (ww->powerFlags & PlayerPowerInvincible) {
        work->flags |= WalkerStatusHit;
        work->timer = 0;
    } else if (work->timer > 0) {
        if (!VictoryPoseMask) --work->timer;
        work->flags &= static_cast<std::uint16_t>(~PlayerStatusHurt);
    } else if (PlayerCheckDamage(work, ww)) {
        work->flags = static_cast<std::uint16_t>((work->flags & ~0x3900u) | WalkerStatusHit);
        ww->powerFlags &= static_cast<std::uint16_t>(~(PlayerPowerBarrier | PlayerPowerBarrier2));
    } else {
        work->flags &= static_cast<std::uint16_t>(~WalkerStatusHit);
    }
}

bool WalkerWalkStart(WalkerMachine& m) {
    if (WalkerNoControl(m.work) || WalkerStickStrength(m) == 0.0f) return false;
    if (!(m.work->flags & PlayerStatusPath) && m.ww->controlLockTimer != 0) return false;
    WalkerGo(m, 1, 6);
    return true;
}

bool WalkerLost(WalkerMachine& m) { return PlayerGroundLostCheck(m.work, m.velocity, m.ww) != 0; }

void WalkerRecover(WalkerMachine& m) {
    const bool stood = PlayerStopToStand(m.work, m.velocity, m.ww) != 0;
    WalkerTilt(m);
    if (stood) WalkerRow(m.ww, 22);
    else WalkerGo(m, 1, 6);
}

void WalkerHurtChecks(WalkerMachine& m) {
    TaskWork* work = m.work;
    WalkerWork* ww = m.ww;
    if (WalkerForced(m)) return;
    const int t = work->timer;
    if (WalkerGrounded(work)) {
        const bool rival = work->objectClass == 3 && t != 120;
        if (rival || (WalkerStage() != 29 && t <= 90) || (WalkerStage() == 29 && t <= 65)) WalkerRecover(m);
        return;
    }
    if (t <= 90 && !WalkerNoControl(work) && !(ww->powerFlags & PlayerPowerDead) && WalkerJumpHeld(ww))
        WalkerHoverStart(m, false);
}

bool WalkerMotionEnded(const WalkerWork* ww) { return (ww->motion.motionFlags & PlayerMotionEnded) != 0; }

} // namespace

void WalkerActionCheck(TaskWork* work, VelocityWork* velocity, WalkerWork* ww) {
    WalkerMachine m{work, velocity, ww};
    WalkerDamagePrologue(m);
    WalkerOfferSpecials(work, ww);
    if (work->mode == 0) PlayerOfferFluteIcon(ww);
    WalkerIcons(m);

    const PlayerPhysics& ph = ww->physics;
    switch (work->mode) {
    case 0:
        if (WalkerForced(m) || WalkerContext(m) || WalkerLost(m) || WalkerJump(m)) return;
        if (WalkerWalkStart(m)) return;
        if (ww->groundNormal.y < 0.77f && VecLength(ww->localVelocity) > ph.slideSpeed) {
            WalkerSetAction(work, 17);
            WalkerRow(ww, PlayerTurnDownhill(ww, work, velocity) < 0.0f ? 29 : 28);
        }
        break;
    case 1:
        if (WalkerForced(m) || WalkerContext(m) || WalkerLost(m) || WalkerJump(m)) return;
        if (PlayerStopToStand(work, velocity, ww)) return;
        if (PlayerStickReversed(work, ww) && ph.walkSpeed <= ww->localVelocity.x) {
            WalkerGo(m, 12, 18);
            ww->motion.nextRow = 6;
            WalkerSound(work, WalkerByKind(ww, 0x2002, 0x2002, 0x201A, 0x201D));
        }
        break;
    case 2:
        if (WalkerForced(m)) return;
        if (WalkerLost(m) || WalkerJump(m) || PlayerStopToStand(work, velocity, ww)) {
            work->flags &= static_cast<std::uint16_t>(~PlayerStatusPath);
        } else if (ww->localVelocity.x < ph.walkSpeed) {
            WalkerGo(m, 1, 6, PlayerStatusPath);
        }
        break;
    case 6:
        if (WalkerForced(m)) return;
        if (WalkerGrounded(work)) return WalkerLanding(m);
        if (WalkerHoverPress(m)) {
            WalkerHoverStart(m, true);
            return;
        }
        if (PlayerJumpHeld(ww)) ww->localVelocity.y += ph.jumpHoldAccel * 0.8f;
        {
            const int row = ww->motion.requestedRow;
            if ((row == 65 || row == 66 || row == 121 || row == 122 || row == 173 || row == 174) &&
                ww->localVelocity.y <= 0.0f)
                WalkerRow(ww, 67);
        }
        break;
    case 7: case 8: {
        if (WalkerForced(m)) return;
        const PlayerVelocityView* v = PlayerVelocityOf(velocity);
        if (VecDot(v->velocity, Gravity.direction) >= 0.0f) WalkerGo(m, 10, 14);
        break;
    }
    case 10:
        if (WalkerForced(m)) return;
        if (WalkerGrounded(work)) return WalkerLanding(m);
        if (WalkerHoverPress(m)) WalkerHoverStart(m, false);
        break;
    case 11: {
        if (WalkerForced(m)) return;
        const bool long_ = ww->idleCounter > 180;
        ++ww->idleCounter;
        if (!long_ && !WalkerStickJustPushed(ww) && !WalkerJumpPressed(ww) && !WalkerActionPressed(ww)) return;
        if (WalkerGrounded(work)) {
            WalkerTilt(m);
            WalkerStand(m);
        } else {
            WalkerGo(m, 10, 15);
        }
        break;
    }
    case 12:
        if (WalkerForced(m) || WalkerLost(m) || WalkerJump(m)) return;
        if (ww->motion.requestedRow != 18) WalkerStand(m);
        break;
    case 15: WalkerHurtChecks(m); break;
    case 16:
        if (WalkerForced(m)) return;
        if (ww->motion.requestedRow != 24 && ww->motion.requestedRow != 25 && !WalkerLost(m)) WalkerStand(m);
        break;
    case 17:
        if (WalkerForced(m) || WalkerContext(m) || WalkerLost(m) || WalkerJump(m)) return;
        if (WalkerWalkStart(m)) return;
        if (VecLength(ww->localVelocity) < ph.slideSpeed || ww->groundNormal.y > 0.98f) {
            WalkerGo(m, 0, 1);
            ww->idleCounter = 0;
        }
        break;
    case 18: case 56: WalkerForced(m); break;
    case 38:
        if (WalkerForced(m)) return;
        if (WalkerStickJustPushed(ww) || (WalkerPadPressed(ww) & 0x306FE)) ww->actionTimer -= 20;
        if (ww->actionTimer <= 0) WalkerStand(m);
        break;
    case 42:
        if (WalkerForced(m)) return;
        if (WalkerMotionEnded(ww)) WalkerStand(m);
        break;
    case 45: case 48:
        if (WalkerForced(m)) return;
        if (WalkerMotionEnded(ww)) WalkerStand(m);
        else WalkerSetAction(work, 53);
        break;
    case 46: case 47:
        if (WalkerForced(m)) return;
        if (ww->motion.currentRow == 82 || ww->motion.currentRow == 83) WalkerSetAction(work, 47);
        else WalkerStand(m);
        break;
    case 50:
        if (!WalkerForced(m)) WalkerStand(m);
        break;
    case 51:
        if (!WalkerForced(m)) WalkerJump(m);
        break;
    case 53:
        if (WalkerForced(m)) return;
        if (WalkerMotionEnded(ww)) WalkerStand(m);
        break;
    case 54:
        if (work->subMode == 15) {
            WalkerStand(m);
            work->flags &= WalkerClearMoveBits;
        }
        break;
    case 58:
        if (WalkerPadPressed(ww) & 0x4u) WalkerGo(m, 1, 6);
        break;
    case 60:
        if (WalkerForced(m)) {
            SeStop(work, 0x2009);
            return;
        }
        if (WalkerGrounded(work)) {
            WalkerLanding(m);
            SeStop(work, 0x2009);
        } else if (WalkerJumpHeld(ww) && !(ww->powerFlags & PlayerPowerDead)) {
            PlayerVelocityOf(velocity)->push.y += 0.85f * ph.weight;
        } else {
            WalkerGo(m, 10, 15);
            SeStop(work, 0x2009);
        }
        break;
    case 61: case 62:
        if (WalkerForced(m)) return;
        if (ww->motion.requestedRow != (work->mode == 61 ? 128 : 180)) {
            WalkerStand(m);
            work->flags &= static_cast<std::uint16_t>(~WalkerStatusMelee);
        }
        break;
    case 63:
        if (WalkerForced(m)) return;
        if (ww->motion.previousRow == 131) WalkerStand(m);
        break;
    case 64:
        if (WalkerForced(m)) return;
        if (ww->motion.previousRow == 132) WalkerStand(m);
        break;
    case 65: WalkerLaserAction(work, velocity, ww); break;
    case 67:
        if (ww->motion.requestedRow != 24 && ww->motion.requestedRow != 25) WalkerStand(m);
        break;
    default:
        break;
    }
}
