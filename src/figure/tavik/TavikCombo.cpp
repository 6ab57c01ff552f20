// The speed family's action button on the ground: how long it is held decides
// between the three-step ground combo (a short press), the spin charge (a hold
// of 25 updates, lead and rival only) and, with the right upgrade, the
// light-spin charge that later unleashes the target dash. The metal double
// starts its charge attack instead.
#include "src/figure/tavik/TavikInternal.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/task/Task.h"

#include <algorithm>

namespace {

constexpr int TavikChargeSe = 0x200E;
constexpr int TavikChargeSeLit = 0x2011;
// Each upgrade mask joins two bits, and the tests ask for a nonzero result, so either bit is
// enough.
constexpr std::uint32_t TavikLightSpinUpgrade = 0x20002;
constexpr std::uint32_t TavikLightDashUpgrade = 0x10001;
constexpr float TavikComboSpeed = 1.875f;

// Returns a reference, so the combo code both reads and assigns the forward speed through it.
float& TavikForward(CharacterWork* cw) { return cw->localVelocity.x; }

// A combo step may go on while the player is not standing in shallow water.
bool TavikComboMayGoOn(const TaskWork* work, const CharacterWork* cw) {
    return cw->waterSurfaceHeight - work->position.y > 5.0f || (cw->waterFlags & 0x2002);
}

// A light-dash stopper touched this update stops the step's forward motion.
void TavikComboStopper(TaskWork* work, CharacterWork* cw) {
    // An update without contact gives class -1, which never matches 21.
    if (TavikTouchedClass(work) == 21) TavikForward(cw) = 0.0f;
}

void TavikComboFeedback(TaskWork* work, CharacterWork* cw) {
    TavikSound(work, 0x2008);
    VibRequest(cw->playerNumber, 0, 20, 4);
}

void TavikComboFeedbackStrong(TaskWork* work, CharacterWork* cw) {
    TavikSound(work, 0x2009);
    TavikVoiceAt(work, TavikByKind(cw, 0x300A, 0x301C, 0, 0));
    VibRequest(cw->playerNumber, 0, 15, 6);
}

// Both sounds are stopped because the start of a charge requests the plain one, while its later
// updates may request the other.
void TavikStopChargeSounds() {
    SeStopById(TavikChargeSe);
    SeStopById(TavikChargeSeLit);
}

void TavikStartComboDash(TaskWork* work, CharacterWork* cw, TavikWork* tw) {
    TavikSetAction(work, 66);
    TavikRow(cw, 96);
    work->flags |= TavikAttack;
    tw->actionTimer = 0;
    // The value 3 is the spin charge action. It stays in place while the button is held without a
    // break, so a held button turns the end of the first step into a charge.
    tw->comboNext = 3;
    TavikForward(cw) = TavikComboSpeed;
    TavikComboFeedback(work, cw);
}

void TavikComboFinishCommon(TaskWork* work, CharacterWork* cw, TavikWork* tw, bool setRows) {
    // This only lowers the speed: a step at 2.5 with a jog speed of 2.0 leaves at 2.0, while a
    // stopped player stays stopped.
    TavikForward(cw) = std::min(TavikForward(cw), cw->physics.jogSpeed);
    if (PlayerStickVsHeading(work, cw) < 3) {
        TavikSetAction(work, 64);
        // The last step passes false, so the motion already playing is left to run on.
        if (setRows) {
            TavikRow(cw, 94);
            cw->motion.nextRow = 0;
        }
    } else {
        TavikSetAction(work, 1);
        PlayerRunMotionBySpeed(work, cw);
    }
    work->flags &= ~TavikAttack;
    tw->actionTimer = 0;
}

void TavikComboJump(TaskWork* work, CharacterWork* cw, TavikWork* tw) {
    float magnitude = 0.0f;
    PlayerGetStickInput(work, cw, nullptr, &magnitude);
    const bool free = (work->flags & PlayerStatusPath) || cw->controlLockTimer == 0;
    // The jump check comes last in the condition and is therefore called only when the stick is
    // pushed and steering is allowed. On success row 103 is set after it, so that this row is the
    // one that plays.
    if (!(work->flags & PlayerStatusNoControl) && magnitude != 0.0f && free && TavikJumpCheck(work, cw)) {
        TavikRow(cw, 103);
        return;
    }
    // Without a steered jump the player hops backward: local x is forward, so -4.0 moves against
    // the heading.
    cw->localVelocity = {-4.0f, 0.0f, 0.0f};
    TavikSetAction(work, 65);
    TavikRow(cw, 95);
    cw->motion.nextRow = 0;
    work->flags &= ~TavikAttack;
    tw->actionTimer = 0;
}

// Back to the combo's first motion when the water stops a step.
int TavikComboRepeat(TaskWork* work, CharacterWork* cw, TavikWork* tw, int row, int timer) {
    // Only the row changes, not the action. Called from mode 62 or 67, row 91 therefore plays
    // while the second step's code keeps running. Setting comboNext to 64 also discards a press
    // queued before the repeat.
    TavikRow(cw, row);
    tw->actionTimer = static_cast<std::int16_t>(timer);
    tw->comboNext = 64;
    TavikForward(cw) = TavikComboSpeed;
    TavikComboFeedback(work, cw);
    return 0;
}

// The start branch: the count of a press on the ground.
int TavikComboStart(TaskWork* work, CharacterWork* cw, TavikWork* tw) {
    // The press itself counts as update 1, and nothing starts yet because its length is still
    // unknown.
    if (TavikActionPressed(cw)) {
        tw->actionHoldFrames = 1;
        return 0;
    }
    const bool held = TavikActionHeld(cw);
    if (held && tw->actionHoldFrames >= 1) {
        ++tw->actionHoldFrames;
        // Counts up to 24 only mark the player as attacking. The press plus 24 held updates gives
        // 25, and the charge branch below is taken.
        if (tw->actionHoldFrames <= 24) {
            work->flags |= TavikAttack;
            return 0;
        }
        if (cw->modelKind == TavikKindLead || cw->modelKind == TavikKindRival) TavikStartSpinCharge(work, cw, tw);
        // With the count at zero, a button that stays down cannot start again; the branch below
        // returns 0 until a new press sets the count to 1.
        tw->actionHoldFrames = 0;
        return 1;
    }
    // A release after 3 to 24 counted updates skips this block and starts the combo in any depth
    // of water. The block handles a release at 2 or less and a held button that has no count.
    if (held || tw->actionHoldFrames <= 2) {
        // A tap starts the combo only in shallow water on level ground; no
        // counted press at all never starts it (standing in shallow water
        // would otherwise swing the combo every update).
        const bool shallow = cw->waterSurfaceHeight - work->position.y <= 5.0f &&
                             cw->waterSurfaceHeight - cw->groundHeight <= 5.0f && cw->sphereQuery &&
                             cw->sphereQuery->normal.y > 0.99f && !(cw->waterFlags & 0x2002);
        if (held || tw->actionHoldFrames < 1 || !shallow) {
            tw->actionHoldFrames = 0;
            // Mode 64 is the end of a combo, so an attack flag left by a short press is taken off
            // here.
            if (work->mode == 64) work->flags &= ~TavikAttack;
            return 0;
        }
    }
    // Above jog speed the fast chain of actions 66 to 68 is used, otherwise 61 to 63.
    if (TavikForward(cw) > cw->physics.jogSpeed) {
        TavikStartComboDash(work, cw, tw);
    } else {
        TavikSetAction(work, 61);
        TavikRow(cw, 91);
        work->flags |= TavikAttack;
        tw->actionTimer = 0;
        tw->comboNext = 3;
        TavikForward(cw) = TavikComboSpeed;
    }
    TavikVoiceAt(work, TavikByKind(cw, 0x3000, 0x3012, 0x3021, 0));
    VibRequest(cw->playerNumber, 0, 15, 6);
    tw->actionHoldFrames = 0;
    return 1;
}

// Steps 61 and 66.
int TavikComboFirst(TaskWork* work, CharacterWork* cw, TavikWork* tw, bool fast) {
    ++tw->actionTimer;
    TavikComboStopper(work, cw);
    if (TavikJumpPressed(cw)) {
        TavikComboJump(work, cw, tw);
        return 1;
    }
    const int second = fast ? 67 : 62;
    // A press queues the second step, and releasing the button later does not undo it. A release
    // with nothing queued selects 64, the end of the combo. A button held since the start leaves
    // the 3 set at the beginning.
    if (TavikActionPressed(cw)) tw->comboNext = static_cast<std::uint8_t>(second);
    else if (!TavikActionHeld(cw) && tw->comboNext != second) tw->comboNext = 64;
    if (!(cw->motion.motionFlags & PlayerMotionEnded)) return 0;
    // The fast step must also last more than 41 updates. A repeat restarts its timer at 40, so the
    // count allows the change two updates later, at 42, once the motion has ended.
    if (!TavikComboMayGoOn(work, cw) || (fast && tw->actionTimer <= 41))
        return fast ? TavikComboRepeat(work, cw, tw, 96, 40) : TavikComboRepeat(work, cw, tw, 91, 0);
    const int next = tw->comboNext;
    // The action is set first because the branches may replace it: the common finish picks action
    // 1 instead of 64 when the stick points far enough from the heading.
    TavikSetAction(work, next);
    if (next == 3) {
        TavikStartSpinCharge(work, cw, tw);
    } else if (next == second) {
        TavikForward(cw) = fast ? 3.125f : 2.5f;
        tw->comboNext = 64;
        tw->actionTimer = 0;
        TavikComboFeedback(work, cw);
    } else {
        TavikComboFinishCommon(work, cw, tw, true);
    }
    return 1;
}

// Steps 62 and 67.
int TavikComboSecond(TaskWork* work, CharacterWork* cw, TavikWork* tw, bool fast) {
    ++tw->actionTimer;
    TavikComboStopper(work, cw);
    if (TavikJumpPressed(cw)) {
        TavikComboJump(work, cw, tw);
        return 1;
    }
    // comboNext enters this step as 64, not 3, so holding the button here never leads to a spin
    // charge.
    const int third = fast ? 68 : 63;
    if (TavikActionPressed(cw)) tw->comboNext = static_cast<std::uint8_t>(third);
    else if (!TavikActionHeld(cw) && tw->comboNext != third) tw->comboNext = 64;
    if (!(cw->motion.motionFlags & PlayerMotionEndsNext)) return 0;
    if (!TavikComboMayGoOn(work, cw)) return TavikComboRepeat(work, cw, tw, 91, 0);
    const int next = tw->comboNext;
    TavikSetAction(work, next);
    if (next == third) {
        TavikForward(cw) = fast ? 3.0f : 2.5f;
        tw->comboNext = 64;
        tw->actionTimer = 0;
        TavikComboFeedbackStrong(work, cw);
    } else {
        TavikComboFinishCommon(work, cw, tw, true);
    }
    return 1;
}

// Steps 63 and 68.
int TavikComboLast(TaskWork* work, CharacterWork* cw, TavikWork* tw, bool fast) {
    ++tw->actionTimer;
    if (fast) TavikComboStopper(work, cw);
    if (TavikJumpPressed(cw)) {
        TavikComboJump(work, cw, tw);
        return 1;
    }
    if (!(cw->motion.motionFlags & PlayerMotionEndsNext)) return 0;
    // The fast last step plays more than one row, and the end of an earlier row must not finish
    // it; only row 99 does.
    if (fast && cw->motion.requestedRow != 99) return 0;
    if (!TavikComboMayGoOn(work, cw)) return TavikComboRepeat(work, cw, tw, 91, 0);
    TavikComboFinishCommon(work, cw, tw, false);
    return 1;
}

// ---- The light-spin charge -----------------------------------------------------------------

// The charge task's work: the player and how to undo its own change of the
// top speed. The change is kept as a factor, not as the old value: a speed-up
// item that starts or ends while the charge lasts scales the top speed too,
// and writing an old value back would wipe out (or keep for good) the item's
// doubling. Undoing by the factor leaves every other boost's change in place.
struct TavikLightSpinWork {
    // Both pointers are borrowed from the player; the charge task owns only this block, which its
    // destructor frees.
    TaskWork* player;
    CharacterWork* cw;
    float undoScale;
};

constexpr float TavikLightSpinCreep = 0.5f;

// Compares the address with the live player tasks and never reads through it, so it also works for
// a player that has already gone.
bool TavikStillPlays(const TaskWork* work) {
    for (int p = 0; p < PlayerArraySize; ++p)
        if (PlayerTasks[p] && PlayerTasks[p]->work == work) return true;
    return false;
}

void ManageTavikLightSpinCharge(Task* task) {
    auto* w = static_cast<TavikLightSpinWork*>(task->userData.pointer);
    // This test must come before anything is read through the player pointers.
    if (!w || !TavikStillPlays(w->player)) {
        TaskMarkFree(task);
        return;
    }
    const bool released = (w->cw->playerNumber == 0 || w->cw->playerNumber == 1) && ActionReleased[w->cw->playerNumber];
    // Death, a cleared ready flag or a button release ends the task. The top speed is not restored
    // here but in the destructor.
    if ((w->cw->powerFlags & PlayerPowerDead) || !(w->player->flags & TavikLightSpinReady) || released) {
        TaskMarkFree(task);
        return;
    }
    if ((GameFrameCount & 3) == 0) LightChargeSwirlCreate(w->cw->playerNumber);
}

void TavikLightSpinChargeEnd(Task* task) {
    auto* w = static_cast<TavikLightSpinWork*>(task->userData.pointer);
    if (!w) return;
    // A player that is gone has no top speed to restore, so the block is freed without touching
    // it.
    if (TavikStillPlays(w->player)) w->cw->physics.topSpeed *= w->undoScale;
    MemFree(w, TavikSourceFile, 2150);
    // Clearing the pointer makes a second call return at the null test instead of freeing twice.
    task->userData.pointer = nullptr;
}

} // namespace

