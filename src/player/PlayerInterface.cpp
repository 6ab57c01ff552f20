// The interface through which objects, enemies, bosses, stages and cut scenes
// find and command the players: queries, setters, forced actions and gifts.
//
// A forced action is a request: the code goes into the TaskWork's subMode
// with status 0x1000 and the family's action machine acts on it at its next
// update. A pending forced stand (36) is a restore after a miss, so the
// launches, knock-back and wind leave it alone.
#include "src/player/PlayerCommonInternal.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

#include <algorithm>
#include <cmath>

namespace {

// The three records of one player, looked up together. A number out of range gives three nulls, so
// one null test covers both a bad number and an absent player.
struct PlayerRecords {
    TaskWork* work;
    VelocityWork* velocity;
    CharacterWork* cw;
};

PlayerRecords PlayerRecordsOf(int player) {
    if (player < 0 || player >= PlayerArraySize) return {nullptr, nullptr, nullptr};
    return {PlayerTaskWorks[player], PlayerVelocityWorks[player], PlayerCharacterWorks[player]};
}

// The gifts fall back to player 0 for a number above 7 or an absent player.
int PlayerGiftTarget(int player) {
    return player >= 0 && player < PlayerArraySize && PlayerTasks[player] ? player : 0;
}

// Both parts are needed: the code in subMode counts as a request only while the forced status is
// up.
bool PlayerStandPending(const TaskWork* work) {
    return (work->flags & PlayerStatusForced) && work->subMode == PlayerForceStand;
}

// There is one slot for requests, so a later one replaces an earlier one not yet acted on. Callers
// that must respect a pending stand test for it before coming here.
void PlayerRequest(TaskWork* work, std::uint8_t code) {
    work->subMode = code;
    work->flags |= PlayerStatusForced;
}

// Rotation from the Part's angle triple: the heading is 0x4000 - angle y,
// also written to the target heading.
void PlayerTakeAngles(TaskWork* work, VelocityWork* velocity, const Angle angles[3]) {
    work->rotation[0] = angles[0];
    // An angle y of 0 gives heading 0x4000, and 0x4000 gives heading 0.
    work->rotation[1] = 0x4000 - angles[1];
    work->rotation[2] = angles[2];
    if (velocity) PlayerVelocityOf(velocity)->angles[1] = work->rotation[1];
}

// Own-frame velocity into both velocities.
void PlayerTakeLocalVelocity(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, KwVector local) {
    // The own-frame value is stored before the copy is turned to world axes. The turn uses the
    // work, so callers that also set angles must do that first.
    cw->localVelocity = local;
    CalcVectorLocalToWorld(work, &local);
    PlayerVelocityOf(velocity)->velocity = local;
}

// The power-voice table: speed-up and invincibility, then barriers.
struct PlayerPowerVoiceRow {
    std::int8_t modelKind;
    std::int16_t power, barrier;
};
// A model kind not listed stays silent. Each kind appears once, so PlayerPowerVoice plays at most
// one line per call.
constexpr PlayerPowerVoiceRow PlayerPowerVoices[] = {
    {0, 1555, 1553}, {1, 1552, 1550}, {2, 1667, 1665}, {6, 1667, 1665}, {3, 1666, 1664},  {7, 1666, 1664},
    {4, 1288, 1278}, {5, 1289, 1279}, {8, 2677, 2677}, {13, 2693, 2693}, {14, 2704, 2704},
};

// The iron-breaking upgrade bit by character.
std::uint32_t PlayerIronBit(int character) {
    switch (character) {
    case 0: return 0x8;
    case 1: return 0x40000;
    case 4: return 0x1000;
    case 5: return 0x8000000;
    case 6: return 0x80;
    case 7: return 0x200000;
    default: return 0;
    }
}

// The lower end is left to the caller: the two hit tests start at 61, while
// PlayerAttackOrInvincibleHit starts at 60.
bool PlayerSpeedAttack(int character, int action, int low) {
    return (character == 0 || character == 1) && action >= low && action <= 68;
}
bool PlayerHunterAttack(int character, int action) {
    return (character == 4 || character == 5) && action >= 71 && action <= 76;
}

// The speed-up task's work: the player, the record it boosted and the factors
// it applied to runAccel, topSpeed and staticFriction.
struct PlayerSpeedUpWork {
    std::int32_t player;
    // Updates counted so far by Tavik2PSpeedUpMan, which ends the boost at 600.
    std::int32_t frames;
    const CharacterWork* boosted; // null until the boost is applied
    float factors[3];
};

// Multiplies the current values, so boosts stack. Setting boosted tells PlayerSpeedUpRestore that
// there is something to undo, and on which record.
void PlayerSpeedUpApply(PlayerSpeedUpWork* w, CharacterWork* cw) {
    cw->physics.runAccel *= w->factors[0];
    cw->physics.topSpeed *= w->factors[1];
    cw->physics.staticFriction *= w->factors[2];
    w->boosted = cw;
}

// Set as the task's destructor, so the boost is undone when the task goes away, whatever ended it.
// It also owns the work and frees it.
void PlayerSpeedUpRestore(Task* task) {
    auto* w = reinterpret_cast<PlayerSpeedUpWork*>(task->userData.pointer);
    if (!w) return;
    // Undo this task's own factors only: writing back values kept at the start
    // would let the first of two overlapping boosts end by restoring the
    // originals and the second by restoring its boosted ones, for the rest of
    // the stage. A player made anew since (a restart) was never boosted.
    CharacterWork* cw = PlayerRecordsOf(w->player).cw;
    if (cw && cw == w->boosted) {
        // Two boosts of 2 make 4 times the speed; the first to end leaves 2 times and the second
        // the plain value, in either order. A factor must not be 0, as it could not be divided out
        // again.
        cw->physics.runAccel /= w->factors[0];
        cw->physics.topSpeed /= w->factors[1];
        cw->physics.staticFriction /= w->factors[2];
    }
    MemFree(w, PlayerSourceFile, 1290);
    // Clearing the pointer makes a second run return at the top instead of freeing twice.
    task->userData.pointer = nullptr;
}

// Runs for one update only: it applies the boost with its jingle and voice, then hands over to the
// counting function. If the player is gone by then the task ends with nothing applied.
void PlayerSpeedUpStart(Task* task) {
    auto* w = reinterpret_cast<PlayerSpeedUpWork*>(task->userData.pointer);
    CharacterWork* cw = w ? PlayerRecordsOf(w->player).cw : nullptr;
    if (!cw) {
        TaskMarkFree(task);
        return;
    }
    PlayerSpeedUpApply(w, cw);
    JinglePlay("speedup.adx");
    PlayerPowerVoice(cw, false);
    // Without this change the factors would be applied again on the next update.
    task->exec = Tavik2PSpeedUpMan;
}

PlayerSpeedUpWork* PlayerSpeedUpWorkMake(Task* task, int player, float runAccel, float topSpeed, float staticFriction) {
    // The zeroed memory matters: frames starts at 0, and boosted stays null until the boost is
    // applied.
    auto* w = static_cast<PlayerSpeedUpWork*>(MemCalloc(1, sizeof(PlayerSpeedUpWork), PlayerSourceFile, 1260));
    if (!w) return nullptr;
    w->player = player;
    w->factors[0] = runAccel;
    w->factors[1] = topSpeed;
    w->factors[2] = staticFriction;
    task->userData.pointer = w;
    // Set only once the work exists. On a failed allocation the task is left untouched, and the
    // caller has to dispose of it.
    task->destructor = PlayerSpeedUpRestore;
    return w;
}

} // namespace

