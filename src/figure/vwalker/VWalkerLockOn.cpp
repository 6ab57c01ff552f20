// The walkers' lock-on: the sweep of the aim over enemies, boss bodies and
// the rival walker, the lock markers and their list, the release with its
// bonus task, the homing shots and the blasts they grow into.
#include "src/figure/vwalker/VWalkerInternal.h"

#include "src/Enemy/Enemy.h"
#include "src/OBJECT/CharacterEffects.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/set/SetObject.h"

#include <cmath>
#include <utility>

namespace {

// Limits the markers held at one time; released ones no longer count toward it.
constexpr int WalkerMaxLocks = 32;
// Far above the highest list score of 160000, so the first acceptable candidate beats it. It also
// remains as the score when a list has no winner, which is why WalkerLockOnScan tests the task
// pointers first.
constexpr float WalkerNoCandidate = 100000000.0f;

// The homing shot's one sphere, in the players' attack list.
const CollisionShape WalkerShotShape = {0, ColliFormSphere, 0x70, 0xE1, 0x800400, {0.0f, 0.0f, 0.0f},
                                        2.0f, 0.0f, 0.0f, 0, 0, 0, 0};


// Null when the index is out of range or the player's record is gone, so callers test the result
// before using it.
WalkerWork* WalkerOwnerOf(const WalkerMarker* marker) {
    const int p = marker->owner;
    return p >= 0 && p < PlayerArraySize ? static_cast<WalkerWork*>(PlayerCharacterWorks[p]) : nullptr;
}

// Collision kind 0 marks a player. The answer decides whether the link back to the marker lies in
// WalkerWork::lockedBy or in EnemyWork::holder.
bool WalkerIsPlayerRecord(const Task* target) {
    return target && target->work && target->work->collision && target->work->collision->kind == 0;
}

// World centre of a task's first shape (its position without shapes).
KwVector WalkerTargetCentre(Task* target) {
    KwVector c = {target->work->position.x, target->work->position.y, target->work->position.z};
    const CollisionRecord* rec = target->work->collision;
    if (rec && rec->shapeCount > 0) ColliShapeWorldPos(target->work, &rec->shapes[0], &c);
    return c;
}

// Cuts the target's link back to the marker.
void WalkerUnlinkTarget(Task* marker, WalkerMarker* m) {
    // Null after WalkerHolderRelease has already parted the two. Below, a link is cut only if it
    // still names this marker, so one that now belongs to another marker survives.
    Task* target = m->target;
    if (!target) return;
    if (WalkerIsPlayerRecord(target)) {
        auto* other = static_cast<WalkerWork*>(CharacterWorkOf(target));
        if (other && other->lockedBy == marker) other->lockedBy = nullptr;
    } else if (EnemyWork* e = EnemyWorkOf(target)) {
        if (e->holder == marker) e->holder = nullptr;
    }
}

// Undoes what the lock set up: the owner's count, the aim pointer, the target's link and the place
// in the list. It must run once per marker, or the count falls too far.
void WalkerMarkerDrop(Task* marker, WalkerMarker* m, bool released) {
    WalkerWork* ww = WalkerOwnerOf(m);
    if (ww) {
        std::int16_t& count = released ? ww->releasedCount : ww->lockedCount;
        if (count > 0) --count;
        // The pointer leads into the marker's own record and would dangle once that is freed.
        if (ww->aimTargetPoint == &m->targetPoint) ww->aimTargetPoint = nullptr;
    }
    WalkerUnlinkTarget(marker, m);
    // A released marker sits in the bonus task's list, from which WalkerBonusSweep takes it.
    if (!released && ww) WalkerMarkerUnlink(ww, marker);
}

// ---- The tests of a candidate -------------------------------------------------------------

struct WalkerAim {
    KwVector origin;  // node point 9
    KwVector axis;    // node axis 11, 800 long
};

// Heading difference (Angle units, made positive) and distance from the aim line.
void WalkerAimOffsets(const WalkerAim& aim, const KwVector& t, int* h, float* line) {
    const KwVector d = VecSub(t, aim.origin);
    const auto toAngle = [](float z, float x) {
        // A full turn is 65536 units, so 0x2000 is 45 degrees.
        return static_cast<std::int32_t>(std::lround(std::atan2(z, x) * (65536.0 / (2.0 * 3.14159265358979))));
    };
    // The cast wraps the difference into half a turn either way: 0x7000 against -0x7000 gives
    // 0xE000, read as -0x2000, and the result is 0x2000.
    const std::int16_t diff = static_cast<std::int16_t>(toAngle(d.z, d.x) - toAngle(aim.axis.z, aim.axis.x));
    *h = diff < 0 ? -diff : diff;
    // An aim without length has no line, so the plain distance stands in and the division is
    // avoided.
    const float al = VecLength(aim.axis);
    if (al <= 0.0f) {
        *line = VecLength(d);
        return;
    }
    // Removing the part of d along the aim leaves the sideways distance: with the aim along x,
    // (30, 4, 3) leaves (0, 4, 3), which is 5. The line has no ends here; the heading is what
    // excludes targets behind.
    const KwVector u = VecScale(aim.axis, 1.0f / al);
    *line = VecLength(VecSub(d, VecScale(u, VecDot(d, u))));
}

// The score is the squared distance, so smaller is better, and 0 means refused. The reach is 400
// units (160000 squared).
float WalkerNormalScore(const WalkerAim& aim, const KwVector& t) {
    const float d2 = VecLengthSq(VecSub(t, aim.origin));
    if (d2 > 160000.0f) return 0.0f;
    int h = 0;
    float line = 0.0f;
    WalkerAimOffsets(aim, t, &h, &line);
    // Within 50 units the cone is wide (45 degrees) and the line narrow (30). Farther out the cone
    // closes to about 15 degrees while the line opens to 60.
    if (d2 <= 2500.0f) return h <= 0x2000 && line <= 30.0f ? d2 : 0.0f;
    return h <= 0xAAA && line <= 60.0f ? d2 : 0.0f;
}

float WalkerBoxScore(const WalkerAim& aim, const TaskWork* box, const KwVector& t) {
    const float d2 = VecLengthSq(VecSub(t, aim.origin));
    if (d2 > 160000.0f) return 0.0f;
    const KwVector half = {box->scale.x, box->scale.y, box->scale.z};
    // The sideways limit is the box's half diagonal but at least 60, a cheap refusal before the
    // exact box test. The heading is not tested for boxes.
    const float r = std::fmax(VecLength(half), 60.0f);
    int h = 0;
    float line = 0.0f;
    WalkerAimOffsets(aim, t, &h, &line);
    if (line > r) return 0.0f;
    const KwVector centre = {box->position.x, box->position.y, box->position.z};
    // Aims with the whole axis as a segment against the box, grown by 0.2 on each side.
    return WalkerSegmentBoxTest(aim.origin, VecAdd(aim.origin, aim.axis), 0.2f, centre, half) ? d2 : 0.0f;
}

float WalkerRivalScore(const WalkerAim& aim, int other) {
    Task* task = PlayerTaskAt(other);
    auto* rival = other >= 0 && other < PlayerArraySize ? static_cast<WalkerWork*>(PlayerCharacterWorks[other]) : nullptr;
    if (!task || !rival || WalkerDying(task) || !task->work || !task->work->collision) return 0.0f;
    const CollisionRecord* rec = task->work->collision;
    if (rec->shapeCount < 1) return 0.0f;
    const KwVector t = WalkerTargetCentre(task);
    const float d2 = VecLengthSq(VecSub(t, aim.origin));
    // A rival must be more than 50 and at most 500 units away.
    if (d2 > 250000.0f || d2 <= 2500.0f) return 0.0f;
    int h = 0;
    float line = 0.0f;
    WalkerAimOffsets(aim, t, &h, &line);
    // Stricter than for enemies: about 6 degrees and 30 units from the line.
    if (h > 0x444 || line > 30.0f) return 0.0f;
    // An existing lockedBy refuses a second marker. The code and attack tests are those
    // WalkerListWinner applies to enemies.
    if (rival->lockedBy || rec->shapes[0].code == 13 || ((rec->shapes[0].attack >> 2) & 3) >= 3) return 0.0f;
    if (rival->characterId != 6 && rival->characterId != 7) return 0.0f;
    if (rival->powerFlags & (PlayerPowerInvincible | PlayerPowerDead)) return 0.0f;
    return d2;
}

// The nearest acceptable candidate of one collision list (ties keep the first).
Task* WalkerListWinner(const WalkerAim& aim, int list, float* best) {
    Task* winner = nullptr;
    *best = WalkerNoCandidate;
    // The saved counts begin with list 2, so a smaller list number would index before the array.
    const int count = ColliEnemyCountSaved[list - 2];
    for (int i = 0; i < count && i < ColliListCapacity[list]; ++i) {
        Task* listed = ColliLists[list][i];
        if (!listed || !listed->work || !listed->work->collision) continue;
        CollisionRecord* rec = listed->work->collision;
        // The listed body gives the aim point, but the lock goes to the task that owns it.
        Task* owner = rec->owner;
        if (!owner || !owner->work || rec->shapeCount < 1) continue;
        const KwVector t = WalkerTargetCentre(listed);
        const float score = listed->work->objectClass == 23 ? WalkerBoxScore(aim, listed->work, t)
                                                            : WalkerNormalScore(aim, t);
        // The distance comparison precedes the state tests, yet best changes only after all have
        // passed, so a refused body can't hide an acceptable one.
        if (score <= 0.0f || score >= *best) continue;
        if (WalkerDying(owner) || WalkerParentDying(owner)) continue;
        const EnemyWork* e = EnemyWorkOf(owner);
        // A holder means a marker is already on this enemy, which keeps it to one marker.
        if (!e || e->holder || (e->flags & EW_DAMAGED)) continue;
        const CollisionShape& s = rec->shapes[0];
        if ((s.flags & ColliShapeDisabled) || s.code == 13 || ((s.attack >> 2) & 3) >= 3) continue;
        *best = score;
        winner = owner;
    }
    return winner;
}

} // namespace

