// The speed family's action requests: the context action the action button
// takes from the action-window queue, the three forced-action tables (free
// hands, holding, board) and the offers of the light dash, the target dash
// and the grab.
#include "src/figure/tavik/TavikInternal.h"

#include "src/adx/Bgm.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/Object.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"

#include <cmath>
#include <cstring>

namespace {

// TavikGrabTargetFind gives no target on this stage.
constexpr int TavikGarden = 90;

void TavikGo(TaskWork* work, CharacterWork* cw, int action, int row, std::uint16_t clear = 0,
             std::uint16_t set = 0) {
    TavikSetAction(work, action);
    TavikRow(cw, row);
    // Bits are cleared before others are set, so a bit named in both masks ends up set.
    work->flags = static_cast<std::uint16_t>((work->flags & ~clear) | set);
}

void TavikStopMoving(CharacterWork* cw, VelocityWork* velocity) {
    PlayerClearVelocity(cw, &PlayerVelocityOf(velocity)->velocity);
}

bool TavikMotionLoaded(int number) {
    // The range is tested first, so the table is not read outside its slots. A slot without a
    // motion counts as not loaded.
    return number >= 0 && number < PlayerMotionSlots && PlayerMotionTable[number].motion;
}

// Free hands pass no vibration here and holding does. The caller drops a held object before this
// starts.
void TavikCrashStart(TaskWork* work, CharacterWork* cw, std::uint16_t clear, bool vibrate) {
    TavikGo(work, cw, 16, 24, clear);
    TavikVoiceAt(work, cw->modelKind == 0 ? 0x300C : cw->modelKind == 1 ? 0x301E : 0);
    if (vibrate) VibRequest(cw->playerNumber, 0, 7, 3);
    TavikOf(cw)->dashTimer = 0;
    CrashStarCreate(cw->playerNumber);
}

void TavikStunStart(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, bool second, std::uint16_t clear) {
    TavikGo(work, cw, 38, 55, clear);
    TavikOf(cw)->actionTimer = 180;
    TavikStopMoving(cw, velocity);
    // Code 23 passes second and picks the other voice of the lead and the rival. The pink member
    // has one for both, and a 0 asks for none.
    const int voice = TavikByKind(cw, second ? 0x61D : 0x61B, second ? 0x61A : 0x618, 0xA6A, 0);
    if (voice) VoiceRequest(2, voice);
}

void TavikDeathStart(TaskWork* work, CharacterWork* cw, std::uint16_t clear) {
    TavikSetAction(work, 57);
    // Row 202 is the motion forced by code 35. A player already in it keeps it instead of being
    // restarted in row 59.
    if (cw->motion.currentRow != 202) TavikRow(cw, 59);
    work->flags &= ~clear;
    const int voice = TavikByKind(cw, 0x61F, 0x61C, 0xA6B, 0);
    if (voice) VoiceRequest(2, voice);
}

void TavikRecover(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    work->flags &= ~0x003C;
    cw->powerFlags &= ~0xC003;
    PlayerStand(work, velocity, cw);
    // These bits go last, so they end up clear whatever PlayerStand leaves in them.
    work->flags &= ~0x2500;
}

void TavikPoseStart(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    std::uint32_t row = cw->forcedActionParam;
    // Row 86 may not be loaded, in which case the pose falls back to row 0.
    if (row == 86 && !TavikMotionLoaded(86)) row = 0;
    TavikGo(work, cw, 18, static_cast<int>(row), 0x2500);
    TavikStopMoving(cw, velocity);
}

// The forced path ride of codes 31 and 32: 0 when the path gives no position.
int TavikPathRide(TaskWork* work, CharacterWork* cw, bool hang) {
    TavikWork* tw = TavikOf(cw);
    PathPosition at{};
    at.distance = cw->pathDistance;
    const auto* path = static_cast<const PathData*>(cw->carrierObject);
    // The path is checked before anything is changed, so a return of 0 leaves the player as before
    // and the caller keeps the request pending.
    if (!path || !PathCalcPosition(path, &at)) return 0;
    work->flags = static_cast<std::uint16_t>((work->flags & ~0x0500) | PlayerStatusPath);
    // TavikGrindMove counts actionTimer from here to skip the rail's bend on the first updates,
    // and chargeFrames is its off-balance count. Values left from an earlier action would upset
    // both.
    tw->actionTimer = 0;
    tw->chargeFrames = 0;
    cw->driveAccel = 0.0f;
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixXOrCurrent(at.angleX, &m);
    kwRotateMatrixYOrCurrent(-work->rotation[1], &m);
    const KwVector forward = {1.0f, 0.0f, 0.0f};
    KwVector turned{};
    kwTransformVector(&forward, &turned, &m);
    // The speed of the fall is carried into the ride by the slope along the heading. Falling at 4
    // onto a slope where turned.y is 0.5 adds 2 in the direction of travel, and a level path adds
    // nothing. It has to be read before localVelocity.y is zeroed.
    const float carried = std::fabs(cw->localVelocity.y) * std::fabs(turned.y);
    cw->localVelocity.x += cw->localVelocity.x >= 0.0f ? carried : -carried;
    if (hang) {
        work->rotation[0] = at.angleX;
        work->rotation[1] = static_cast<Angle>(std::atan2(at.direction.z, at.direction.x) * kAnglePerRadian);
        // The velocity record is not passed in, so it is reached through the player's task to keep
        // its heading equal to rotation[1].
        if (Task* self = PlayerTaskAt(cw->playerNumber); self && self->velocityWork)
            PlayerVelocityOf(self->velocityWork)->angles[1] = work->rotation[1];
        TavikGo(work, cw, 72, 200);
        cw->localVelocity.y = 0.0f;
        return 1;
    }
    TavikSetAction(work, 71);
    // One of two standing grind motions is picked at random, about half the time each.
    // TavikGrindMove changes it to the crouched row if the button is held.
    TavikRow(cw, GameRand() / 32768.0f <= 0.5f ? 108 : 104);
    const int stage = TavikStage();
    TavikVoiceAt(work, stage == 3 ? 6 : stage == 4 ? 2 : 0x1007);
    VibRequest(cw->playerNumber, 0, 15, 6);
    cw->localVelocity.y = 0.0f;
    return 1;
}

// The code of a pending request, or 0 when none is pending.
int TavikPending(const TaskWork* work, int low) {
    if (!(work->flags & PlayerStatusForced)) return 0;
    const int code = work->subMode;
    // The lower limit lets the board table ignore the codes below 9. A code outside the range
    // reads as no request, but its flag stays set.
    return code >= low && code <= 37 ? code : 0;
}

} // namespace

