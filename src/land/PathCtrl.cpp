// The path manager and the path-control tasks that put players onto paths.
#include "src/land/Land.h"

#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

#include <cmath>

// Set by PathManagerInit and set back to null by the manager's destructor, so it does not outlive
// the task.
Task* PathManagerTask = nullptr;

namespace {

constexpr const char* PathCtrlSourceFile = "..\\..\\src\\pathctrl.c";

void PathManagerDestructor(Task*) { PathManagerTask = nullptr; }

// A cheap test that spares distant players the search over the path's points. The bounds
// themselves count as inside.
bool PathInBox(const PathCtrlWork* w, const TaskWork* p) {
    return p->position.x >= w->boxMin.x && p->position.x <= w->boxMax.x && p->position.y >= w->boxMin.y &&
           p->position.y <= w->boxMax.y && p->position.z >= w->boxMin.z && p->position.z <= w->boxMax.z;
}

KwVector PathPlayerPosition(const TaskWork* p) { return {p->position.x, p->position.y, p->position.z}; }

// Some point other than the last strictly within 40 units of the player.
bool PathNearSomePoint(const PathData* path, const TaskWork* p) {
    const KwVector at = PathPlayerPosition(p);
    // A path of fewer than two points never matches.
    for (int i = 0; i + 1 < path->pointCount; ++i) {
        KwVector v;
        PathGetPoint(path, i, &v);
        const float dx = v.x - at.x, dy = v.y - at.y, dz = v.z - at.z;
        // Comparing squares saves the root: at 39 units 1521 is below 1600, while at exactly 40
        // the test fails.
        if (dx * dx + dy * dy + dz * dz < 40.0f * 40.0f) return true;
    }
    return false;
}

// The player must have flag 0x4000 clear and the stick pushed.
bool PathPlayerEligible(int n, const TaskWork* p) {
    return !(p->flags & 0x4000u) && StickStrength[n] != 0.0f;
}

PlayerPathState PathPlayerState(int n) {
    PlayerPathState s;
    PlayerPath(n, s);
    return s;
}

// Sub-modes 36 and 37 keep a player from being attached by the controls that ask this.
bool PathActionFree(const TaskWork* p) { return p->subMode != 36 && p->subMode != 37; }

// The rules every control shares: let go of players that left the path, count the
// wait of the others and run the attach test once it has run out.
template <class Attach>
void PathCtrlCommon(Task* task, int wait, Attach&& attach) {
    PathCtrlWork* w = PathCtrlWorkOf(task);
    if (!w || !w->path) return;
    for (int n = 0; n < 2; ++n) {
        TaskWork* p = PlayerTaskWorks[n];
        if (!p) continue;
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << n);
        if (w->players & bit) {
            // Flag 0x2000 on the player marks a path ride. Once it is clear, the bit goes and the
            // timer restarts from 0, so the same control cannot grab the player again before the
            // full wait has passed.
            if (!(p->flags & 0x2000u)) {
                w->timer[n] = 0;
                w->players &= static_cast<std::uint8_t>(~bit);
            }
            continue;
        }
        // The timer stops at wait and a failed test does not reset it, so once the wait is over
        // the test runs on every call. The count advances whether or not the player is inside the
        // box.
        if (w->timer[n] < wait) ++w->timer[n];
        if (w->timer[n] < wait) continue;
        if (!PathInBox(w, p)) continue;
        if (attach(n, p)) w->players |= bit;
    }
}

// w->path must be set by now, since the box is computed here once. The margin has to be at least
// the distance at which the control attaches, or the box would turn away players the attach test
// accepts.
void PathCtrlSetUp(PathCtrlWork* w, std::int16_t timer, float margin, std::uint8_t mode) {
    w->timer[0] = w->timer[1] = timer;
    w->players = 0;
    PathBoundingBox(w->path, margin, &w->boxMax, &w->boxMin);
    w->mode = mode;
}

void PathCtrlNear(Task* task, bool fast) {
    PathCtrlWork* w = PathCtrlWorkOf(task);
    if (!w || !w->path) return;
    // Mode 0 comes from the zeroed work block and marks the first run. The timers start at 0 here,
    // so even the first attach waits 60 calls.
    if (w->mode == 0) PathCtrlSetUp(w, 0, 40.0f, 1);
    PathCtrlCommon(task, 60, [&](int n, TaskWork* p) {
        if (!PathNearSomePoint(w->path, p)) return false;
        // A player who is not eligible still passes while the action timer is non-zero.
        if (!PathPlayerEligible(n, p) && PathPlayerState(n).actionTimer == 0) return false;
        if (fast && !PathActionFree(p)) return false;
        if (fast) {
            PlayerPathAction1(n, w->path);
        } else {
            PlayerPathAction17(n, w->path);
        }
        return true;
    });
}

} // namespace