// ---- The marker list ------------------------------------------------------------------------

WalkerMarker* WalkerMarkerOf(Task* marker) {
    // Reinterprets auxWork without a check, so the task must be known to be a marker, shot or
    // blast; WalkerBlastKillCount tests the object class for that reason.
    return marker ? reinterpret_cast<WalkerMarker*>(marker->auxWork) : nullptr;
}

// Adds at the tail, keeping the markers in the order they were locked. The marker's record must
// already hang on auxWork.
void WalkerMarkerAppend(WalkerWork* ww, Task* marker) {
    WalkerMarker* m = WalkerMarkerOf(marker);
    m->next = nullptr;
    if (!ww->markerList) {
        m->prev = nullptr;
        ww->markerList = marker;
        return;
    }
    Task* last = ww->markerList;
    while (WalkerMarkerOf(last)->next) last = WalkerMarkerOf(last)->next;
    WalkerMarkerOf(last)->next = marker;
    m->prev = last;
}

void WalkerMarkerUnlink(WalkerWork* ww, Task* marker) {
    WalkerMarker* m = WalkerMarkerOf(marker);
    if (!m) return;
    bool listed = false;
    // The links may belong to another list, such as the bonus task's, so membership is proved
    // first. Without it, a marker that isn't here could have its neighbours rewired.
    for (Task* t = ww->markerList; t; t = WalkerMarkerOf(t)->next) listed = listed || t == marker;
    if (!listed) return;
    if (ww->markerList == marker) ww->markerList = m->next;
    if (m->prev) WalkerMarkerOf(m->prev)->next = m->next;
    if (m->next) WalkerMarkerOf(m->next)->prev = m->prev;
    // Cleared links keep the marker from reaching former neighbours that may be freed before it.
    m->prev = m->next = nullptr;
}

