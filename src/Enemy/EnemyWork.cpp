// The common enemy record: set-up, group counting, the end of a step, the
// destructor; damage, the player's bounce and the defeat.
#include "src/Enemy/Enemy.h"

#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/Object.h"
#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"

#include <cstring>

namespace {

// Gives an enemy task a zeroed EnemyWork, stored in the task's velocityWork slot, and carries it
// through group counting, damage and defeat until the destructor frees it. EW_IN_GROUP pairs an
// added group count with its removal, so defeat and destructor can both ask to leave. Damage is
// read from the collision hits or the blast hook, and the defeat reports to the hunt, drops the
// count and releases the rewards. Defeat only marks the work's flags; freeing the task is left to
// its caller.
const char EnemySourceName[] = "enemy";
// The hunt's piece kind of an enemy group.
constexpr int EnemyHuntKind = 10;

// Scales the integer to a fraction: 16384 gives 0.5.
float EnemyRandom() { return GameRand() / 32768.0f; }

// Where the defeat's effects happen: the first collision shape's centre, or
// the position when the enemy has no shape.
KwVector EnemyFirstShapePosition(const TaskWork* work) {
    KwVector p{work->position.x, work->position.y, work->position.z};
    if (work->collision && work->collision->shapeCount > 0) ColliShapeWorldPos(work, 0, &p);
    return p;
}

} // namespace

EnemyWork* EnemyWorkInit(Task* task) {
    if (!task) return nullptr;
    auto* e = static_cast<EnemyWork*>(MemCalloc(1, sizeof(EnemyWork), EnemySourceName, 106));
    if (!e) {
        // The task isn't freed here, since the caller still holds it; it frees itself when its
        // exec next runs.
        task->exec = TaskFree;
        return nullptr;
    }
    task->velocityWork = reinterpret_cast<VelocityWork*>(e);
    if (const TaskWork* w = task->work) {
        e->home[0] = w->position.x;
        e->home[1] = w->position.y;
        e->home[2] = w->position.z;
    }
    e->probeOffset[1] = 5.0f;
    e->probeTop = 10.0f;
    e->wallRadius = 15.0f;
    e->probeBottom = -1.0f;
    e->ledgeDrop = 50.0f;
    e->wallBounce = 0.7f;
    e->floorBounce = 0.9f;
    e->floorFriction = 0.8f;
    e->wallTurn = 1024;
    e->turnStep = 256;
    e->viewHalfAngle = 14563;
    // Both ranges are squared distances: 150 x 150 here and 35 x 35 below.
    e->sightRangeSq = 22500.0f;
    e->nearRangeSq = 1225.0f;
    e->bounceSpeed = 3.0f;
    // Zero is a player index, so "nobody" has to be written over the zeroed memory.
    e->attackerPlayer = -1;
    e->groupId = EnemyNoGroup;
    e->flags = static_cast<std::uint16_t>((e->flags & ~0x3000u) | EW_NOT_LANDED);
    return e;
}

void EnemyGroupJoin(EnemyWork* e, const TaskWork* work, std::uint8_t id) {
    if (!e) return;
    e->groupId = id;
    if (id != EnemyNoGroup && work) {
        // The hunt decides itself whether it gathers now, whether the stage's
        // hint for the group lets two-player play list it, and whether its
        // list has room.
        const float at[3] = {work->position.x, work->position.y, work->position.z};
        HuntCandidateRegister(EnemyHuntKind, id, at);
    }
    // The count rises for EnemyNoGroup as well; only the hunt entry is skipped. A second join
    // would count the enemy twice, while EnemyGroupLeave takes off just one.
    ++EnemyGroupCounts[id];
    e->flags |= EW_IN_GROUP;
}

