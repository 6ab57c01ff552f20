// Timed link chains and hidden animal spots: two invisible volumes. A chain
// runs while each next zone is reached inside the previous zone's limit; the
// last zone reached shows its reward when its own limit runs out. An animal
// spot offers the call action to the nearest player standing in it.
#include "src/OBJECT/StageZones.h"

#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <array>
#include <cmath>

std::int8_t CurrentLinkNumber = -1;

namespace {

constexpr std::array<std::int16_t, 11> LinkZoneRewards = {0, 100, 200, 300, 400, 500, 600, 800, 1000, 1500, 2000};

const CollisionShape LinkBoxShape = {0, ColliFormSlope, 0xF0, 0, 0x382000, {0, 0, 0}, 1, 1, 1, 0, 0, 0, 0};
const CollisionShape LinkSphereShape = {0, ColliFormSphere, 0xF0, 0, 0x382000, {0, 0, 0}, 1, 1, 1, 0, 0, 0, 0};

bool LinkZoneDone(const Task* task) { return task->setStatus && task->setStatus->state != 0; }

void LinkZoneEnd(Task* task) {
    if (task->setStatus) task->setStatus->state = 1;
    task->exec = TaskFree;
}

void LinkZoneDestruct(Task* task) {
    const TaskWork* w = task->work;
    if (w && w->mode == 1 && CurrentLinkNumber == static_cast<std::int8_t>(w->subMode)) CurrentLinkNumber = -1;
}

void LinkZoneRun(Task* task) {
    TaskWork* w = task->work;
    // A running zone keeps its clock even with nobody near.
    if (w->mode != 1 && ObjectRangeCheckDefault(task)) return;
    if (LinkZoneDone(task)) return;
    const auto number = static_cast<std::int8_t>(w->subMode);
    if (w->mode == 0) {
        if (ColliGetPlayerHitTask(task) && CurrentLinkNumber == number - 1) {
            CurrentLinkNumber = number;
            w->mode = 1;
        }
        ColliRegister(task);
        return;
    }
    if (CurrentLinkNumber != number) {  // the chain moved on or was reset
        LinkZoneEnd(task);
        return;
    }
    if (w->timer == 0) {
        LinkZoneEnd(task);
        CurrentLinkNumber = -1;
        const std::int16_t points = LinkZoneReward(w->id);
        if (points != 0) TechniqueScoreShow(points);
        return;
    }
    --w->timer;
    ColliRegister(task);
}

void AnimalSpotRun(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const int p = PlayerNearest(&at);
    const TaskWork* pw = PlayerTaskWorkAt(p);
    if (!pw) return;
    // The player's position in the spot's frame, each axis in units of its half size.
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, -w->rotation[1]);
    kwRotateMatrixX(&m, -w->rotation[0]);
    const KwVector d = {pw->position.x - w->position.x, pw->position.y - w->position.y,
                        pw->position.z - w->position.z};
    KwVector local;
    kwTransformVector(&d, &local, &m);
    const float hx = w->scale.x + 10.0f, hy = w->scale.y + 10.0f, hz = w->scale.z + 10.0f;
    // A half size of 0 makes an empty spot instead of a division by zero.
    if (hx == 0.0f || hy == 0.0f || hz == 0.0f) return;
    local.x /= hx;
    local.y /= hy;
    local.z /= hz;
    const bool inside = (w->rotation[2] & 1)
                            ? (std::fabs(local.x) < 1.0f && std::fabs(local.y) < 1.0f && std::fabs(local.z) < 1.0f)
                            : (local.x * local.x + local.y * local.y + local.z * local.z < 1.0f);
    if (!inside) return;
    CharacterWork* cw = PlayerCharacterWorks[p];
    if (!cw) return;
    if (cw->takenIcon == AnimalSpotCode) {
        cw->takenIcon = 0;
        MinimalPopOut(((w->rotation[2] >> 4) & 15) % 3, w->position.x, w->position.y, w->position.z);
        if (task->setStatus) {
            task->setStatus->flags |= SetStatusKeepRestart;  // used up for good
            ObjectDeletePermanent(task);
        } else {
            task->exec = TaskFree;
        }
        return;
    }
    cw->actionIcon = AnimalSpotCode;
}

} // namespace

std::int16_t LinkZoneReward(int index) {
    return index >= 0 && index < static_cast<int>(LinkZoneRewards.size()) ? LinkZoneRewards[index] : 0;
}

void LinkZoneExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const bool sphere = (w->rotation[2] & 1) != 0;
    if (!w->collision && !ColliInit(task, sphere ? &LinkSphereShape : &LinkBoxShape, 1, 4)) return;
    w->timer = static_cast<std::uint16_t>(w->rotation[0]);
    w->subMode = static_cast<std::uint8_t>((w->rotation[1] >> 4) & 15);
    const int reward = w->rotation[1] & 15;
    w->id = static_cast<std::uint8_t>(reward > 10 ? 0 : reward);
    w->rotation[0] = 0;
    w->rotation[1] &= ~0xFF;
    w->rotation[2] &= ~0xFF;
    CollisionShape& s = w->collision->shapes[0];
    s.a = w->scale.x;
    s.b = w->scale.y;
    s.c = w->scale.z;
    if (!sphere) s.angZ = w->rotation[2];
    ColliCalcRadius(task);
    w->mode = 0;
    task->display = EmptyFunc;
    task->destructor = LinkZoneDestruct;
    task->exec = LinkZoneRun;
}

void AnimalSpotExec(Task* task) {
    if (task->setStatus && (task->setStatus->flags & SetStatusKeepRestart)) {
        ObjectDeletePermanent(task);
        return;
    }
    if (ObjectRangeCheckDefault(task)) return;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    task->exec = AnimalSpotRun;
}