// ---- Lock-on -------------------------------------------------------------------------------

void WalkerLockOnScan(WalkerWork* ww) {
    if (!ww->lockOnActive || ww->lockedCount >= WalkerMaxLocks) return;
    const int p = ww->playerNumber;
    Task* self = PlayerTaskAt(p);
    if (!self) return;
    const WalkerAim aim = {WalkerPoint(ww, 9), WalkerAxis(ww, 11)};
    float enemyScore = 0.0f, bossScore = 0.0f;
    Task* enemy = WalkerListWinner(aim, 2, &enemyScore);
    Task* boss = WalkerListWinner(aim, 3, &bossScore);
    Task* winner = enemy;
    float best = enemyScore;
    // A boss has to be strictly nearer; at equal distance the enemy keeps the lock.
    if (boss && (!enemy || bossScore < enemyScore)) {
        winner = boss;
        best = bossScore;
    }
    const int other = p == 0 ? 1 : 0;
    const float rival = WalkerRivalScore(aim, other);
    if (rival > 0.0f && (!winner || rival < best)) winner = PlayerTaskAt(other);
    if (!winner || !winner->work) return;
    // Classes 22 and 23 can win but get no marker, so while one of them is the nearest candidate
    // nothing farther away is locked.
    if (winner->work->objectClass == 22 || winner->work->objectClass == 23) return;

    // A child of the player's task, so WalkerParentDying also applies to it.
    Task* marker = TaskCreateChild(TaskWithWork, WalkerMarkerExec, self);
    if (!marker) return;
    auto* m = static_cast<WalkerMarker*>(MemCalloc(1, sizeof(WalkerMarker), WalkerSourceFile, 300));
    if (!m) {
        TaskFree(marker);
        return;
    }
    // Must precede WalkerMarkerAppend, which finds the record through auxWork.
    marker->auxWork = reinterpret_cast<AuxWork*>(m);
    m->owner = static_cast<std::int8_t>(p);
    m->target = winner;
    m->targetPoint = WalkerTargetCentre(winner);
    WalkerMarkerAppend(ww, marker);
    if (WalkerIsPlayerRecord(winner)) {
        // The link in the target blocks further markers on it and lasts until WalkerUnlinkTarget
        // cuts it.
        if (auto* rw = static_cast<WalkerWork*>(CharacterWorkOf(winner))) rw->lockedBy = marker;
    } else if (EnemyWork* e = EnemyWorkOf(winner)) {
        e->holder = marker;
    }
    ++ww->lockedCount;
    ww->sightHold = 1;
    ww->lastLockPoint = m->targetPoint;
    // WalkerLockOnHold spends the next seven steps on this pause and scans again on the eighth. A
    // full set of 32 locks thus needs at least 249 held steps, within the budget of 360.
    ww->lockPause = 7;
    marker->displayLate = WalkerMarkerDisplay;
    // Set once the count has been raised, so the destructor gives back exactly what was taken. The
    // early TaskFree above runs without it.
    marker->destructor = WalkerLockedMarkerDestructor;
    if (TaskWork* work = PlayerTaskWorkAt(p)) WalkerSound(work, 0x200F);
}