// A return of 1 means that the request was taken and its flag cleared. On 0 the request, if there
// is one, stays pending and the caller is free to go on with its normal action.
int TavikForcedAction(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw) {
    const int code = TavikPending(work, 1);
    if (!code) return 0;
    const int param = static_cast<int>(cw->forcedActionParam);
    switch (code) {
    case 1: TavikGo(work, cw, 2, 8, 0x0500, 0x2000); break;
    case 2:
        TavikGo(work, cw, 5, 12, 0, 0x2500);
        // The ride of action 5 starts at the beginning of the path.
        cw->pathDistance = 0.0f;
        break;
    case 3:
        // A player in modes 61 to 68 goes back to running, and one on a rail, mode 71, leaves it
        // with the jump motion. In another mode nothing changes, yet the request is still used up.
        if (work->mode >= 61 && work->mode <= 68) {
            TavikSetAction(work, 1);
            PlayerRunMotionBySpeed(work, cw);
            work->flags &= ~0x0500;
        } else if (work->mode == 71) {
            TavikGo(work, cw, 10, 15, 0x2000);
        }
        break;
    case 4: TavikGo(work, cw, 7, 13, 0x2500); break;
    case 5: TavikGo(work, cw, 10, 74, 0x2500); break;
    case 6: TavikGo(work, cw, 8, 13, 0x2500); break;
    case 7: TavikGo(work, cw, 9, 13, 0x2500); break;
    case 8: TavikGo(work, cw, 10, 23, 0x2500); break;
    case 9: TavikPoseStart(work, velocity, cw); break;
    case 10:
        TavikGo(work, cw, 18, 11, 0, 0x0500);
        work->rotation[0] = work->rotation[2] = 0;
        TavikStopMoving(cw, velocity);
        cw->motionSpeed = 5.0f;
        TavikSound(work, 0x200E);
        work->flags &= ~0x2000;
        break;
    case 15:
        // A parameter names the motion to stand in, while 0 means the ordinary stand.
        if (param) {
            TavikGo(work, cw, 0, param, 0x2500);
            cw->idleCounter = 0;
        } else {
            PlayerStand(work, velocity, cw);
            work->flags &= ~0x2500;
        }
        break;
    case 16:
        TavikGo(work, cw, 4, 12, 0, 0x0500);
        TavikSound(work, 0x200B);
        break;
    case 17:
        // This code only raises a flag, for a player who is running or faster than jogSpeed. It
        // returns 0 so that the current action carries on and the request stays for the next
        // update.
        if (work->mode == 1 || work->mode == 4 || cw->localVelocity.x > cw->physics.jogSpeed) work->flags |= 0x2000;
        return 0;
    case 20:
        TavikGo(work, cw, 51, param, 0x2500);
        TavikStopMoving(cw, velocity);
        break;
    case 22:
    case 23: TavikStunStart(work, velocity, cw, code == 23, 0x2500); break;
    case 24: TavikCrashStart(work, cw, 0x2500, false); break;
    case 25:
        TavikGo(work, cw, 53, 56, 0x2500);
        cw->breathCounter = 0;
        break;
    case 26:
        TavikGo(work, cw, 21, 35, 0x2508, PlayerStatusHolding);
        // The object moves from received to held and the first pointer is cleared, so the same
        // object cannot be taken twice. A null object is accepted and simply not marked.
        cw->heldObject = cw->receivedObject;
        cw->receivedObject = nullptr;
        if (cw->heldObject && cw->heldObject->work) cw->heldObject->work->flags |= 0x8000;
        break;
    case 27: TavikGo(work, cw, 55, 57, 0x2500); break;
    case 28:
        TavikGo(work, cw, 56, 6, 0x2500);
        TavikStopMoving(cw, velocity);
        tw->actionTimer = 0;
        break;
    case 31:
        // Without a position on the path the request stays pending instead of being cleared.
        if (!TavikPathRide(work, cw, false)) return 0;
        break;
    case 32:
        if (TavikMotionLoaded(200) && !TavikPathRide(work, cw, true)) return 0;
        break;
    case 33: TavikGo(work, cw, 53, param, 0x2500); break;
    case 34:
        TavikGo(work, cw, 79, 129, 0x2100);
        cw->driveAccel = 0.0f;
        break;
    case 35: TavikGo(work, cw, 52, 202, 0x0500, 0x2000); break;
    case 36: TavikRecover(work, velocity, cw); break;
    case 37: TavikDeathStart(work, cw, 0x2500); break;
    default: return 0;
    }
    // Handled codes meet here, so the flag is cleared in one place.
    work->flags &= ~PlayerStatusForced;
    return 1;
}

