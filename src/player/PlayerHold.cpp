// Carrying, pushing and pulling objects, bars and levers, and the context
// actions the place offers: the icons the families push into the action-icon
// queue and the entry operations that start each action.
#include "src/player/PlayerCommonInternal.h"

#include "src/c_colli/Collision.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint16_t HoldClearMask = 0xDAFF;  // clears 0x2000, 0x0400 and 0x0100

// Shared start of the entry functions below. It leaves nextRow as it was, so an action that chains
// motions has to set nextRow itself after this call.
void HoldEnter(TaskWork* work, CharacterWork* cw, int action, int row) {
    work->flags &= HoldClearMask;
    work->mode = static_cast<std::uint8_t>(action);
    cw->motion.requestedRow = static_cast<std::uint16_t>(row);
}

// Only forward speed above walkSpeed is cut; backward speed and the y and z parts pass unchanged.
void HoldLimitToWalk(CharacterWork* cw) {
    if (cw->localVelocity.x > cw->physics.walkSpeed) cw->localVelocity.x = cw->physics.walkSpeed;
}

// A character without a bit here gets 0, which PlayerOfferFluteIcon treats the same as an upgrade
// not yet owned.
std::uint32_t HoldFluteBit(int character) {
    switch (character) {
    case 0: return 0x20;
    case 1: return 0x80000;
    case 4: return 0x4000;
    case 5: return 0x10000000;
    case 6: return 0x200;
    case 7: return 0x1000000;
    default: return 0;
    }
}

// A player number outside the array gives null instead of reading past the end, so callers must
// test the result.
Task* HoldTask(const CharacterWork* cw) {
    return cw->playerNumber >= 0 && cw->playerNumber < PlayerArraySize ? PlayerTasks[cw->playerNumber] : nullptr;
}

// The & 1 keeps the pad index at 0 or 1 whatever the player number, so player 2 reads pad 0. Any
// one of the masked buttons is enough.
bool HoldActionButtonHeld(const CharacterWork* cw) {
    return (PadStates[cw->playerNumber & 1].held & 0x0602u) != 0;
}

// The lock timer blocks the stick except on a path: with PlayerStatusPath up, a timer still
// running is ignored. PlayerStatusNoControl blocks it in both cases.
bool HoldUsableStick(const TaskWork* work, const CharacterWork* cw) {
    return !(work->flags & PlayerStatusNoControl) && StickStrength[cw->playerNumber & 1] != 0.0f &&
           ((work->flags & PlayerStatusPath) || cw->controlLockTimer == 0);
}

// The bar (shape code 146) within 45 degrees of the heading, if any.
Task* HoldBarAhead(const CharacterWork* cw, const TaskWork* work) {
    Task* self = HoldTask(cw);
    return self ? ColliFindNearestCodeAhead(self, work->rotation[1]) : nullptr;
}

// Accepts a null object or one without work and answers false, so callers need no test of their
// own. The limit holds both above and below the player.
bool HoldAtPlayerHeight(const Task* object, const TaskWork* work) {
    return object && object->work && std::fabs(object->work->position.y - work->position.y) <= 1.499f;
}

// Rows 49 and 51 when targets are in reach (not in the garden), else 50 and 52.
int HoldRowByTargets(const CharacterWork* cw, int withTargets) {
    // Player 0 has target list 0 and all others share list 1. A first entry without work means the
    // list is empty.
    const bool targets = ColliTargetGeneral[cw->playerNumber == 0 ? 0 : 1][0].work != nullptr;
    // The && binds before the ?:, so stage 90 gives the second row even with targets: 49 becomes
    // 50.
    return static_cast<std::int16_t>(StageNumber) != 90 && targets ? withTargets : withTargets + 1;
}

} // namespace