// ---- Queries ---------------------------------------------------------------------------------

int PlayerInSphere(const KwVector* point, float radius) {
    // The answer is the player number plus one, so that 0 can mean nobody. Only players 0 and 1
    // are looked at, and player 0 wins when both are inside.
    for (int p = 0; p < 2; ++p) {
        const TaskWork* work = PlayerTaskWorks[p];
        if (!work || !work->collision || !work->collision->shapes || work->collision->shapeCount == 0) continue;
        KwVector centre;
        ColliShapeWorldPos(work, &work->collision->shapes[0], &centre);
        // The centre of the first shape is tested, not the size of the shape, and a centre exactly
        // on the surface counts as outside.
        if (VecLength(VecSub(centre, *point)) - radius < 0.0f) return p + 1;
    }
    return 0;
}

// Equal distances keep the lower number. With no players the answer is 0 as well, so it does not
// prove that player 0 exists.
int PlayerNearest(const KwVector* point) {
    float best = 10000000.0f;
    int answer = 0;
    for (int p = 0; p < PlayerArraySize; ++p) {
        const TaskWork* work = PlayerTaskWorks[p];
        if (!work) continue;
        const float d = VecLength(VecSub(PlayerPosition(work), *point));
        if (d < best) {
            best = d;
            answer = p;
        }
    }
    return answer;
}