int TavikForcedActionHolding(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork* tw) {
    const int code = TavikPending(work, 1);
    if (!code) return 0;
    switch (code) {
    case 1:
        // The object is let go before the new action starts, while the player is still in the
        // holding state.
        PlayerDropHeldObject(work, cw);
        TavikGo(work, cw, 2, 8, 0, 0x2000);
        break;
    // Codes 4, 6 and 8 keep the object and use the holding actions and motions in place of those
    // for free hands.
    case 4: TavikGo(work, cw, 30, 45, 0x2000); break;
    case 6: TavikGo(work, cw, 31, 45, 0x2000); break;
    case 8: TavikGo(work, cw, 28, 47, 0x2000); break;
    // The plain stand becomes action 21 with row 35, the same pair that code 26 starts when an
    // object is received.
    case 15: TavikGo(work, cw, 21, 35, 0x2000); break;
    case 17:
        if (work->mode == 25 || cw->localVelocity.x > cw->physics.jogSpeed) work->flags |= 0x2000;
        return 0;
    case 22:
    case 23:
        PlayerDropHeldObject(work, cw);
        TavikStunStart(work, velocity, cw, code == 23, 0x2000);
        break;
    case 24:
        PlayerDropHeldObject(work, cw);
        TavikCrashStart(work, cw, 0x2000, true);
        break;
    case 27:
        PlayerDropHeldObject(work, cw);
        TavikGo(work, cw, 55, 57, 0x2000);
        break;
    case 37:
        PlayerDropHeldObject(work, cw);
        TavikDeathStart(work, cw, 0x2000);
        break;
    // These codes have no holding form: the object is dropped and the free table does the rest.
    // That table clears the flag itself, hence the direct return.
    case 2: case 9: case 10: case 16: case 20: case 28: case 33: case 35: case 36:
        PlayerDropHeldObject(work, cw);
        return TavikForcedAction(work, velocity, cw, tw);
    case 26: return TavikForcedAction(work, velocity, cw, tw);
    default: return 0;
    }
    work->flags &= ~PlayerStatusForced;
    return 1;
}