void PlayerPushIcon(CharacterWork* cw, int icon) {
    // The queue is a ring of eight. The count is not reduced here, so a ninth icon, pushed at
    // count 8, lands in slot 0 over the first.
    cw->actionQueue[static_cast<std::uint8_t>(cw->actionQueueCount) % 8] = static_cast<std::int8_t>(icon);
    ++cw->actionQueueCount;
}

// Nothing is offered unless actionIcon already holds one of the flute icons. With the upgrade 45
// and 46 go through as they are; the result tells whether an icon was pushed.
int PlayerOfferFluteIcon(CharacterWork* cw) {
    const std::uint32_t bit = HoldFluteBit(cw->characterId);
    const bool upgraded = bit && (cw->upgradeBits & bit);
    const int preferred = cw->actionIcon;
    if (upgraded && (preferred == 45 || preferred == 46)) {
        PlayerPushIcon(cw, preferred);
        return 1;
    }
    // Without the upgrade a 45 is replaced by 48, while a 46 offers nothing.
    if (!upgraded && (preferred == 45 || preferred == 48)) {
        PlayerPushIcon(cw, 48);
        return 1;
    }
    return 0;
}

// Runs through the reasons to offer nothing first, then picks the icon by the kind of object.
// Returns 1 when at least one icon went into the queue.
int PlayerOfferHoldIcons(TaskWork* work, CharacterWork* cw) {
    if (!(work->flags & (PlayerStatusGround | PlayerStatusGroundFollow)) || (work->flags & PlayerStatusHolding)) return 0;
    // The range takes in the hold actions entered below, 19 to 49. The push, mode 14, lies outside
    // it, so icons can still be offered during a push.
    if (work->mode >= 18 && work->mode <= 58) return 0;
    if ((cw->characterId == 4 || cw->characterId == 5) && work->mode >= 61 && work->mode <= 76) return 0;
    // Shallow water (its surface within 7 of the ground) still lets the player pick things up.
    const GroundProbe& ground = PlayerGround(cw);
    const bool water = (ground.flagsAbove & 0x0002u) != 0;
    const bool shallow = ground.heightAbove - ground.heightBelow <= 7.0f;
    // Deep water stops the offer except on stage 90.
    if (water && !shallow && static_cast<std::int16_t>(StageNumber) != 90) return 0;
    const int kind = PlayerCheckHoldable(work, cw);
    const int direction = PlayerHoldableDirection(work, cw);
    if (direction < 1 || direction > 4) return 0;
    switch (kind) {
    case 0x0400: PlayerPushIcon(cw, 22); return 1;
    case 0x0800: PlayerPushIcon(cw, 23); return 1;
    case 0x1000: PlayerPushIcon(cw, 49); return 1;
    case 0x0200: {
        // A bar is looked for before a lever. At the player's height it queues two icons, 43 and
        // then 19; at another height only 19.
        if (Task* bar = HoldBarAhead(cw, work)) {
            if (HoldAtPlayerHeight(bar, work)) PlayerPushIcon(cw, 43);
            PlayerPushIcon(cw, 19);
            return 1;
        }
        Task* self = HoldTask(cw);
        // Either test is enough for icon 19: a kind 9 collider ahead, or PlayerHoldClass10
        // accepting the object. Otherwise the object gets 41.
        const bool lever = (self && ColliFindNearestKind9Ahead(self, work->rotation[1])) || PlayerHoldClass10(work, cw);
        PlayerPushIcon(cw, lever ? 19 : 41);
        return 1;
    }
    default: return 0;
    }
}