int PlayerCharacterOfTask(const Task* task) {
    if (!task) return -1;
    // A parentless task of class 5 carries its character in subMode. The signed cast turns 0xFF
    // into -1, the same answer as for no character.
    if (!task->parent && task->work && task->work->objectClass == 5) return static_cast<std::int8_t>(task->work->subMode);
    // A child task is judged by its parent, one level up and no further.
    const Task* examined = task->parent ? task->parent : task;
    for (int p = 0; p < PlayerArraySize; ++p) {
        if (PlayerTasks[p] == examined && PlayerCharacterWorks[p]) return PlayerCharacterWorks[p]->characterId;
    }
    return -1;
}

int PlayerCount() {
    int n = 0;
    for (Task* t : PlayerTasks) n += t != nullptr;
    return n;
}

// Returns the first player other than skip whose class is 1 or 3, or -1. Passing -1 as skip leaves
// nobody out.
int PlayerFindOther(int skip) {
    for (int p = 0; p < PlayerArraySize; ++p) {
        if (p == skip || !PlayerTaskWorks[p]) continue;
        const int cls = PlayerTaskWorks[p]->objectClass;
        if (cls == 3 || cls == 1) return p;
    }
    return -1;
}

int PlayerGetCharacter(int player) {
    const CharacterWork* cw = PlayerRecordsOf(player).cw;
    return cw ? cw->characterId : -1;
}

int PlayerOnObject(int player, const Task* task) {
    const PlayerRecords r = PlayerRecordsOf(player);
    // groundObject counts only while the ground status is up. A null task matches a player on the
    // ground whose groundObject is null.
    return r.work && r.velocity && r.cw && (r.work->flags & PlayerStatusGround) && r.cw->groundObject == task;
}

int PlayerMaskHeldBy(const Task* task) {
    int mask = 0;
    for (int p = 0; p < 2; ++p) {
        const PlayerRecords r = PlayerRecordsOf(p);
        // Player 0 gives bit 1 and player 1 gives bit 2, so 3 means both. The path status is
        // required as well as the matching carrier.
        if (r.work && r.cw && (r.work->flags & PlayerStatusPath) && r.cw->carrierObject == task) mask |= 1 << p;
    }
    return mask;
}

// Decides whether a touch is an attack on the object. Class 6 tasks count at once; a player's
// touch is judged by character, action and, for characters 4 and 5, by whether the player is on
// the object and which motion is playing.
int PlayerAttackHit(Task* object, Task* touching) {
    if (!touching || !touching->work) return 0;
    if (touching->work->objectClass == 6) return 1;
    if (!touching->work->collision) return 0;
    const int p = PlayerIndexOfTask(touching);
    const PlayerRecords r = PlayerRecordsOf(p);
    if (!r.work || !r.cw || !object || !object->work) return 0;
    // The cursor is reset before the object's hits are read, so the search does not go on from
    // where an earlier one stopped.
    ColliHitCursorReset();
    const Task* first = ColliGetPlayerHitTask(object);
    const CollisionRecord* rec = object->work->collision;
    const bool flagged = rec && (rec->flags & ColliRecStoodOn);
    bool held = false;
    if (flagged) {
        // For objects with the stood-on flag, being held comes from the player's touchedObject or,
        // failing that, from the stood-on hit. Without the flag held stays false.
        if (r.cw->touchedObject == object) {
            held = true;
        } else if (const CollisionHit* hit = ColliFindStoodOnHit(object)) {
            held = hit->other == touching;
        }
    }
    const int character = r.cw->characterId;
    const int action = r.work->mode;
    // The speed attack does not count on an object with the stood-on flag; action 69 of character
    // 0 does.
    if (PlayerSpeedAttack(character, action, 61) && !flagged) return 1;
    if (character == 0 && action == 69) return 1;
    // The sidekick's tail attack: his tails strike what they touch.
    if (character == 2 && action == 60) return 1;
    if (character == 4 || character == 5) {
        // While the player is on the object the motion row decides, not the action.
        if ((held && first == touching) || r.cw->groundObject == object) {
            const PlayerMotionState& m = r.cw->motion;
            // These two rows strike only from frame 3 on: 2.9 is too early, 3.0 counts.
            if ((m.currentRow == 94 || m.currentRow == 99) && m.frame >= 3.0f) return 1;
            // Requested and previous rows are looked at too, so the strike still counts around a
            // change of motion.
            for (int row : {static_cast<int>(m.requestedRow), static_cast<int>(m.currentRow), static_cast<int>(m.previousRow)})
                if (row == 115 || row == 163) return 1;
        }
        // Off the object the action decides instead, and the object's first hit must be this very
        // task.
        if (!held && first == touching && PlayerHunterAttack(character, action)) return 1;
    }
    return 0;
}