Task* TavikTouchedTask(const TaskWork* work) {
    const CollisionRecord* record = work->collision;
    return record && record->lastOther ? record->lastOther->owner : nullptr;
}

int TavikTouchedClass(const TaskWork* work) {
    const Task* touched = TavikTouchedTask(work);
    // Returns -1 if nothing was touched or the touched task has no work.
    return touched && touched->work ? touched->work->objectClass : -1;
}

void TavikStartSpinCharge(TaskWork* work, CharacterWork* cw, TavikWork* tw) {
    TavikSetAction(work, 3);
    TavikRow(cw, 11);
    work->flags |= TavikBall | TavikAttack;
    tw->chargeFrames = 0;
    // motionSpeed stores the launch speed while the player charges. It starts at the current speed
    // but never below walking speed.
    cw->motionSpeed = std::max(TavikForward(cw), cw->physics.walkSpeed);
    SeRequestTimed(TavikChargeSe, work, 1, 0, 2);
    tw->actionTimer = 0;
}

int TavikComboCheck(TaskWork* work, VelocityWork*, CharacterWork* cw, TavikWork* tw) {
    // Holding an object, leaving the ground or stage 90 drops the count, so a press begun before
    // cannot complete afterwards.
    if ((work->flags & PlayerStatusHolding) || !TavikGrounded(work) || TavikStage() == 90) {
        tw->actionHoldFrames = 0;
        return 0;
    }
    switch (work->mode) {
    case 61: return TavikComboFirst(work, cw, tw, false);
    case 66: return TavikComboFirst(work, cw, tw, true);
    case 62: return TavikComboSecond(work, cw, tw, false);
    case 67: return TavikComboSecond(work, cw, tw, true);
    case 63: return TavikComboLast(work, cw, tw, false);
    case 68: return TavikComboLast(work, cw, tw, true);
    // Any other mode goes to the start branch, including 64, so a new combo can follow the end of
    // the last one.
    default: return TavikComboStart(work, cw, tw);
    }
}