void WalkerLockOnHold(WalkerWork* ww) {
    TaskWork* work = PlayerTaskWorkAt(ww->playerNumber);
    if (ww->lockOnTime <= 0) return;  // held past the budget: the locked markers die
    --ww->lockOnTime;
    // Locked markers end in WalkerMarkerExec as soon as this flag is down.
    ww->lockOnActive = 1;
    if (ww->lockPause <= 0) {
        // Dropped before the scan, which raises it again if it finds a target.
        ww->sightHold = 0;
        WalkerLockOnScan(ww);
    } else {
        --ww->lockPause;
    }
    const KwVector from = WalkerPoint(ww, 9);
    // During the pause the line stays on the point just locked; otherwise it runs the full length
    // of the aim axis.
    const KwVector to = ww->sightHold ? ww->lastLockPoint : VecAdd(from, WalkerAxis(ww, 11));
    WalkerSightLineCreate(ww->playerNumber, &from, &to);
    if (work) SeRequestTimed(0x200E, work, 1, 0, 3);
}

void WalkerLockOnReleaseAll(WalkerWork* ww) {
    // Added and not assigned, because an earlier volley may still be flying: 3 in flight plus 5
    // locked make 8. Each released marker's destructor later takes one off.
    ww->releasedCount = static_cast<std::int16_t>(ww->releasedCount + ww->lockedCount);
    WalkerLockOnRelease(ww->playerNumber, ww->markerList);
    ww->lockedCount = 0;
    // The bonus task owns the list from here on, and the next lock starts a new one.
    ww->markerList = nullptr;
}

// ---- Markers --------------------------------------------------------------------------------

void WalkerLockedMarkerDestructor(Task* task) {
    if (WalkerMarker* m = WalkerMarkerOf(task)) WalkerMarkerDrop(task, m, false);
}

// Replaces the locked destructor at the release, so that the loss is taken from releasedCount.
void WalkerReleasedMarkerDestructor(Task* task) {
    if (WalkerMarker* m = WalkerMarkerOf(task)) WalkerMarkerDrop(task, m, true);
}

namespace {

// A false answer also proves that the owner's record and the target exist, which the callers rely
// on when they use both without further tests.
bool WalkerTargetLost(const WalkerMarker* m) {
    return !WalkerOwnerOf(m) || !m->target || GameFrameCount <= 1 || WalkerDying(m->target) ||
           WalkerParentDying(m->target);
}

void WalkerMarkerEnd(Task* task) {
    // The task is only marked here and lives on for a while, so its drawing is stopped by hand.
    task->displayLate = nullptr;
    TaskMarkFree(task);
}

// The marker's task turns into the shot: the routine and display change, while the record, list
// place and destructor stay. It therefore still counts as released until the shot or its blast
// ends.
void WalkerBecomeShot(Task* task, WalkerMarker* m, WalkerWork* ww) {
    TaskWork* work = task->work;
    const KwVector at = WalkerPoint(ww, 7);
    const KwVector dir = WalkerAxis(ww, 9);
    work->position = {at.x, at.y, at.z};
    // For a shot, scale holds the flight direction, which WalkerHomingShotExec reads and updates.
    work->scale = {dir.x, dir.y, dir.z};
    work->timer = 0;
    if (!work->collision) ColliInit(task, &WalkerShotShape, 1, 1);
    task->exec = WalkerHomingShotExec;
    task->displayLate = WalkerShotDisplay;
    if (TaskWork* owner = PlayerTaskWorkAt(m->owner))
        WalkerSound(owner, (ww->upgradeBits & (WalkerVorbexBlast | WalkerRuskoBlast)) ? 0x2011 : 0x2010);
    const float g = ww->characterId == 6 ? -0.1f : 0.1f;
    const KwVector drift = VecAdd(VecScale(dir, -1.0f), VecScale(Gravity.direction, g));
    WalkerLaunchPuff(m->owner, &drift, &at);
    ww->launchAngle = 0x4000;
    VibRequest(m->owner, 0, 25, 3);
}

} // namespace