EnemyWork* EnemyWorkInitGroup(Task* task) {
    EnemyWork* e = EnemyWorkInit(task);
    if (!e) return nullptr;
    TaskWork* w = task->work;
    std::uint8_t id = EnemyNoGroup;
    if (w) {
        // The placement's Y angle carries the group in its low byte.
        id = static_cast<std::uint8_t>(w->rotation[1] & 0xFF);
        // Strips the group from the heading, or it would skew the enemy's facing: 0x4012 yields
        // group 0x12 and leaves the angle 0x4000.
        w->rotation[1] &= 0xFF00;
    }
    EnemyGroupJoin(e, w, id);
    return e;
}

void EnemyStorePosition(EnemyWork* e, const TaskWork* work) {
    if (!e || !work) return;
    e->lastPos[0] = work->position.x;
    e->lastPos[1] = work->position.y;
    e->lastPos[2] = work->position.z;
    if (e->groupId != EnemyNoGroup) HuntTargetFind(EnemyHuntKind, e->groupId, e->lastPos);
}

void EnemyGroupLeave(EnemyWork* e) {
    // The flag makes a second call harmless: a defeated enemy has already left when its destructor
    // runs, and another decrement could wrap the 8-bit count from 0 to 255.
    if (!e || !(e->flags & EW_IN_GROUP)) return;
    --EnemyGroupCounts[e->groupId];
    e->flags &= static_cast<std::uint16_t>(~EW_IN_GROUP);
}

void EnemyHolderUnlink(EnemyWork* enemy) {
    if (!enemy || !enemy->holder) return;
    Task* holder = enemy->holder;
    // Cleared before the hook runs, so a release that comes back here finds no holder and stops.
    enemy->holder = nullptr;
    if (EnemyHooks.holderRelease) EnemyHooks.holderRelease(holder);
}

void EnemyDestructor(Task* task) {
    EnemyWork* e = EnemyWorkOf(task);
    if (!e) return;
    // Holder and group are read out of the record, so both must be dealt with before MemFree.
    EnemyHolderUnlink(e);
    EnemyGroupLeave(e);
    if (task->work) SeStopByOwner(task->work);
    MemFree(e, EnemySourceName, 2);
    task->velocityWork = nullptr;
}

void EnemyWorkRelease(Task* task) {
    if (!task) return;
    EnemyDestructor(task);
    task->extraWork = nullptr;
}

void ObjStaticWorkDestruct(Task* task) {
    if (!task) return;
    // Only clears the slots and frees nothing, unlike EnemyWorkRelease, so it must not be used on
    // a task whose slot holds an EnemyWork.
    task->velocityWork = nullptr;
    task->extraWork = nullptr;
}

// ---- Damage and defeat -------------------------------------------------------------------------

int EnemyCheckDamage(TaskWork* work, EnemyWork* e) {
    if (!work || !e) return 0;
    if (work->flags & 0x4) {
        Task* self = work->collision ? work->collision->owner : nullptr;
        Task* other = nullptr;
        if (self) {
            ColliHitCursorReset();
            // A player's hit is looked for first, so when a player and a kind 1 task both touch
            // the enemy, the player gets the bounce.
            other = ColliGetPlayerHitTask(self);
            if (!other) other = ColliGetKind1HitTask(self);
        }
        if (other && other != self) {
            e->flags |= EW_DAMAGED;
            const int player = PlayerIndexOfTask(other);
            if (player != -1) EnemyBouncePlayer(player);
        }
        // The squash and the result 1 follow from the hit flag alone; EW_DAMAGED also needs a
        // hitter to have been found.
        e->squashSpeed = 0.35f;
        return 1;
    }
    if (BlastTestHook) {
        const KwVector p{work->position.x, work->position.y, work->position.z};
        // Blast damage returns 1 without setting EW_DAMAGED or the squash speed.
        if (BlastTestHook(&p)) return 1;
    }
    return 0;
}