int TavikSpinChargeStep(TavikWork* tw, CharacterWork* cw, TaskWork* work) {
    const bool lit = (cw->upgradeBits & TavikLightSpinUpgrade) != 0;
    const auto standOrRun = [&] {
        tw->chargeFrames = 0;
        PlayerUnroll(work, cw);
        TavikStopChargeSounds();
    };
    // With the upgrade this branch is met at 120, so the timeout at 300 below applies to players
    // without it.
    if (tw->chargeFrames >= 120 && lit) {
        // The flag must be set before the task runs, because the task ends itself when it finds
        // the flag missing.
        work->flags |= TavikLightSpinReady;
        TavikLightSpinChargeStart(work, cw);
        standOrRun();
        TavikVoiceAt(work, TavikByKind(cw, 0x3007, 0x3019, 0x3023, 0));
        return 1;
    }
    if (tw->chargeFrames >= 300) {
        standOrRun();
        return 1;
    }
    if (!TavikActionHeld(cw)) {
        TavikSetAction(work, 4);
        // The stored speed becomes the forward speed here and must be read before it is cleared
        // below.
        TavikForward(cw) = cw->motionSpeed;
        TavikRow(cw, 12);
        TavikSound(work, 0x200B);
        TavikStopChargeSounds();
        tw->chargeFrames = 0;
        cw->motionSpeed = 0.0f;
        return 1;
    }
    // The test comes before the addition, so the speed can end slightly above 10: from 1.0 it
    // takes 23 updates and stops at 10.2. A charge begun faster than 10 keeps its speed.
    if (cw->motionSpeed < 10.0f) cw->motionSpeed += 0.4f;
    SeRequestTimed((cw->upgradeBits & TavikLightDashUpgrade) ? TavikChargeSeLit : TavikChargeSe, work, 1, 0, 2);
    if (lit && (GameFrameCount & 1)) LightChargeSpinCreate(cw->playerNumber);
    return 0;
}