void WalkerMarkerExec(Task* task) {
    WalkerMarker* m = WalkerMarkerOf(task);
    if (!m || !task->work) return;
    if (WalkerTargetLost(m)) {
        // A locked marker drops out of the list at once.
        if (!m->released && task->destructor) {
            // Called by hand so that count and list are right at once, then cleared so that
            // freeing the task doesn't drop the marker a second time.
            task->destructor(task);
            task->destructor = nullptr;
        }
        return WalkerMarkerEnd(task);
    }
    if (m->frame < 7) ++m->frame;
    WalkerWork* ww = WalkerOwnerOf(m);
    // Tested before the cancel conditions, so a marker already chosen for launch still becomes a
    // shot.
    if (m->fired) return WalkerBecomeShot(task, m, ww);
    // A released marker depends on markersAlive, a locked one on lockOnActive. Either ends without
    // a shot when its flag is down.
    if ((m->released && !ww->markersAlive) || (!m->released && !ww->lockOnActive)) {
        if (!m->released && task->destructor) {
            task->destructor(task);
            task->destructor = nullptr;
        }
        return WalkerMarkerEnd(task);
    }
    m->targetPoint = WalkerTargetCentre(m->target);
    if (!ww->aimTargetPoint) ww->aimTargetPoint = &m->targetPoint;
}

// ---- Homing shots and blasts -------------------------------------------------------------------

void WalkerHomingShotExec(Task* task) {
    WalkerMarker* m = WalkerMarkerOf(task);
    TaskWork* work = task->work;
    if (!m || !work) return;
    if (WalkerTargetLost(m)) return WalkerMarkerEnd(task);
    WalkerWork* ww = WalkerOwnerOf(m);
    m->targetPoint = WalkerTargetCentre(m->target);
    const KwVector pos = {work->position.x, work->position.y, work->position.z};
    KwVector dir = {work->scale.x, work->scale.y, work->scale.z};
    KwVector d = VecSub(m->targetPoint, pos);
    const bool rival = WalkerRivalBattle();
    if (VecLength(d) > 0.0f) {
        d = VecUnit(d);
        // With the target exactly behind, equal weights of 15 and 15 would cancel to a zero
        // vector. A tenth of gunSide breaks the tie and gives the shot a side to turn to.
        if (VecDot(d, dir) == -1.0f) d = VecAdd(d, VecScale(ww->gunSide, 0.1f));
        // The target's share of the 30 parts grows with flight time: at timer 10 it is 10 against
        // 20 for the old heading, and at 30 the shot points straight at the target. In a rival
        // battle it stops at 15.
        float w = std::fmin(static_cast<float>(work->timer), rival ? 15.0f : 30.0f);
        if (rival && work->timer > 15) {
            // Rounding can push the product slightly past 1, where acos would return NaN.
            const float c = std::fmax(-1.0f, std::fmin(1.0f, VecDot(VecUnit(dir), d)));
            const float limit = 0x38E * (2.0f * 3.14159265f / 65536.0f);
            // After 15 steps against a rival, the shot steers only while the target is within
            // about 5 degrees of its heading. Outside that the weight is 0 and it flies straight,
            // so a rival can dodge.
            w = std::acos(c) <= limit ? 15.0f : 0.0f;
        }
        const KwVector mixed = VecAdd(VecScale(d, w), VecScale(dir, 30.0f - w));
        if (VecLength(mixed) > 0.0f) dir = VecUnit(mixed);
    }
    work->scale = {dir.x, dir.y, dir.z};
    const KwVector next = VecAdd(pos, VecScale(dir, rival ? 1.7f : 5.0f));
    work->position = {next.x, next.y, next.z};
    WalkerShotTrail(m->owner);
    const CollisionRecord* rec = work->collision;
    bool hitOther = false;
    if (rec) {
        for (int i = 0; i < rec->hitCount && i < ColliHitSlots; ++i) {
            const Task* other = rec->hits[i].other;
            // Touching its own walker doesn't count, since the shot starts at him.
            if (other && other != PlayerTaskAt(m->owner)) hitOther = true;
        }
    }
    if (ObjectRangeCheck(task, 250000.0f) || hitOther) return WalkerMarkerEnd(task);
    if (VecLength(VecSub(m->targetPoint, next)) > 4.0f) {
        // In flight the shape is registered only against a player and after the first few steps. A
        // shot at an enemy goes unregistered until it becomes a blast.
        if (work->timer > 4 && WalkerIsPlayerRecord(m->target) && work->collision) ColliRegister(task);
        ++work->timer;
        return;
    }
    // Arrived.
    TaskWork* tw = m->target->work;
    if (tw->objectClass == 8) {
        WalkerRicochetCreate(m->owner, &dir, &next);
        WalkerMarkerEnd(task);
    } else if (ww->upgradeBits & (WalkerVorbexBlast | WalkerRuskoBlast)) {
        // From here scale no longer means a direction: x is the blast's current radius and y its
        // final one, as WalkerBlastExec reads them.
        work->scale = {2.0f, 50.0f, 0.0f};
        // Class 7 is how WalkerBlastKillCount recognises a blast among the hits.
        work->objectClass = 7;
        work->id = static_cast<std::uint8_t>(work->timer);
        if (work->collision && work->collision->shapeCount > 0) {
            std::uint32_t& flags = work->collision->shapes[0].flags;
            flags = TwoPlayerMode ? (flags & ~0x40000u) : (flags | 0x40000u);
        }
        task->exec = WalkerBlastExec;
        task->displayLate = WalkerBlastDisplay;
        if (work->collision) ColliRegister(task);
    } else {
        WalkerMarkerEnd(task);
    }
    // Reached from all three outcomes, the ricochet included. WalkerMarkerEnd has only marked the
    // task, so m and its target can still be used.
    tw->flags |= 0x4;
    if (!WalkerIsPlayerRecord(m->target)) {
        if (EnemyWork* e = EnemyWorkOf(m->target)) {
            e->attackerPlayer = m->owner;
            // The kinds a blast destroys at once mark it in their own flag bit.
            if (e->flags & EW_KIND_FLAG) ++m->kills;
        }
    }
}