// Returns 0 only if the manager task cannot be created. A null list still creates the manager, and
// a path whose control task fails is skipped.
std::int32_t PathManagerInit(PathData** list) {
    Task* manager = TaskCreateWithWork(0, "ManagePath", EmptyFunc, TaskWithWork);
    if (!manager) return 0;
    manager->destructor = PathManagerDestructor;
    PathManagerTask = manager;
    for (PathData** p = list; p && *p; ++p) {
        if (!(*p)->control) continue;
        // The path is filled in after the task exists. Each control returns early while its path
        // is null, so this must be set before a control can do anything.
        if (Task* control = PathCtrlCreate((*p)->control)) PathCtrlWorkOf(control)->path = *p;
    }
    return 1;
}

Task* PathCtrlCreate(TaskFunc exec) {
    Task* task = TaskCreate(0, exec, "exec");
    if (!task) return nullptr;
    // Zeroed memory matters: mode 0 requests set-up, a null path keeps the control idle, and no
    // player bit is set.
    auto* work = static_cast<PathCtrlWork*>(MemCalloc(1, sizeof(PathCtrlWork), PathCtrlSourceFile, 60));
    if (!work) {
        // Without its work block the task would have nothing to run on, so it is freed and the
        // caller gets null.
        TaskFree(task);
        return nullptr;
    }
    // The slot is typed for another record; PathCtrlWorkOf casts it back, so both casts must stay
    // in step.
    task->auxWork = reinterpret_cast<AuxWork*>(work);
    return task;
}

void PathCtrlNearPoint(Task* task) { PathCtrlNear(task, false); }
void PathCtrlNearPointFast(Task* task) { PathCtrlNear(task, true); }

// Runs once: it prepares the work, then puts PathCtrlOriented in its own place. The timers start
// at 12, the full wait, so a player can attach at once; only after letting go does the wait of 12
// calls apply.
void PathCtrlOrientedUp(Task* task) {
    PathCtrlWork* w = PathCtrlWorkOf(task);
    if (!w || !w->path) return;
    PathCtrlSetUp(w, 12, 50.0f, 1);
    w->up = {0.0f, 1.0f, 0.0f};
    task->exec = PathCtrlOriented;
}

// Same hand-over for a path whose up points down. The mode set here is recomputed by each run of
// PathCtrlOriented.
void PathCtrlOrientedDown(Task* task) {
    PathCtrlWork* w = PathCtrlWorkOf(task);
    if (!w || !w->path) return;
    PathCtrlSetUp(w, 12, 50.0f, 2);
    w->up = {0.0f, -1.0f, 0.0f};
    task->exec = PathCtrlOriented;
}

void PathCtrlOriented(Task* task) {
    PathCtrlWork* w = PathCtrlWorkOf(task);
    if (!w || !w->path) return;
    const KwVector g = GravityDirection();
    // Mode 1 means the path's up runs against gravity or across it. With gravity {0, -1, 0}, an up
    // of {0, 1, 0} gives -1 and mode 1, and {0, -1, 0} gives 1 and mode 2. Recomputing on each
    // call follows a change of gravity.
    w->mode = (w->up.x * g.x + w->up.y * g.y + w->up.z * g.z <= 0.1f) ? 1 : 2;
    PathCtrlCommon(task, 12, [&](int n, TaskWork* p) {
        const PlayerPathState s = PathPlayerState(n);
        if (!PathActionFree(p)) return false;
        const KwVector at = PathPlayerPosition(p);
        if (w->mode == 1) {
            // A player moving upwards is not caught unless the action timer is running.
            if (!(s.actionTimer > 0 || s.localVelocity.y <= 0.0f)) return false;
            float limit = 4.0f;
            // The reach is 4 units by default, 6.5 while the action timer is non-zero, and 8 on
            // the listed stages, for stage 6 only when the ground height is at or below -1000000.
            if (s.actionTimer != 0) limit = 6.5f;
            else if (StageNumber == 30 || StageNumber == 40 || StageNumber == 65 ||
                     (StageNumber == 6 && s.bodyGroundHeight <= -1000000.0f))
                limit = 8.0f;
            float along = 0.0f;
            if (PathNearestPoint(w->path, &at, nullptr, &along) > limit) return false;
            // Keeps the start just short of the end: on a path of length 200 it becomes 199.99.
            if (along >= w->path->totalLength) along = w->path->totalLength - 0.01f;
            PlayerPathAction31(n, w->path, along);
            return true;
        }
        // Measures from 9 units against gravity instead of from the player's position: with
        // gravity {0, -1, 0} that is 9 higher in y.
        const KwVector above = {at.x - 9.0f * g.x, at.y - 9.0f * g.y, at.z - 9.0f * g.z};
        float along = 0.0f;
        if (PathNearestPoint(w->path, &above, nullptr, &along) > 4.0f) return false;
        PlayerPathAction32(n, w->path, along);
        return true;
    });
}