// Finds the touching player from the object's own hits. It covers characters 0 and 1 only and,
// unlike PlayerAttackHit, ignores the stood-on flag.
int PlayerAttackActionHit(Task* object) {
    const CollisionHit* hit = object ? ColliFindPlayerHit(object) : nullptr;
    if (!hit) return 0;
    const PlayerRecords r = PlayerRecordsOf(PlayerIndexOfTask(hit->other));
    return r.work && r.cw && PlayerSpeedAttack(r.cw->characterId, r.work->mode, 61);
}

int PlayerAttackOrInvincibleHit(Task* touching) {
    if (!touching || !touching->work || !touching->work->collision) return 0;
    const PlayerRecords r = PlayerRecordsOf(PlayerIndexOfTask(touching));
    if (!r.work || !r.cw) return 0;
    // Action 60 counts here for characters 0 and 1, one lower than in the hit tests. Invincibility
    // is enough for any character, whatever the action.
    return PlayerSpeedAttack(r.cw->characterId, r.work->mode, 60) || PlayerHunterAttack(r.cw->characterId, r.work->mode) ||
           (r.cw->powerFlags & PlayerPowerInvincible) != 0;
}

int PlayerCanBreakIron(const Task* task) {
    const CharacterWork* cw = PlayerRecordsOf(PlayerIndexOfTask(task)).cw;
    if (!cw) return 0;
    const std::uint32_t bit = PlayerIronBit(cw->characterId);
    // A bit of 0 means the character has no such upgrade, so the answer is 0 whatever upgradeBits
    // holds.
    return bit && (cw->upgradeBits & bit) ? 1 : 0;
}

// ---- Commands ----------------------------------------------------------------------------------

void PlayerSetPosition(int player, float x, float y, float z) {
    TaskWork* work = PlayerRecordsOf(player).work;
    if (!work) return;
    work->position = {x, y, z};
    const KwVector at = {x, y, z};
    PlayerSetHistoryPosition(player, &at, 0);
}

// The player must be present, since the work is written without a test. y goes through the
// conversion in PlayerTakeAngles, so 0 sets the heading to 0x4000.
void PlayerSetRotation(int player, Angle x, Angle y, Angle z) {
    const PlayerRecords r = PlayerRecordsOf(player);
    const Angle angles[3] = {x, y, z};
    PlayerTakeAngles(r.work, r.velocity, angles);
}

// Derives the heading from x and z and the two tilts from all three parts. Unlike
// PlayerSetRotation the heading is stored as computed, without the 0x4000 conversion. The player
// must be present.
void PlayerSetAnglesByVector(int player, float x, float y, float z) {
    const PlayerRecords r = PlayerRecordsOf(player);
    const float sum = x * x + y * y + z * z;
    const float length = sum > 0.0f ? std::sqrt(sum) : 0.0f;
    const float flat = std::sqrt(x * x + y * y);
    const double heading = std::atan2(z, x);
    // The result is at least as large as the size of z, so -z / rr stays within -1 and 1 apart
    // from rounding. For (1, 0, 0) the heading and rr are both 0, and rx keeps its 0.
    const double rr = std::fabs(std::sin(heading) * length);
    // Along x or z (a zero push of the earthquake, a level direction) the
    // divisions have nothing to divide by: those tilts are 0, not NaN.
    constexpr double tiny = 1e-6;
    double rx = 0.0, rz = 0.0;
    // Rounding can put the ratio a little past 1, where acos would give NaN; the clamp prevents
    // that.
    if (rr > tiny) rx = std::acos(std::clamp(-z / rr, -1.0, 1.0));
    if (flat > tiny) {
        rz = std::asin(std::clamp(y / double(flat), -1.0, 1.0)) -
             std::asin(std::clamp(std::sin(rx) * rr / flat, -1.0, 1.0));
    }
    r.work->rotation[0] = static_cast<Angle>(rx * kAnglePerRadian);
    r.work->rotation[2] = static_cast<Angle>(rz * kAnglePerRadian);
    r.work->rotation[1] = static_cast<Angle>(heading * kAnglePerRadian);
    PlayerVelocityOf(r.velocity)->angles[1] = r.work->rotation[1];
}