void WalkerBlastExec(Task* task) {
    WalkerMarker* m = WalkerMarkerOf(task);
    TaskWork* work = task->work;
    if (!m || !work) return;
    // The target is not tested, because the blast goes on growing after the target has been
    // destroyed.
    if (!WalkerOwnerOf(m) || GameFrameCount <= 1) return WalkerMarkerEnd(task);
    // Growing from 2 to 50 by 3 takes 16 steps. The first 15 register the sphere at radii 5 to 47,
    // and the last one ends the blast.
    work->scale.x = StepFloatToward(work->scale.x, work->scale.y, 3.0f);
    if (work->collision && work->collision->shapeCount > 0) {
        // The shape and the record's overall radius have to grow together, or the collision would
        // work with two different sizes.
        work->collision->shapes[0].a = work->scale.x;
        work->collision->radius = work->scale.x;
    }
    if (ObjectRangeCheck(task, 250000.0f)) return;
    if (work->scale.x < work->scale.y) {
        if (work->collision) ColliRegister(task);
        ++work->timer;
    } else {
        WalkerMarkerEnd(task);
    }
}

// ---- Entry points of the enemies --------------------------------------------------------------

void WalkerHolderRelease(Task* marker) {
    if (WalkerMarker* m = WalkerMarkerOf(marker)) {
        Task* target = m->target;
        // With the target gone, WalkerUnlinkTarget has nothing to cut, and a marker or homing shot
        // ends at its next step through WalkerTargetLost. The pointer was saved above for the
        // status bits, which are cleared only for a released marker.
        m->target = nullptr;
        if (m->released && target && target->setStatus)
            target->setStatus->flags &= static_cast<std::uint16_t>(~(SetStatusAlive | SetStatusActive));
    }
}

void WalkerBlastKillCount(TaskWork* enemy) {
    const CollisionRecord* rec = enemy ? enemy->collision : nullptr;
    // lastMyShape is used as an index below, so it has to lie within the shapes.
    if (!rec || rec->lastMyShape < 0 || rec->lastMyShape >= rec->shapeCount || !rec->lastOther) return;
    // The same bit keeps a target out of the count in WalkerLockOnRelease.
    if (rec->shapes[rec->lastMyShape].flags & 0x800000u) return;
    for (int i = 0; i < rec->hitCount && i < ColliHitSlots; ++i) {
        Task* attacker = rec->hits[i].other;
        if (!attacker || !attacker->work || !attacker->work->collision || attacker->work->collision->kind != 1) continue;
        if (attacker->work->objectClass == 7)
            if (WalkerMarker* m = WalkerMarkerOf(attacker)) ++m->kills;
        // The first attacker of kind 1 settles the matter, blast or not, so one death credits at
        // most one marker.
        return;
    }
}

