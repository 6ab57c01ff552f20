// The invisible volumes players hide in: "HIDECOLI" keeps player 1 from the
// guards' eyes, "HIDELIGHT" does that too and draws whoever stands in it with
// the stage's dark light. The volumes only note who touches them; two
// managers at level 1 publish the notes one update later.
#include "src/stg26_Nestrun/Stage26Internal.h"

#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/set/SetObject.h"
#include "src/stg26_Nestrun/ColliHitByPlayerMain.h"

std::int32_t NestrunHideCollect[2] = {};
std::int32_t NestrunHideCurrent[2] = {};
std::int32_t NestrunDarkCollect[2] = {};
std::int32_t NestrunDarkCurrent[2] = {};

namespace {

// The shape of each kind: box, sphere, two cylinders. The volumes push no one
// and only their own hits are kept (the player is not told of them).
CollisionShape HideShape(int kind, bool dark) {
    CollisionShape s{};
    s.code = 0;
    switch (kind) {
    case 0: s.form = ColliFormBox; break;
    case 1: s.form = ColliFormSphere; break;
    default: s.form = ColliFormCylinder; break;
    }
    s.solidMask = kind == 3 ? 0x70 : 0xF0;
    s.attack = 0;
    s.flags = kind == 3 ? 0u : ColliShapeNoReportOther;
    (void)dark;
    return s;
}

void HideInit(Task* task, bool dark) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const int kind = w->rotation[2] & 3;
    w->timer = static_cast<std::uint16_t>(kind);
    w->rotation[0] = 0;
    w->rotation[2] &= ~0xFF;
    CollisionShape shape = HideShape(kind, dark);
    shape.a = w->scale.x;
    shape.b = w->scale.y;
    shape.c = w->scale.z;
    if (kind == 0) shape.angZ = w->rotation[2];
    if (!ColliInit(task, &shape, 1, 4)) return;
    ColliCalcRadius(task);
    task->exec = dark ? HideLightExec : HideColiExec;
    task->display = EmptyFunc;
}

void HideExec(Task* task, std::int32_t* collect) {
    if (ObjectRangeCheckDefault(task)) return;
    const CollisionRecord* record = task->work ? task->work->collision : nullptr;
    for (int p = 0; p < 2; ++p)
        if (ColliHitByPlayerMain(record, p)) collect[p] = 1;
    ColliRegister(task);
}

Task* ManagerCreate(TaskFunc exec, const char* name) {
    Task* task = TaskCreateWithWork(1, name, exec, TaskWithWork);
    if (task && !task->work) {
        TaskFree(task);
        return nullptr;
    }
    return task;
}

} // namespace

void HideColiInit(Task* task) { HideInit(task, false); }
void HideLightInit(Task* task) { HideInit(task, true); }
void HideColiExec(Task* task) { HideExec(task, NestrunHideCollect); }
void HideLightExec(Task* task) { HideExec(task, NestrunDarkCollect); }

void ObjectHideColiManager(Task* task) { task->exec = HideColiFlagsStep; }
void ObjectHideLightManager(Task* task) { task->exec = HideLightFlagsStep; }

void HideColiFlagsStep(Task*) {
    for (int p = 0; p < 2; ++p) {
        NestrunHideCurrent[p] = NestrunHideCollect[p];
        NestrunHideCollect[p] = 0;
    }
}

void HideLightFlagsStep(Task*) {
    for (int p = 0; p < 2; ++p) {
        const std::int32_t now = NestrunDarkCollect[p];
        if (!now && NestrunDarkCurrent[p]) LightSetPlayerLight(p, LightScreen);
        else if (now && !NestrunDarkCurrent[p]) LightSetPlayerLight(p, NestrunDarkLight);
        NestrunDarkCurrent[p] = now;
        NestrunDarkCollect[p] = 0;
    }
}

void NestrunHideManagersCreate() {
    ManagerCreate(ObjectHideLightManager, "ObjectHideLightManager");
    ManagerCreate(ObjectHideColiManager, "ObjectHideColiManager");
}

int NestrunPlayerHidden() { return NestrunDarkCurrent[0] || NestrunHideCurrent[0] ? 1 : 0; }

std::int32_t NestrunHookHidingLight() { return NestrunDarkCurrent[0]; }