void PlayerSetLocalVelocity(int player, float x, float y, float z) {
    const PlayerRecords r = PlayerRecordsOf(player);
    // The velocity is turned to world axes with the rotation the player has now, so a new rotation
    // has to be set before this call.
    PlayerTakeLocalVelocity(r.work, r.velocity, r.cw, {x, y, z});
}

void PlayerSetAccel(int player, float x, float y, float z) {
    PlayerVelocityOf(PlayerRecordsOf(player).velocity)->push = {x, y, z};
}

void PlayerSetAccelPerGravity(int player, float x, float y, float z) {
    const PlayerRecords r = PlayerRecordsOf(player);
    const float w = r.cw->physics.weight;
    // A heavier player gets less push: an x of 2 at weight 4 gives 0.5. The weight must not be 0.
    PlayerVelocityOf(r.velocity)->push = {x / w, y / w, z / w};
}

void PlayerSetLookAt(CharacterWork* cw, Task* target, const KwVector* offset, std::int32_t time) {
    // A null target changes nothing, so it cannot be used to cancel an earlier look.
    if (!target || !cw) return;
    cw->lookAt.kind = 1;
    cw->lookAt.target = target;
    cw->lookAt.time = time;
    // Without an offset the look goes to the target's own origin.
    cw->lookAt.offset = offset ? *offset : KwVector{0.0f, 0.0f, 0.0f};
}

namespace {
// One set of saved functions, for player 0 only.
TaskFunc PlayerSavedFuncs[7] = {};
// Gives save and restore the same slot order; i must be 0 to 6.
TaskFunc* PlayerTaskFuncSlots(Task* t, int i) {
    TaskFunc* slots[7] = {&t->exec, &t->display, &t->displayLate, &t->displaySorted,
                          &t->displayOverFade, &t->displayTop, &t->displayShade};
    return slots[i];
}
} // namespace

// Calls must alternate with PlayerResumeTaskFuncs. A second suspend before the resume would save
// the nulls written here and lose the real functions.
void PlayerSuspendTaskFuncs() {
    Task* t = PlayerTasks[0];
    if (!t) return;
    for (int i = 0; i < 7; ++i) {
        PlayerSavedFuncs[i] = *PlayerTaskFuncSlots(t, i);
        *PlayerTaskFuncSlots(t, i) = nullptr;
    }
}

// Puts back what the last suspend saved; before any suspend the saved set is all null.
void PlayerResumeTaskFuncs() {
    Task* t = PlayerTasks[0];
    if (!t) return;
    for (int i = 0; i < 7; ++i) *PlayerTaskFuncSlots(t, i) = PlayerSavedFuncs[i];
}

void PushObjectFromPlayer(TaskWork* object, const TaskWork* player, const CharacterWork* cw) {
    if (!object || !object->collision || !object->collision->shapes || object->collision->shapeCount == 0) return;
    const CollisionShape& shape = object->collision->shapes[0];
    // The distance wanted between the two centres: the shape's size plus the player's radius, with
    // a fixed 5.0 for character 3.
    const float reach = shape.a + (cw->characterId == 3 ? 5.0f : cw->physics.collisionRadius);
    KwVector centre;
    ColliShapeWorldPos(object, &shape, &centre);
    const float dx = centre.x - player->position.x;
    const float dz = centre.z - player->position.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // Already far enough apart on the level, so the object stays put. Height plays no part in
    // this.
    if (d >= reach) return;
    // Straight on top of the player there is no direction to push along: forward.
    const float ux = d > 0.0f ? dx / d : std::cos(player->rotation[1] / kAnglePerRadian);
    const float uz = d > 0.0f ? dz / d : std::sin(player->rotation[1] / kAnglePerRadian);
    // The centre may lie away from the object's position, so the position is shifted by what the
    // centre still lacks. With the player at x 0, the centre at x 3 and a reach of 7, it moves by
    // 4 and the centre ends at 7.
    object->position.x += player->position.x + ux * reach - centre.x;
    object->position.z += player->position.z + uz * reach - centre.z;
}

// ---- Forced actions --------------------------------------------------------------------------------

void PlayerForceAction(int player, std::uint8_t code, std::uint32_t parameter) {
    const PlayerRecords r = PlayerRecordsOf(player);
    if (!r.work) return;
    // There is no test for a pending stand, so this can replace a request of any kind.
    // PlayerCoreResetAfterMiss uses it to ask for the stand itself.
    PlayerRequest(r.work, code);
    if (r.cw) r.cw->forcedActionParam = parameter;
}