// ---- The release and the bonus -----------------------------------------------------------------

namespace {

struct WalkerBonusWork {
    Task* list;
    std::int8_t owner;
    // In hundreds of points; zero or less shows nothing.
    std::int16_t score;
    // Counts the wait after the last marker has left the list.
    std::int16_t frames;
};

WalkerBonusWork* WalkerBonusOf(Task* task) { return reinterpret_cast<WalkerBonusWork*>(task->auxWork); }

// Markers being freed leave the list; each of their blast kills climbs a rung.
void WalkerBonusSweep(WalkerBonusWork* b) {
    Task* t = b->list;
    while (t) {
        WalkerMarker* m = WalkerMarkerOf(t);
        // Read first, because unlinking clears the marker's own links.
        Task* next = m->next;
        if (WalkerDying(t) || WalkerParentDying(t)) {
            // A marker with two kills climbs two rungs, for instance from 6 over 8 to 10.
            for (int k = 0; k < m->kills; ++k) b->score = static_cast<std::int16_t>(WalkerBonusClimb(b->score));
            if (m->prev) WalkerMarkerOf(m->prev)->next = m->next;
            else b->list = m->next;
            if (m->next) WalkerMarkerOf(m->next)->prev = m->prev;
            m->prev = m->next = nullptr;
        }
        t = next;
    }
}

// The markers may outlive this task, so their links are cleared before the list is given up; none
// keeps a path to a neighbour that may be freed.
void WalkerBonusUnlinkAll(WalkerBonusWork* b) {
    Task* t = b->list;
    while (t) {
        WalkerMarker* m = WalkerMarkerOf(t);
        Task* next = m->next;
        m->prev = m->next = nullptr;
        t = next;
    }
    b->list = nullptr;
}

// The launch goes to the released marker nearest the walker not yet fired.
void WalkerBonusLaunch(WalkerBonusWork* b, WalkerWork* ww) {
    if (!ww->fireMarkerNow) return;
    const TaskWork* work = PlayerTaskWorkAt(b->owner);
    if (!work) return;
    const KwVector at = WalkerPos(work);
    WalkerMarker* nearest = nullptr;
    float best = 0.0f;
    for (Task* t = b->list; t; t = WalkerMarkerOf(t)->next) {
        WalkerMarker* m = WalkerMarkerOf(t);
        // Fired markers stay in the list until they end, so they have to be passed over here.
        if (m->fired) continue;
        const float d = VecLengthSq(VecSub(m->targetPoint, at));
        if (!nearest || d < best) {
            nearest = m;
            best = d;
        }
    }
    if (nearest) nearest->fired = 1;
    // The request is used up even if every marker had been fired, so it can't carry over to a
    // later volley.
    ww->fireMarkerNow = 0;
}

void WalkerBonusShow(WalkerBonusWork* b, bool voice) {
    if (b->score <= 0) return;
    TechniqueScoreShow(static_cast<std::int16_t>(b->score * 100));
    const CharacterWork* cw = b->owner >= 0 && b->owner < PlayerArraySize ? PlayerCharacterWorks[b->owner] : nullptr;
    if (voice && cw) {
        // Scores from 5 and from 15 raise the tier, and the two kinds use alternating line
        // numbers: a score of 8 is tier 1, so 1652 for Vorbex and 1653 for Rusko. Other kinds show
        // the score without a voice.
        const int tier = b->score >= 15 ? 2 : b->score >= 5 ? 1 : 0;
        int line = 0;
        if (cw->modelKind == WalkerKindVorbex) line = 1650 + 2 * tier;
        else if (cw->modelKind == WalkerKindRusko) line = 1651 + 2 * tier;
        if (line) VoiceRequest(1, line);
    }
    // Keeps WalkerBonusEnd from showing the same score again.
    b->score = 0;
}

// Ended early (marked free with a bonus still standing): the score shows without a voice.
void WalkerBonusEnd(Task* task) {
    WalkerBonusWork* b = WalkerBonusOf(task);
    if (b && task->exec == TaskFree) WalkerBonusShow(b, false);
}

} // namespace

// Turns the number of counted targets into the starting score: one gives 0, three give 2, nine
// give 10 and more than ten give 20. With none it is -1, so two blast kills are needed before
// anything shows.
int WalkerBonusStart(int counted) {
    static const std::int16_t ladder[] = {-1, 0, 1, 2, 3, 4, 5, 6, 8, 10, 15};
    return counted > 10 ? 20 : counted < 0 ? -1 : ladder[counted];
}