void EnemyBouncePlayer(int player) {
    TaskWork* w = PlayerTaskWorkAt(player);
    if (!w || (w->flags & 3) || !(w->flags & 0x400)) return;
    int id = 0, kind = 0;
    if (!PlayerIdentity(player, id, kind)) return;
    // Ids 0 and 1 bounce in whatever mode they are in, 4 and 5 only in modes 6 and 76, and other
    // ids not at all.
    const bool bounces = id == 0 || id == 1 || ((id == 4 || id == 5) && (w->mode == 6 || w->mode == 76));
    if (!bounces) return;
    const KwVector& g = Gravity.direction;
    // Sets twice the reverse of gravity's direction, so gravity (0, -1, 0) gives (0, 2, 0). The
    // old velocity is replaced, not added to.
    PlayerSetWorldVelocity(player, KwVector{-2.0f * g.x, -2.0f * g.y, -2.0f * g.z});
    VibRequest(player, 0, 15, 6);
}

void EnemyDefeat(TaskWork* work, EnemyWork* e) {
    if (!work || !e) return;
    Task* self = work->collision ? work->collision->owner : nullptr;
    int attacker = -1;
    if (self) {
        ColliHitCursorReset();
        if (Task* hitter = ColliGetPlayerHitTask(self)) attacker = PlayerIndexOfTask(hitter);
        // Rewinds the shared hit cursor again so that the next search doesn't start where this one
        // stopped.
        ColliHitCursorReset();
    }
    if (e->groupId != EnemyNoGroup) {
        const KwVector p = EnemyFirstShapePosition(work);
        const float at[3] = {p.x, p.y, p.z};
        HuntTargetFound(EnemyHuntKind, at, e->groupId, attacker);
    }
    if (!e->holder && EnemyHooks.creditShot) EnemyHooks.creditShot(work);
    // Leaving now lets the group's count drop at the defeat instead of waiting for the task to be
    // destroyed.
    EnemyGroupLeave(e);
    work->flags |= 0x100;
    if (!(e->flags & (EW_EXPLODE | EW_FREE_ANIMAL | EW_DROP_DRIVE))) return;
    const KwVector p = EnemyFirstShapePosition(work);
    if (e->flags & EW_EXPLODE) {
        const KwVector v{e->velocity[0], e->velocity[1], e->velocity[2]};
        BombPtclCreate(&p, &v, 16.0f);
        const float at[3] = {p.x, p.y, p.z};
        EnemyBlastSound(at, "dmyEnemy");
    }
    if (!TwoPlayerMode) {
        if ((e->flags & EW_DROP_DRIVE) && EnemyHooks.dropDrive) EnemyHooks.dropDrive(&p);
        if ((e->flags & EW_FREE_ANIMAL) && EnemyHooks.freeAnimal) EnemyHooks.freeAnimal(p.x, p.y, p.z);
    }
}

bool EnemyBlastSound(const float* position, const char* name) {
    Task* t = TaskCreateWithWork(3, name, dmyEnemy, TaskWithWork);
    if (!t) return false;
    if (!t->work) {
        TaskFree(t);
        return false;
    }
    SeRequestAt(EnemyDefeatSound, position, nullptr, 0, 127);
    // With a fraction below 1, truncation gives a first wait of 4 to 11 and a period count of 1 or
    // 2.
    t->work->timer = static_cast<std::uint16_t>(EnemyRandom() * 8.0f + 4.0f);
    t->work->subMode = static_cast<std::uint8_t>(EnemyRandom() * 2.0f + 1.0f);
    return true;
}

void dmyEnemy(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    // The old value is tested, so a timer of 4 expires on the fifth call.
    const std::uint16_t before = w->timer;
    --w->timer;
    if (before != 0) return;
    w->timer = static_cast<std::uint16_t>(EnemyRandom() * 8.0f + 6.0f);
    const auto periods = static_cast<std::int8_t>(w->subMode);
    w->subMode = static_cast<std::uint8_t>(periods - 1);
    // The count is also judged before its decrement: a start of 1 lasts two periods and a start of
    // 2 lasts three.
    if (periods <= 0) task->exec = TaskFree;
}
