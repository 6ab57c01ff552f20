// Small routines the robot kinds share: the body frame, the home leash, the
// turning between home and player, the hover patrol and the homing bombs'
// steering; and the texture keepers of the enemy weapons and effects.
#include "src/Enemy/Enemy.h"

#include "graphics/kw/KwMatrix.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"
#include "platform/texlist/TexList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// What a keeper task remembers: the pointer it clears and the list it releases.
struct EnemyTexKeeperRecord {
    // Address of the caller's own pointer. It must outlive the task, because the release reads and
    // writes through it.
    Task** keeper;
    KwTexList* list;
};

// Runs as the keeper task's destructor. The caller's pointer is cleared only while it still names
// this task, so one that names another task stays. Nulling the record makes a second call return
// at once.
void EnemyTexKeeperRelease(Task* task) {
    auto* rec = static_cast<EnemyTexKeeperRecord*>(task->userData.pointer);
    if (!rec) return;
    TexListRelease(rec->list);
    if (*rec->keeper == task) *rec->keeper = nullptr;
    delete rec;
    task->userData.pointer = nullptr;
}

// The work areas hold floats in integer words; copying the bytes keeps the exact bits, where a
// cast would convert the value.
float RobotWordFloat(std::uint32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof f);
    return f;
}
std::uint32_t RobotFloatWord(float f) {
    std::uint32_t word;
    std::memcpy(&word, &f, sizeof word);
    return word;
}

// A turn toward `wanted` by at most `step` (the whole way within the step).
Angle RobotTurnToward(Angle current, Angle wanted, Angle step) {
    // Cutting the difference to 16 signed bits picks the shorter way round: from 0xFF00 to 0x0100
    // it is +0x200, not -0xFE00.
    const auto diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(wanted - current));
    if (diff > step) return current + step;
    if (diff < -step) return current - step;
    return wanted;
}

// Converting a NaN or infinity to an integer is undefined, so such values become 0.
Angle RobotAngleOf(double radians) {
    return std::isfinite(radians) ? static_cast<Angle>(radians * kKwAnglePerRadian) : 0;
}

} // namespace

// A keeper that is already set means the list is loaded, so repeated calls do nothing. Without an
// archive the list is loaded by its names.
void EnemyTexKeep(Task** keeper, KwTexList* list, const char* archive) {
    if (!keeper || !list || *keeper) return;
    if (archive)
        TexArchiveLoad(archive, list);
    else
        TexListLoadByNames(list);
    Task* task = TaskCreate(0, EmptyFunc, "ManTex");
    // With no task to release the list later, it is released here; `keeper` stays null and a later
    // call tries again.
    if (!task) {
        TexListRelease(list);
        return;
    }
    task->userData.pointer = new EnemyTexKeeperRecord{keeper, list};
    task->destructor = EnemyTexKeeperRelease;
    *keeper = task;
}

// Every axis other than 0 shares word 2, and the setter below uses the same choice.
float RobotAcceleration(const EnemyWork* e, int axis) { return RobotWordFloat(e->scratch[axis == 0 ? 0 : 2]); }
void RobotSetAcceleration(EnemyWork* e, int axis, float value) { e->scratch[axis == 0 ? 0 : 2] = RobotFloatWord(value); }
// The radius around home, kept as float bits and used by both the leash and the hover patrol.
float RobotHomeRange(const EnemyWork* e) { return RobotWordFloat(e->kindData[4]); }
void RobotSetHomeRange(EnemyWork* e, float range) { e->kindData[4] = RobotFloatWord(range); }

// Turns a direction from the body's frame into the world's by yaw alone; pitch and roll are
// ignored. At a yaw of 0x4000, (1, 0, 0) becomes (0, 0, -1).
void OrpelBodyDirection(const TaskWork* work, const KwVector* direction, KwVector* out) {
    if (!work || !direction || !out) return;
    const float c = kwGetCosine(work->rotation[1]), s = kwGetSine(work->rotation[1]);
    // The copy allows `out` and `direction` to be the same vector.
    const KwVector d = *direction;
    *out = {c * d.x + s * d.z, d.y, c * d.z - s * d.x};
}

void OrpelBodyPoint(const TaskWork* work, const KwVector* point, KwVector* out) {
    if (!work || !point || !out) return;
    OrpelBodyDirection(work, point, out);
    out->x += work->position.x;
    out->y += work->position.y;
    out->z += work->position.z;
}

void OrpelHomeLeash(TaskWork* work, EnemyWork* e) {
    if (!work || !e || GameFreeze) return;
    const float dx = work->position.x - e->home[0], dy = work->position.y - e->home[1],
                dz = work->position.z - e->home[2];
    const float range = RobotHomeRange(e);
    // Compares squares, which saves the root and makes the sign of the range irrelevant.
    if (dx * dx + dy * dy + dz * dz > range * range) {
        work->flags |= RobotReturning;
        const float r = EnemyRandomUnit();
        // Between 90 and 210 steps. It is drawn anew on each step outside the range, so the
        // countdown starts only once the robot is back inside.
        e->uvU = static_cast<std::int16_t>((r * 2.0f + 1.5f) * 60.0f);
        return;
    }
    const std::int16_t was = e->uvU;
    e->uvU = static_cast<std::int16_t>(was - 1);
    // The robot keeps returning until the count is used up, which carries it well inside the
    // border instead of turning at its edge. Resetting to 0 stops the counter from running on
    // downward.
    if (was <= 0) {
        work->flags &= static_cast<std::uint16_t>(~RobotReturning);
        e->uvU = 0;
    }
}