// Moves one rung up: three counted targets start at 2, and two blast kills take that over 3 to 4,
// shown as 400. The top rung and any value not in the table give 20.
int WalkerBonusClimb(int score) {
    static const std::int16_t rungs[] = {-1, 0, 1, 2, 3, 4, 5, 6, 8, 10, 15, 20};
    for (std::size_t i = 0; i + 1 < sizeof(rungs) / sizeof(rungs[0]); ++i)
        if (rungs[i] == score) return rungs[i + 1];
    return 20;
}

// Runs in two phases: while markers remain it collects kills and hands out launches; once the list
// is empty it waits until the 62nd step, shows the score and ends.
void WalkerTimeSubtractingTask(Task* task) {
    WalkerBonusWork* b = WalkerBonusOf(task);
    if (!b) return;
    const int p = b->owner;
    auto* ww = p >= 0 && p < PlayerArraySize ? static_cast<WalkerWork*>(PlayerCharacterWorks[p]) : nullptr;
    const TaskWork* work = PlayerTaskWorkAt(p);
    if (b->list) {
        if (!ww || !work || (ww->powerFlags & PlayerPowerDead) || work->mode == 15 || work->mode == 57) {
            // A walker hurt or killed before its shots land loses the bonus.
            WalkerBonusSweep(b);
            WalkerBonusUnlinkAll(b);
            b->score = 0;
            TaskMarkFree(task);
            return;
        }
        // Sweeping first keeps the launch from going to a marker that is already ending.
        WalkerBonusSweep(b);
        WalkerBonusLaunch(b, ww);
        return;
    }
    if (++b->frames >= 62) {
        WalkerBonusShow(b, true);
        TaskMarkFree(task);
    }
}

void WalkerLockOnRelease(int slot, Task* list) {
    Task* task = TaskCreateWithWork(5, "WalkerTimeSubtractingTask", WalkerTimeSubtractingTask, TaskWithWork);
    if (!task) return;
    auto* b = static_cast<WalkerBonusWork*>(MemCalloc(1, sizeof(WalkerBonusWork), WalkerSourceFile, 500));
    if (!b) return TaskFree(task);
    task->auxWork = reinterpret_cast<AuxWork*>(b);
    b->list = list;
    b->owner = static_cast<std::int8_t>(slot);
    // Drops dying markers before the count. This can change the head, so the loop starts from
    // b->list and not from the parameter.
    WalkerBonusSweep(b);
    int counted = 0;
    for (Task* t = b->list; t; t = WalkerMarkerOf(t)->next) {
        WalkerMarker* m = WalkerMarkerOf(t);
        const Task* target = m->target;
        const CollisionRecord* rec = target && target->work ? target->work->collision : nullptr;
        // Targets of class 8, from which shots ricochet, and those with the 0x800000 shape bit are
        // released like the others but add nothing to the score.
        if (rec && rec->shapeCount > 0 && !(rec->shapes[0].flags & 0x800000u) && target->work->objectClass != 8) {
            m->counted = 1;
            ++counted;
        }
        // The flag and the destructor change together: the flag tells WalkerMarkerExec what keeps
        // the marker alive, the destructor which count it leaves.
        m->released = 1;
        t->destructor = WalkerReleasedMarkerDestructor;
    }
    b->score = static_cast<std::int16_t>(WalkerBonusStart(counted));
    task->destructor = WalkerBonusEnd;
}

bool WalkerSegmentBoxTest(const KwVector& a, const KwVector& b, float radius, const KwVector& centre,
                          const KwVector& half) {
    // Slabs of the box grown by the radius; the segment is a parameter 0..1.
    const float from[3] = {a.x - centre.x, a.y - centre.y, a.z - centre.z};
    const float along[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float size[3] = {std::fabs(half.x) + radius, std::fabs(half.y) + radius, std::fabs(half.z) + radius};
    // Starting with 0 to 1 limits the test to the segment itself, so a box behind the start or
    // past the end is missed.
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces, where dividing would blow up: the segment either lies
        // between them all the way or misses the box.
        if (std::fabs(along[i]) < 1e-9f) {
            if (from[i] < -size[i] || from[i] > size[i]) return false;
            continue;
        }
        // Where the line enters and leaves this slab: from -40 to 60 across a box from -10 to 10,
        // that is 0.3 and 0.5. A segment running the other way gives them reversed, hence the
        // swap.
        float lo = (-size[i] - from[i]) / along[i];
        float hi = (size[i] - from[i]) / along[i];
        if (lo > hi) std::swap(lo, hi);
        t0 = std::fmax(t0, lo);
        t1 = std::fmin(t1, hi);
        // The latest entry lies past the earliest exit, so the segment is never inside all the
        // slabs at once. Touching exactly still counts as a hit.
        if (t0 > t1) return false;
    }
    return true;
}