// Pushes current riders first and attaches new ones afterwards. A rider whose flag is cleared in
// the first loop is thus released by PathCtrlCommon in the same call.
void PathCtrlCurrent(Task* task) {
    PathCtrlWork* w = PathCtrlWorkOf(task);
    if (!w || !w->path) return;
    if (w->mode == 0) PathCtrlSetUp(w, 0, 100.0f, 1);
    const PathData* path = w->path;
    // Players riding this current are pushed along it.
    for (int n = 0; n < 2; ++n) {
        TaskWork* p = PlayerTaskWorks[n];
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << n);
        if (!p || !(w->players & bit)) continue;
        const PlayerPathState s = PathPlayerState(n);
        if (!(p->flags & 0x2000u) || s.path != path) continue; // let go below
        if (!(s.bodyFlagsAbovePrev & 0x2002u)) continue;
        const KwVector at = PathPlayerPosition(p);
        KwVector nearest;
        float along = 0.0f;
        PathNearestPoint(path, &at, &nearest, &along);
        PathPosition r = {};
        r.distance = along;
        // The ride ends at either end of the path: only a nearest point strictly inside it keeps
        // the player.
        if (!(along > 0.0f && along < path->totalLength) || !PathCalcPosition(path, &r)) {
            p->flags &= static_cast<std::uint16_t>(~0x2000u);
            continue;
        }
        KwVector offset = {nearest.x - at.x, nearest.y - at.y, nearest.z - at.z};
        const float l = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        // Beyond 1 unit from the path the offset becomes a unit pull towards it. Nearer than that
        // the path direction replaces it, so the push points purely along the path.
        offset = l > 1.0f ? KwVector{offset.x / l, offset.y / l, offset.z / l} : r.direction;
        const KwVector& v = s.localVelocity;
        // The faster the player, the weaker the push. At speed 0 the formula gives 10, capped to 4
        // and tripled to 12; at speed 8 it gives about 0.5, so about 1.5. The 0.01 prevents a
        // division by zero.
        float f = 1.0f / std::sqrt(0.5f * std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) + 0.01f);
        if (f > 4.0f) f = 4.0f;
        f *= 3.0f;
        const KwVector push = {f * (r.direction.x + offset.x), f * (r.direction.y + offset.y),
                               f * (r.direction.z + offset.z)};
        // Stage 65 sets the push as the velocity itself, and stage 34 ignores it for a small fixed
        // velocity along the path.
        if (StageNumber == 65) {
            PlayerSetVelocity(n, push.x, push.y, push.z);
        } else if (StageNumber == 34) {
            PlayerSetWorldVelocity(n, {r.direction.x * 0.05f, r.direction.y * 0.05f, r.direction.z * 0.05f});
        } else {
            PlayerPathCurrentPush(n, push);
        }
    }
    PathCtrlCommon(task, 10, [&](int n, TaskWork* p) {
        const PlayerPathState s = PathPlayerState(n);
        if (!PathActionFree(p)) return false;
        if (GameFreeze) return false;
        // Already carried by another current.
        const auto* riding = static_cast<const PathData*>(s.path);
        if ((p->flags & 0x2000u) && riding && riding->control == PathCtrlCurrent) return false;
        if (!(s.bodyFlagsAbovePrev & 0x2002u)) return false;
        // In mode 6 the hold counter must exceed 4; other modes pass at once.
        if (!(s.holdCounter > 4 || p->mode != 6)) return false;
        // In modes 69 and 70 only a player with a non-zero controlId is taken.
        if (!(s.controlId != 0 || (p->mode != 69 && p->mode != 70))) return false;
        const KwVector at = PathPlayerPosition(p);
        // The same 100 units as the box margin, so the box excludes nobody this test would accept.
        if (PathNearestPoint(path, &at, nullptr, nullptr) > 100.0f) return false;
        PlayerPathAction35(n, path);
        return true;
    });
}