void PlayerLaunch(int player, float x, float y, float z) {
    TaskWork* work = PlayerRecordsOf(player).work;
    if (!work || PlayerStandPending(work)) return;
    PlayerRequest(work, PlayerForceLaunch);
    PlayerSetVelocity(player, x, y, z);
}

void PlayerSpringLaunch(int player, const Angle angles[3], float speed, std::uint16_t lockFrames) {
    const PlayerRecords r = PlayerRecordsOf(player);
    if (PlayerStandPending(r.work)) return;
    PlayerRequest(r.work, PlayerForceSpring);
    // While this timer runs, HoldUsableStick refuses the stick unless the player is on a path.
    r.cw->controlLockTimer = lockFrames;
    PlayerTakeAngles(r.work, r.velocity, angles);
    // The speed is along the player's own y axis, so the angles taken just before decide where the
    // launch goes.
    PlayerTakeLocalVelocity(r.work, r.velocity, r.cw, {0.0f, speed, 0.0f});
}

void PlayerLaunchFacing(int player, const KwVector* direction, float factor) {
    const PlayerRecords r = PlayerRecordsOf(player);
    if (PlayerStandPending(r.work)) return;
    PlayerRequest(r.work, PlayerForceLaunchFacing);
    r.work->rotation[0] = 0;
    r.work->rotation[2] = 0;
    // Direction (0, 0, 1) gives heading 0x4000 and (1, 0, 0) gives 0. The other two angles are
    // cleared, so the player flies upright.
    r.work->rotation[1] = 0x4000 - PlayerAtan2(direction->x, direction->z);
    PlayerVelocityOf(r.velocity)->angles[1] = r.work->rotation[1];
    const KwVector world = VecScale(*direction, factor);
    PlayerVelocityOf(r.velocity)->velocity = world;
    KwVector local = world;
    // Here the world velocity is given and the own-frame one derived. That needs the new rotation,
    // so it is set above.
    CalcVectorWorldToLocal(r.work, &local);
    r.cw->localVelocity = local;
}

namespace {
// Shared by the knock-back and the bounce. It tests neither for an absent player nor for a pending
// stand; callers that need those tests make them first.
void PlayerKnockBackAs(int player, std::uint8_t code, const KwVector* velocity, const Angle angles[3],
                       std::uint16_t lockFrames) {
    const PlayerRecords r = PlayerRecordsOf(player);
    PlayerRequest(r.work, code);
    r.cw->controlLockTimer = lockFrames;
    PlayerTakeAngles(r.work, r.velocity, angles);
    PlayerTakeLocalVelocity(r.work, r.velocity, r.cw, *velocity);
}
} // namespace

void PlayerKnockBack(int player, const KwVector* velocity, const Angle angles[3], std::uint16_t lockFrames) {
    const TaskWork* work = PlayerRecordsOf(player).work;
    if (!work || PlayerStandPending(work)) return;
    PlayerKnockBackAs(player, PlayerForceKnockBack, velocity, angles, lockFrames);
}

// Unlike PlayerKnockBack this goes through even over a pending stand, and the control lock is
// fixed at 30.
void PlayerBounceBack(int player, const KwVector* velocity, const Angle angles[3]) {
    PlayerKnockBackAs(player, PlayerForceBounceBack, velocity, angles, 30);
}

void PlayerWindAction(int player, const KwVector* push) {
    const PlayerRecords r = PlayerRecordsOf(player);
    // Wind is also ignored once the stage is cleared.
    if (!r.work || PlayerStandPending(r.work) || StageCleared) return;
    PlayerRequest(r.work, PlayerForceWind);
    // Only the push is set; the player keeps the velocity it had.
    PlayerVelocityOf(r.velocity)->push = *push;
}

void PlayerBlowAway(int player, const KwVector* push) {
    const PlayerRecords r = PlayerRecordsOf(player);
    PlayerRequest(r.work, PlayerForceBlowAway);
    r.cw->forcedActionParam = 0;
    // The negated push turns the player to face where it came from. A push along +x gives a
    // heading of half a turn while the velocity still goes along +x.
    PlayerSetAnglesByVector(player, -push->x, 0.0f, -push->z);
    PlayerSetVelocity(player, push->x, push->y, push->z);
}