void OrpelDestructor(Task* task) {
    if (!task) return;
    EnemyDestructor(task);
    // Stops the sounds this task owns, so they do not play on after it.
    SeStopByOwner(task);
}

// If the nearest player has no work the answer is -1; the other player is not tried.
int EnemyNearestLivePlayer(const KwVector* point) {
    if (!point) return -1;
    const int p = PlayerNearest(point);
    return PlayerTaskWorkAt(p) ? p : -1;
}

void EnemyTurnHomeOrPlayer(TaskWork* work, EnemyWork* e) {
    if (!work || !e || GameFreeze) return;
    // The way home comes first: a returning robot ignores a player nearby.
    if (work->flags & RobotReturning) {
        EnemyTurnToHome(e, work);
        return;
    }
    if (!(work->flags & RobotPlayerNear)) return;
    const KwVector at = {work->position.x, work->position.y, work->position.z};
    const int p = EnemyNearestLivePlayer(&at);
    if (p == 0 || p == 1) EnemyTurnToPlayer(e, work, p);
}

void EnemyHoverPatrolMove(EnemyWork* e, TaskWork* work) {
    if (!e || !work || GameFreeze) return;
    const float range = RobotHomeRange(e);
    // With a range under 10 the robot does not travel and only holds its height.
    if (std::fabs(range) >= 10.0f) {
        // The lower limit keeps it moving along its own x axis: a negative acceleration slows it
        // to 0.1 but never reverses it. The sideways speed below has no such limits.
        e->velocity[0] = std::clamp(e->velocity[0] + RobotAcceleration(e, 0), 0.1f, 0.4f);
        e->velocity[2] += RobotAcceleration(e, 2);
        const float c = kwGetCosine(work->rotation[1]), s = kwGetSine(work->rotation[1]);
        work->position.x += c * e->velocity[0] + s * e->velocity[2];
        work->position.z += c * e->velocity[2] - s * e->velocity[0];
    }
    // Set before the clamp, which counts height in the distance; at home height only x and z
    // matter.
    work->position.y = e->home[1];
    EnemyClampToHome(e, work, std::fabs(range));
}

void HomingBombSteer(TaskWork* work, KwVector* velocity) {
    if (!work || !velocity) return;
    const KwVector at = {work->position.x, work->position.y, work->position.z};
    const int p = EnemyNearestLivePlayer(&at);
    Angle pitch = 0, heading = work->rotation[1];
    if (p >= 0) {
        KwVector target;
        ColliShapeWorldPos(PlayerTaskWorkAt(p), 0, &target);
        const float dx = target.x - at.x, dy = target.y - at.y, dz = target.z - at.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // At distance 0 there is no direction to the target, so the heading stays and the pitch
        // levels out.
        if (d != 0.0f) {
            pitch = RobotAngleOf(std::asin(std::clamp(dy / d, -1.0f, 1.0f)));
            // z is negated to match the -sh in the velocity below, so the bomb really flies toward
            // the target.
            heading = RobotAngleOf(std::atan2(at.z - target.z, target.x - at.x));
        }
    }
    // Without a player the bomb keeps its course.
    if (p >= 0) {
        // About 5.6 degrees a step in pitch but only 1.4 in heading, so a player can escape
        // sideways more easily than by height.
        work->rotation[0] = RobotTurnToward(work->rotation[0], pitch, 0x400);
        work->rotation[1] = RobotTurnToward(work->rotation[1], heading, 0x100);
    }
    // (2.4, 0, 0) turned about z by the pitch, then about y by the heading.
    const float cp = kwGetCosine(work->rotation[0]), sp = kwGetSine(work->rotation[0]);
    const float ch = kwGetCosine(work->rotation[1]), sh = kwGetSine(work->rotation[1]);
    // Only turns a vector of length 2.4, so the speed is the same at every angle.
    const float fx = 2.4f * cp, fy = 2.4f * sp;
    *velocity = {ch * fx, fy, -sh * fx};
}

// A rising shot gets a negative pitch: straight up is minus a quarter turn. A shot at rest gets 0,
// which also avoids the division by zero.
Angle EnemyShotPitch(const float* v) {
    const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(speed > 0.0f)) return 0;
    return RobotAngleOf(std::asin(std::clamp(-v[1] / speed, -1.0f, 1.0f)));
}

// Heading 0 points along +z, and (1, 0, 0) gives a quarter turn. This differs from EnemyHeading,
// where +x is 0.
Angle EnemyShotHeading(const float* v) { return RobotAngleOf(std::atan2(v[0], v[2])); }

float EnemyRandomUnit() { return static_cast<float>(GameRand()) / 32768.0f; }

// Hands out a task that has its work area, or null. With a parent the shot becomes its child.
Task* EnemyShotTaskCreate(Task* parent, TaskFunc exec, const char* name) {
    Task* task = parent ? TaskCreateChild(TaskWithWork, exec, parent) : TaskCreateWithWork(3, name, exec, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    // Creating a child takes no name, so it is set here for both cases.
    task->name = name;
    return task;
}