void TavikLightSpinChargeStart(TaskWork* work, CharacterWork* cw) {
    Task* task = TaskCreate(0, ManageTavikLightSpinCharge, "ManageTavikLightSpinCharge");
    // If the task or its block cannot be created, the function returns before the top speed is
    // changed, so nothing has to be undone.
    if (!task) return;
    auto* w = static_cast<TavikLightSpinWork*>(MemCalloc(1, sizeof(TavikLightSpinWork), TavikSourceFile, 2140));
    if (!w) {
        TaskMarkFree(task);
        return;
    }
    w->player = work;
    w->cw = cw;
    // The factor must be taken before the top speed is overwritten. A top speed of 16 gives 32,
    // and 0.5 * 32 restores 16. If an item doubles the speed to 1.0 meanwhile, the result is 32,
    // still doubled.
    w->undoScale = cw->physics.topSpeed / TavikLightSpinCreep;
    task->userData.pointer = w;
    task->destructor = TavikLightSpinChargeEnd;
    cw->physics.topSpeed = TavikLightSpinCreep;
}

void TavikStartCharge87(TaskWork* work, CharacterWork* cw, TavikWork* tw) {
    TavikSetAction(work, 87);
    TavikRow(cw, 243);
    work->flags |= TavikAttack;
    tw->actionTimer = 0;
    CreateLoopSe(0x201B, cw->playerNumber, 87);
    if (TavikForward(cw) >= cw->physics.topSpeed) TavikForward(cw) = cw->physics.topSpeed;
}

int TavikCharge87Check(TaskWork* work, VelocityWork*, CharacterWork* cw, TavikWork* tw) {
    if (work->flags & PlayerStatusHolding) {
        tw->actionHoldFrames = 0;
        return 0;
    }
    switch (work->mode) {
    case 0:
    case 1:
        // The count comes from TavikComboStart, which resets it on reaching 25, so 24 is the
        // highest value it leaves to be seen here.
        if (TavikActionHeld(cw) && tw->actionHoldFrames >= 24) {
            TavikStartCharge87(work, cw, tw);
            tw->airPressFrames = 0;
            return 1;
        }
        return 0;
    case 6: case 7: case 9: case 10: case 17:
        if (TavikActionPressed(cw)) {
            tw->airPressFrames = 1;
            return 0;
        }
        // The press sets 1 and the next held update makes 2, which is not enough; the one after
        // makes 3 and starts the charge.
        if (TavikActionHeld(cw) && tw->airPressFrames >= 1 && ++tw->airPressFrames > 2) {
            TavikStartCharge87(work, cw, tw);
            tw->airPressFrames = 0;
            return 1;
        }
        return 0;
    default:
        tw->airPressFrames = 0;
        return 0;
    }
}