int TavikForcedActionBoard(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, TavikWork*) {
    const int code = TavikPending(work, 9);
    if (!code) return 0;
    switch (code) {
    case 9:
        TavikGo(work, cw, 18, static_cast<int>(cw->forcedActionParam), 0x2500);
        TavikStopMoving(cw, velocity);
        break;
    // There is no standing on a board, so the stand request becomes action 10 with the jump
    // motion.
    case 15: TavikGo(work, cw, 10, 15); break;
    case 17:
        if (cw->localVelocity.x > cw->physics.jogSpeed) work->flags |= 0x2000;
        return 0;
    case 33:
        PlayerDropHeldObject(work, cw);
        TavikGo(work, cw, 53, static_cast<int>(cw->forcedActionParam), 0x2500);
        break;
    case 36: TavikRecover(work, velocity, cw); break;
    case 37:
        PlayerDropHeldObject(work, cw);
        TavikDeathStart(work, cw, 0x2000);
        break;
    // A code without a case stays pending until another table can take it.
    default: return 0;
    }
    work->flags &= ~PlayerStatusForced;
    return 1;
}

void TavikStartLightDash(TaskWork* work, TavikWork* tw) {
    // The ball state is taken off and the attack bit put on, so the dash hits as an attack without
    // the ball. The family record is passed as the character record.
    TavikGo(work, tw, 59, 87, TavikBall, TavikAttack);
    tw->dashTimer = 10;
    tw->actionTimer = 0;
    tw->lightDashRings = 0;
    tw->localVelocity.x = 16.0f;
    TavikSound(work, 0x2012);
}

void TavikStartTargetDash(TaskWork* work, TavikWork* tw) {
    // Readiness is used up first, so TavikOfferTargetDash will not offer the dash again until it
    // is set anew.
    work->flags &= ~TavikLightSpinReady;
    TavikGo(work, tw, 60, 12, 0, TavikBall | TavikAttack);
    tw->localVelocity.y = 16.0f;
    TavikSound(work, 0x2012);
    TavikVoiceAt(work, TavikByKind(tw, 0x3008, 0x301A, 0x3024, 0));
    tw->chargeFrames = 0;
    // The attack bits are added to the first shape and its others are kept. A player without a
    // collision record or shapes skips this.
    if (work->collision && work->collision->shapeCount > 0) work->collision->shapes[0].attack |= 0x0F;
}

Task* TavikGrabTargetFind(CharacterWork* cw) {
    const ColliTarget* list = ColliTargetGeneral[TavikListIndex(cw)];
    // The list ends with an entry that has no work, so an empty list shows in its first entry.
    if (TavikStage() == TavikGarden || !list[0].work) return nullptr;
    const ColliTarget* best = nullptr;
    for (const ColliTarget* t = list; t->work; ++t) {
        const CollisionRecord* record = t->work->collision;
        // Distances are squared, so the limit 160000 is 400 units.
        if (t->distSq >= 160000.0f || !record || record->shapeCount == 0 || !record->shapes) continue;
        if ((record->shapes[0].flags & ColliShapeDisabled) || record->kind != 3) continue;
        if (!record->owner || !record->owner->velocityWork) continue;
        // The nearest target wins, and of two at equal distance the earlier one in the list stays.
        if (!best || t->distSq < best->distSq) best = t;
    }
    return best ? best->work->collision->owner : nullptr;
}

void TavikStartGrab(TaskWork* work, CharacterWork* cw, TavikWork* tw) {
    // The search is made again because the queue carries only the action code. A target that has
    // gone since the offer leaves the player as he was.
    Task* target = TavikGrabTargetFind(cw);
    if (!target) return;
    TavikGo(work, cw, 74, 35);
    if (target->work) target->work->flags |= 0x0004;
    // The enemy is caught by this player: its record's caught flag and catcher.
    if (EnemyWork* enemy = EnemyWorkOf(target)) {
        enemy->flags |= EW_CAUGHT;
        enemy->attackerPlayer = static_cast<std::int8_t>(cw->playerNumber);
    }
    tw->actionTimer = 0;
}