void PlayerReceiveObject(int player, Task* task) {
    const PlayerRecords r = PlayerRecordsOf(player);
    // One object at a time: until receivedObject is cleared, a further object is dropped silently
    // and no request is made.
    if (r.cw->receivedObject) return;
    PlayerRequest(r.work, PlayerForceReceive);
    r.cw->receivedObject = task;
}

// ---- Gifts ---------------------------------------------------------------------------------------

void PlayerPowerVoice(const CharacterWork* cw, bool barrier) {
    for (const PlayerPowerVoiceRow& row : PlayerPowerVoices) {
        if (row.modelKind == cw->modelKind) PlayerVoice(2, barrier ? row.barrier : row.power);
    }
}

void PlayerGiveNBarrier(int player) {
    player = PlayerGiftTarget(player);
    CharacterWork* cw = PlayerRecordsOf(player).cw;
    // The barrier is created last in this test, so a player who already has it does not get a
    // second one, and a failed creation leaves flags and voice alone.
    if (!cw || (cw->powerFlags & PlayerPowerBarrier) || !NBarrierCreate(player)) return;
    // The two barriers exclude each other: taking this one removes the flag of the other, and
    // PlayerGiveTBarrier does the reverse.
    cw->powerFlags = static_cast<std::uint16_t>((cw->powerFlags & ~PlayerPowerBarrier2) | PlayerPowerBarrier);
    PlayerPowerVoice(cw, true);
}

void PlayerGiveTBarrier(int player) {
    player = PlayerGiftTarget(player);
    CharacterWork* cw = PlayerRecordsOf(player).cw;
    if (!cw || (cw->powerFlags & PlayerPowerBarrier2) || !TBarrierCreate(player)) return;
    cw->powerFlags = static_cast<std::uint16_t>((cw->powerFlags & ~PlayerPowerBarrier) | PlayerPowerBarrier2);
    PlayerPowerVoice(cw, true);
}

void PlayerGiveInvincibility(int player) {
    player = PlayerGiftTarget(player);
    CharacterWork* cw = PlayerRecordsOf(player).cw;
    // The flag goes up only after MutekiCreate succeeds; a player already invincible gets no new
    // effect, jingle or voice.
    if (!cw || (cw->powerFlags & PlayerPowerInvincible) || !MutekiCreate(player)) return;
    cw->powerFlags |= PlayerPowerInvincible;
    JinglePlay("invncibl.adx");
    PlayerPowerVoice(cw, false);
}

// Doubles all three values, but only at the task's first update, in PlayerSpeedUpStart.
Task* CreatePlayerSpeedUp(int player) {
    Task* task = TaskCreate(2, PlayerSpeedUpStart, "PlayerSpeedUp");
    if (!task) return nullptr;
    if (!PlayerSpeedUpWorkMake(task, PlayerGiftTarget(player), 2.0f, 2.0f, 2.0f)) TaskMarkFree(task);
    return task;
}

// Applies the boost before returning, with the caller's factors and without jingle or voice. There
// is no fallback to player 0: an absent player gives null.
Task* PlayerSpeedUpBoost(int player, float runAccel, float topSpeed, float staticFriction) {
    CharacterWork* cw = PlayerRecordsOf(player).cw;
    if (!cw) return nullptr;
    Task* task = TaskCreate(2, Tavik2PSpeedUpMan, "Tavik2PSpeedUpMan");
    if (!task) return nullptr;
    PlayerSpeedUpWork* w = PlayerSpeedUpWorkMake(task, player, runAccel, topSpeed, staticFriction);
    if (!w) {
        TaskFree(task);
        return nullptr;
    }
    PlayerSpeedUpApply(w, cw);
    return task;
}

void Tavik2PSpeedUpMan(Task* task) {
    auto* w = reinterpret_cast<PlayerSpeedUpWork*>(task->userData.pointer);
    // Counts an update only while the player exists, and marks the task for freeing at 600. The
    // factors are taken back by the destructor, not here.
    if (!w || !PlayerRecordsOf(w->player).cw || ++w->frames >= 600) TaskMarkFree(task);
}