// Offers an icon only while an object of kind 0x0200 is in hand; other kinds return 0 and leave
// the queue alone.
int PlayerOfferHeldIcons(TaskWork* work, CharacterWork* cw) {
    if (!(work->flags & PlayerStatusHolding) || !cw->heldObject || !cw->heldObject->work) return 0;
    if (PlayerHoldKind(cw->heldObject->work, cw, work) != 0x0200) return 0;
    const CollisionRecord* rec = cw->heldObject->work->collision;
    // The order decides: in the air it is 33 whatever the shape or speed, then shape code 6 gives
    // 26 even at a standstill. Otherwise speed chooses: with walkSpeed 1, a speed of 0.9 gives 20
    // and 1.0 gives 26.
    if (!(work->flags & (PlayerStatusGround | PlayerStatusGroundFollow))) PlayerPushIcon(cw, 33);
    else if (rec && rec->shapes && rec->shapeCount && rec->shapes[0].code == 6) PlayerPushIcon(cw, 26);
    else if (cw->localVelocity.x < cw->physics.walkSpeed) PlayerPushIcon(cw, 20);
    else PlayerPushIcon(cw, 26);
    return 1;
}

void PlayerEnterPush(TaskWork* work, CharacterWork* cw) {
    HoldEnter(work, cw, 14, 19);
    KwVector d;
    Task* self = HoldTask(cw);
    // Without a direction to the target the heading stays as it was.
    if (self && PlayerHoldTargetDir(cw, work, &d))
        PlayerVelocityOf(self->velocityWork)->angles[1] = PlayerGravityPlaneAngle(d);  // toward the target
}

void PlayerEnterAction19(TaskWork* work, CharacterWork* cw) {
    HoldEnter(work, cw, 19, 31);
    cw->motion.nextRow = 35;
    cw->idleCounter = 60;
    HoldLimitToWalk(cw);
}

void PlayerEnterAction20(TaskWork* work, CharacterWork* cw) {
    HoldEnter(work, cw, 20, 53);
    // Speed is kept twice, in the player's own frame and in the velocity work. Both are cleared so
    // that neither brings the old speed back.
    cw->localVelocity = {0.0f, 0.0f, 0.0f};
    if (Task* self = HoldTask(cw)) PlayerVelocityOf(self->velocityWork)->velocity = {0.0f, 0.0f, 0.0f};
}

void PlayerPickUp(TaskWork* work, CharacterWork* cw) {
    HoldEnter(work, cw, 22, 43);
    Task* object = cw->holdTarget;
    // The last thing touched stands in when no holdTarget is set. heldObject can still end up
    // null, which is why the functions that read it test it first.
    if (!object && work->collision && work->collision->lastOther) object = work->collision->lastOther->owner;
    cw->heldObject = object;
    work->flags |= PlayerStatusHolding;
}

void PlayerEnterAction26(TaskWork* work, CharacterWork* cw) { HoldEnter(work, cw, 26, HoldRowByTargets(cw, 49)); }
void PlayerEnterAction33(TaskWork* work, CharacterWork* cw) { HoldEnter(work, cw, 33, HoldRowByTargets(cw, 51)); }

void PlayerEnterAction41(TaskWork* work, CharacterWork* cw) {
    // Same row, counter and speed limit as action 49; only the mode differs.
    HoldEnter(work, cw, 41, 69);
    cw->idleCounter = 0;
    HoldLimitToWalk(cw);
}

// The tune's first note: characters 0, 2, 4 and 6 sound 0x2005, the others
// 0x2006; character 3 waits longer.
void PlayerEnterAction42(TaskWork* work, CharacterWork* cw) {
    HoldEnter(work, cw, 42, 72);
    const int c = cw->characterId;
    CreateDelayedSe(c == 0 || c == 2 || c == 4 || c == 6 ? 0x2005 : 0x2006, c == 3 ? 42 : 20);
}

void PlayerEnterAction43(TaskWork* work, CharacterWork* cw) {
    HoldEnter(work, cw, 43, 78);
    cw->idleCounter = 0;
    CreateLumonade(cw->playerNumber);
}

void PlayerEnterAction45(TaskWork* work, CharacterWork* cw) {
    HoldEnter(work, cw, 45, 82);
    cw->motion.nextRow = 0;
    CreateFluteEffect(cw->playerNumber);
}

void PlayerEnterAction46(TaskWork* work, CharacterWork* cw) {
    HoldEnter(work, cw, 46, 82);
    // Shares row 82 with action 45, but goes on to row 83 where 45 queues row 0.
    cw->motion.nextRow = 83;
    CreateFluteEffect(cw->playerNumber);
}