void TavikOfferLightDash(TaskWork* work, CharacterWork* cw) {
    // Either bit will do: the loaders give 0x1 to the lead and pink members and 0x10000 to the
    // rival and metal ones. Modes from 59 on are shut out, so a dash under way is not offered
    // again.
    if (!(cw->upgradeBits & 0x10001) || (work->flags & PlayerStatusHolding) || work->mode >= 59) return;
    if (TavikLightDashFind(cw, work, 32.0f)) TavikOffer(cw, 59);
}

void TavikOfferTargetDash(TaskWork* work, CharacterWork* cw, TavikWork*) {
    if (!(work->flags & TavikLightSpinReady)) return;
    // Letting go ends the readiness, but the offer below is still made on that update. This
    // matters because TavikContextAction starts the dash when the button is no longer held.
    if (!TavikActionHeld(cw)) work->flags &= ~TavikLightSpinReady;
    if (TavikTargetFind(cw, work)) TavikOffer(cw, 60);
}

int TavikContextAction(TaskWork* work, VelocityWork*, CharacterWork* cw, TavikWork* tw) {
    const int count = cw->actionQueueCount;
    if (!TavikActionPressed(cw)) {
        // The target dash goes off on release, not on a press, and only when it is first in the
        // queue. Pressing the button with code 60 chosen falls to the default case and does
        // nothing.
        if (!(TavikPadHeld(cw) & 0x0402) && count > 0 && cw->actionQueue[0] == 60) {
            TavikStartTargetDash(work, tw);
            return 1;
        }
        return 0;
    }
    if (count <= 0) return 0;
    // The count may be larger than the 8 entries read here.
    const int queued = count < 8 ? count : 8;
    int code = cw->actionQueue[0];
    for (int i = 0; i < queued; ++i) {
        // The icon on show wins if it is still queued, so the player gets the action he saw. With
        // 10 and 59 queued, icon 59 takes 59, while icon 22 is not there and the first entry, 10,
        // is taken.
        if (cw->actionQueue[i] == cw->actionIcon) {
            code = cw->actionIcon;
            break;
        }
    }
    // The choice is recorded before the switch, also for a code that is then refused.
    cw->takenIcon = static_cast<std::int8_t>(code);
    // The result is 1 for an ordinary action and 2 for the three two-player ones, 84 to 86, so the
    // caller can tell them apart.
    int report = 1;
    switch (code) {
    case 10: TavikGo(work, cw, 10, 15); break;
    case 19: PlayerEnterAction19(work, cw); break;
    case 20: PlayerEnterAction20(work, cw); break;
    case 22: PlayerPickUp(work, cw); break;
    case 24: PlayerPushPullStart(cw, work); break;
    case 26: PlayerEnterAction26(work, cw); break;
    case 33: PlayerEnterAction33(work, cw); break;
    case 41: PlayerEnterAction41(work, cw); break;
    case 42: PlayerEnterAction42(work, cw); break;
    case 43: PlayerEnterAction43(work, cw); break;
    case 45: PlayerEnterAction45(work, cw); break;
    case 46: PlayerEnterAction46(work, cw); break;
    case 48: PlayerEnterAction48(work, cw); break;
    case 49: PlayerEnterAction49(work, cw); break;
    case 23: TavikGo(work, cw, 23, 43, 0x2500); break;
    case 44: TavikGo(work, cw, 44, 73, 0x2500); break;
    case 50: TavikGo(work, cw, 50, 0, 0x2500); break;
    case 59: TavikStartLightDash(work, tw); break;
    case 74: TavikStartGrab(work, cw, tw); break;
    case 83:
        TavikGo(work, cw, 83, 201);
        tw->actionTimer = 0;
        break;
    case 84:
        Tavik2PSpeedUpStart(cw, work);
        report = 2;
        break;
    case 85:
        Tavik2PWindCutterStart(cw, work);
        report = 2;
        break;
    case 86:
        if (cw->modelKind == TavikKindPink) Ysa2PFlashStart(cw, work);
        else Tavik2PTimeStopStart(cw, work);
        report = 2;
        break;
    default: return 0;
    }
    // The hold count starts again from 0 after a taken action, except for codes 10, 33 and 59,
    // which leave it running.
    if (code != 10 && code != 33 && code != 59) tw->actionHoldFrames = 0;
    return report;
}