void PlayerAddHealth(int player, float amount) {
    CharacterWork* cw = PlayerRecordsOf(player).cw;
    // Only characters 6 and 7 have their health changed; for the others the call does nothing.
    if (!cw || (cw->characterId != 6 && cw->characterId != 7)) return;
    const float max = (cw->upgradeBits & 0x800000u) ? 12.0f : 10.0f;
    const float before = cw->health;
    float h = before + amount;
    if (h <= 0.0f) h = 0.0f;
    if (h >= max) {
        h = max;
        // The voice marks reaching the maximum: 9 plus 2 is held at 10 and speaks, while a gift at
        // 10 stays silent. A negative amount takes health away, down to 0.
        if (before != max) {
            if (cw->modelKind == 13) PlayerVoice(2, 2696);
            else if (cw->modelKind == 14) PlayerVoice(2, 2707);
        }
    }
    cw->health = h;
}

// The plain release: no toss and no push clear of the player, which PlayerDropHeldObject would
// add.
void PlayerReleaseHeldObject(int player, TaskWork* work) {
    CharacterWork* cw = PlayerRecordsOf(player).cw;
    if (!cw || !work || !(work->flags & PlayerStatusHolding) || !cw->heldObject) return;
    work->flags &= static_cast<std::uint16_t>(~PlayerStatusHolding);
    if (cw->heldObject->work) cw->heldObject->work->flags &= 0x7FFF;
    cw->heldObject = nullptr;
}

// ---- The restore after a miss ---------------------------------------------------------------------

void PlayerCoreResetAfterMiss(int player) {
    if (player < 0 || player >= PlayerArraySize || !PlayerTasks[player]) return;
    const PlayerRecords r = PlayerRecordsOf(player);
    if (r.work) {
        // Asked for first thing. While it is pending, launches, knock-back and wind leave the
        // player alone.
        PlayerForceAction(player, PlayerForceStand, 0);
        if (CollisionRecord* rec = r.work->collision) {
            // Forgets the last contact. PlayerPickUp falls back on lastOther, so an old one could
            // otherwise be picked up after the restore.
            rec->lastMyShape = -1;
            rec->flags &= static_cast<std::uint16_t>(~0x1Fu);
            rec->lastOther = nullptr;
        }
        r.work->flags &= static_cast<std::uint16_t>(~(0x0004u | 0x0008u | 0x0010u | 0x0020u));
        r.work->timer = 0;
        if (r.cw) {
            r.cw->contactFlags = 0;
            r.cw->breathCounter = 0;
        }
    }
    if (!r.cw) return;
    // The life must be taken before the next statement, which clears PlayerPowerDead. In
    // two-player mode no life is lost.
    if ((r.cw->powerFlags & PlayerPowerDead) && !TwoPlayerMode) LivesAdd(player, -1);
    r.cw->powerFlags &= static_cast<std::uint16_t>(
        ~(PlayerPowerBarrier | PlayerPowerBarrier2 | PlayerPowerDead | PlayerPowerInvincible));
    // A walker's start health comes back with its upgrade parameters.
    if (PlayerWalkerRefillHook) PlayerWalkerRefillHook(r.cw);
    if (r.work) PlayerDropHeldObject(r.work, r.cw);
}

// ---- Path actions ----------------------------------------------------------------------------

void PlayerCorePathAction(int player, int code, const void* path, float distance) {
    const PlayerRecords r = PlayerRecordsOf(player);
    if (!r.work || !r.cw) return;
    const auto* p = static_cast<const PathData*>(path);
    // Stored for every code. PlayerMaskHeldBy compares the same field, so it matches a carrier
    // only by this pointer.
    r.cw->carrierObject = path;
    if (code == PlayerForceCurrent) {
        // Carried by a current: the path is all it keeps; the current's
        // control pushes it along every update.
    } else if (code == PlayerForcePathRide || code == PlayerForcePathFollow) {
        // Riding starts at a forward speed of at least 5; following keeps the speed the player
        // has.
        if (code == PlayerForcePathRide && r.cw->localVelocity.x < 5.0f) r.cw->localVelocity.x = 5.0f;
        const KwVector at = PlayerPosition(r.work);
        float along = 0.0f;
        // The start is the point of the path nearest to the player, and the distance argument is
        // not used. Without a path it is 0.
        if (p) PathNearestPoint(p, &at, nullptr, &along);
        r.cw->pathDistance = along;
    } else {
        // The remaining codes start at the caller's distance, with the segment looked up to match;
        // without a path the segment is 0.
        r.cw->pathDistance = distance;
        std::int32_t segment = 0;
        if (p) PathFindSegment(p, distance, &segment);
        r.cw->pathSegment = static_cast<std::uint16_t>(segment);
    }
    PlayerRequest(r.work, static_cast<std::uint8_t>(code));
}