// Unlike 45 and 46 this creates no flute effect. Icon 48 is the one PlayerOfferFluteIcon gives
// without the upgrade.
void PlayerEnterAction48(TaskWork* work, CharacterWork* cw) {
    HoldEnter(work, cw, 48, 84);
    cw->motion.nextRow = 0;
}

void PlayerEnterAction49(TaskWork* work, CharacterWork* cw) {
    HoldEnter(work, cw, 49, 69);
    cw->idleCounter = 0;
    HoldLimitToWalk(cw);
}

// Returns 0 and changes nothing when the stick result is 0. It sets mode and row directly instead
// of through HoldEnter, so the HoldClearMask bits stay as they are.
int PlayerPushPullStart(CharacterWork* cw, TaskWork* work) {
    const int s = PlayerStickTowardObject(work, cw);
    if (s == 0) return 0;
    // With no usable target the kind is 0, and the stick result alone chooses between modes 14 and
    // 32.
    const int kind = cw->holdTarget && cw->holdTarget->work ? PlayerHoldKind(cw->holdTarget->work, cw, work) : 0;
    if (kind == 0x0800) {
        work->mode = 34;
        cw->motion.requestedRow = 41;
        if (cw->modelKind == 2) PlayerVoice(2, 1731);
        else if (cw->modelKind == 3) PlayerVoice(2, 1728);
    } else if (s == 4) {
        work->mode = 14;
        cw->motion.requestedRow = 19;
    } else {
        work->mode = 32;
        cw->motion.requestedRow = 40;
    }
    return 1;
}

// Full release: the status goes down first, then the object is freed according to its kind. Kinds
// other than 0x0200 and 0x0400 are let go where they are.
void PlayerDropHeldObject(TaskWork* work, CharacterWork* cw) {
    if (!work || !cw || !(work->flags & PlayerStatusHolding)) return;
    Task* held = cw->heldObject;
    work->flags &= static_cast<std::uint16_t>(~PlayerStatusHolding);
    // The object may have lost its work while held; then only the pointer is left to clear.
    if (!held || !held->work) {
        cw->heldObject = nullptr;
        return;
    }
    const int kind = PlayerHoldKind(held->work, cw, work);
    // Takes bit 0x8000 off the object, as the other ways of letting go do.
    held->work->flags &= 0x7FFF;
    if (kind == 0x0200 && held->velocityWork) {
        // A small toss forward and up, in the player's frame.
        KwVector toss = {1.0f, 1.0f, 0.0f};
        CalcVectorLocalToWorld(work, &toss);
        auto* v = reinterpret_cast<float*>(held->velocityWork->storage);
        // The toss replaces the first three floats instead of adding to them, so earlier motion of
        // the object does not count.
        v[0] = toss.x;
        v[1] = toss.y;
        v[2] = toss.z;
    } else if (kind == 0x0400) {
        // This kind gets no toss; it is moved clear of the player instead.
        PushObjectFromPlayer(held->work, work, cw);
    }
    cw->heldObject = nullptr;
}

// Returns 0 while the holding status is still up, so the action ends only after something else has
// lowered it. Leftover ties to the object are then cut without a toss.
int PlayerEndHold(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (work->flags & PlayerStatusHolding) return 0;
    if (work->flags & (PlayerStatusGround | PlayerStatusGroundFollow)) {
        PlayerStand(work, velocity, cw);
    } else {
        work->mode = 10;
        cw->motion.requestedRow = 15;
    }
    if (cw->heldObject) {
        if (cw->heldObject->work) cw->heldObject->work->flags &= 0x7FFF;
        cw->heldObject = nullptr;
    }
    return 1;
}

// Lets go by itself and then stands, with none of the ground test that PlayerEndHold makes.
void PlayerDropAndStand(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerDropHeldObject(work, cw);
    PlayerStand(work, velocity, cw);
}

void PlayerHoldPoseStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    PlayerAlignToHoldable(velocity, work, cw);
    const int before = cw->idleCounter++;
    PlayerMotionState& m = cw->motion;
    // The test uses the count before this update, so from 0 the time runs out on the 301st call. A
    // press during a row other than 70 is ignored, but the count goes on and can take effect once
    // row 70 is reached.
    if ((before >= 300 || ActionPressed[cw->playerNumber & 1]) && m.requestedRow == 70) {
        m.requestedRow = 71;
        m.nextRow = 0;
    }
    // Row 0 marks the end of the chain: 70 leads to 71, whose next row is 0, and then the player
    // stands.
    if (m.requestedRow == 0) PlayerStand(work, velocity, cw);
}

// Returns 1 to go on and 0 to give up. From a count of 0, the first 59 calls approach the bar
// whether or not the button is held; from the 60th call on the button must be held.
int PlayerBarApproach(TaskWork* work, VelocityWork* velocity, CharacterWork* cw) {
    if (cw->idleCounter < 60) ++cw->idleCounter;
    Task* bar = HoldBarAhead(cw, work);
    const bool held = HoldActionButtonHeld(cw);
    if (!bar || !HoldAtPlayerHeight(bar, work) || (!held && cw->idleCounter >= 60)) return 0;
    // The approach is over, so the player is no longer turned or moved.
    if (cw->idleCounter >= 60) return 1;
    const TaskWork* b = bar->work;
    // Height is left out, so both the angle and the distance are level.
    const KwVector to = {b->position.x - work->position.x, 0.0f, b->position.z - work->position.z};
    const Angle toward = PlayerAtan2(to.z, to.x);
    PlayerVelocityView* view = PlayerVelocityOf(velocity);
    // The heading gets the smaller turn step, 0x800 against 0xC00 for the body.
    view->angles[1] = StepAngleToward(toward, 0x800, view->angles[1]);
    work->rotation[1] = StepAngleToward(toward, 0xC00, work->rotation[1]);
    const float r = cw->characterId == 2 ? 5.5f : 4.5f;
    const float d = VecLength(to);
    // At r 4.5 and d 6 the player moves 1.0, then 0.5, and stops at 4.5. A player already closer
    // is not pushed back, and d is never 0 in the division.
    if (d >= r) {
        const float step = std::min(d - r, 1.0f);
        work->position.x += to.x / d * step;
        work->position.z += to.z / d * step;
    }
    return 1;
}

// Counts only from 60 upward, so the count must have been set to 60 elsewhere, as
// PlayerEnterAction19 does. A usable stick answers 1 at once and sets the count to 0.
int PlayerLongPressHeld(CharacterWork* cw, TaskWork* work) {
    if (!HoldActionButtonHeld(cw)) {
        cw->idleCounter = 0;
        return 0;
    }
    if (!cw->heldObject || !cw->heldObject->work || cw->heldObject->work->objectClass != 10) return 0;
    if (HoldUsableStick(work, cw)) {
        cw->idleCounter = 0;
        return 1;
    }
    if (cw->idleCounter < 60) return 0;
    // From 60, sixty calls return 0 while the count climbs to 120; the next returns 1, and so do
    // those after it while the button stays down.
    return cw->idleCounter++ >= 120 ? 1 : 0;
}

int PlayerLongPressEnd(CharacterWork* cw, TaskWork* work) {
    // A count of 0 ends the press unless a usable stick keeps it going. From 60 with the button
    // held, sixty calls return 0 and the 61st arrives here.
    if (cw->idleCounter == 0) return HoldUsableStick(work, cw) ? 0 : 1;
    if (!HoldActionButtonHeld(cw)) {
        cw->idleCounter = 0;
        return 1;
    }
    if (--cw->idleCounter < 0) {
        cw->idleCounter = 60;
        return 1;
    }
    return 0;
}
