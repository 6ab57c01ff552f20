// Collision-only objects: invisible blockers that help the land geometry, the
// trigger zones the speed family's action code reads by class byte, and the
// inert placeholder. None of them draws anything.
#include "src/OBJECT/StageZones.h"

#include "src/c_colli/Collision.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cmath>

namespace {

// The default extents only stand until ColliShapeFromParams replaces them.
const CollisionShape InvisibleSphereShape = {0, ColliFormSphere, 0x77, 0xE0, 0, {0, 0, 0}, 10, 10, 10, 0, 0, 0, 0};
const CollisionShape InvisibleCylinderShape = {0, ColliFormCylinder, 0x77, 0xE0, 0, {0, 0, 0}, 10, 10, 10, 0, 0, 0, 0};
const CollisionShape InvisibleCubeShape = {0, ColliFormBox, 0x77, 0xE0, 0x2000, {0, 0, 0}, 40, 30, 10, 0, 0, 0, 0};
const CollisionShape InvisibleWallShape = {0, ColliFormWall, 0x77, 0xE0, 0, {0, 0, 0}, 40, 30, 10, 0, 0, 0, 0};
// Form 10: the flat circle of the garden's level designers.
const CollisionShape InvisibleCircleShape = {0, 10, 0x77, 0xE0, 0, {0, 0, 0}, 60, 1, 10, 0, 0, 0, 0};

void InvisibleShapeRun(Task* task, const CollisionShape* shape, int kind, bool circle) {
    if (circle ? ObjectRangeCheck(task, ColliCircleRangeSq) : ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    switch (w->mode) {
    case 0:
        if (!w->collision && !ColliInit(task, shape, 1, kind)) return;  // tried again next frame
        ColliShapeFromParams(w);
        // The placement's rotation x low byte is the volume's attribute code
        // (0 for a plain volume): the race's and the gardens' volumes carry theirs.
        w->collision->shapes[0].code = static_cast<std::uint8_t>(w->rotation[0] & 0xFF);
        w->mode = 1;
        break;
    case 1: ColliRegister(task); break;
    default: w->mode = 0; break;
    }
}

// Trigger zones: a box (form 4, its angle word the rotation z high byte) or a
// sphere by rotation z bit 0, sized by the scale.
const CollisionShape TriggerBoxShape = {0, ColliFormSlope, 0xF0, 0, 0x382000, {0, 0, 0}, 1, 1, 1, 0, 0, 0, 0};
const CollisionShape TriggerSphereShape = {0, ColliFormSphere, 0xF0, 0, 0x382000, {0, 0, 0}, 1, 1, 1, 0, 0, 0, 0};

bool TriggerZoneBuild(Task* task, bool truncate) {
    TaskWork* w = task->work;
    const bool sphere = (w->rotation[2] & 1) != 0;
    if (!w->collision && !ColliInit(task, sphere ? &TriggerSphereShape : &TriggerBoxShape, 1, 4)) return false;
    CollisionShape& s = w->collision->shapes[0];
    s.a = truncate ? std::trunc(w->scale.x) : w->scale.x;
    s.b = truncate ? std::trunc(w->scale.y) : w->scale.y;
    s.c = truncate ? std::trunc(w->scale.z) : w->scale.z;
    if (!sphere) s.angZ = w->rotation[2] & ~0xFF;
    ColliCalcRadius(task);
    return true;
}

void SoapZoneSetUp(Task* task) {
    TaskWork* w = task->work;
    if (!TriggerZoneBuild(task, true)) return;
    w->subMode = static_cast<std::uint8_t>(w->rotation[2] & 1);
    w->id = static_cast<std::uint8_t>(w->rotation[1] & 1);
    w->timer = static_cast<std::uint16_t>(w->rotation[0]);
    w->rotation[0] = 0;
    w->rotation[1] &= ~0xFF;
    w->rotation[2] &= ~0xFF;
    w->objectClass = SoapZoneClass;
    w->mode = 0;
    task->userData.word = 1;  // built
}

} // namespace

void ColliShapeFromParams(TaskWork* work) {
    if (!work || !work->collision || work->collision->shapeCount == 0) return;
    CollisionShape& s = work->collision->shapes[0];
    s.a = work->scale.x + 10.0f;
    s.b = work->scale.y + 10.0f;
    s.c = work->scale.z + 10.0f;
    if (work->collision->owner) ColliCalcRadius(work->collision->owner);
}

void ColliSphereExec(Task* task) { InvisibleShapeRun(task, &InvisibleSphereShape, 4, false); }
void ColliCylinderExec(Task* task) { InvisibleShapeRun(task, &InvisibleCylinderShape, 4, false); }
void ColliCubeExec(Task* task) { InvisibleShapeRun(task, &InvisibleCubeShape, 4, false); }
void ColliWallExec(Task* task) { InvisibleShapeRun(task, &InvisibleWallShape, 8, false); }
void ColliCircleExec(Task* task) { InvisibleShapeRun(task, &InvisibleCircleShape, 8, true); }

void SoapZoneExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (task->userData.word == 0) {
        SoapZoneSetUp(task);
        return;
    }
    TaskWork* w = task->work;
    const bool touched = ColliGetPlayerHitTask(task) != nullptr;
    if (w->mode == 0 && touched) {
        w->mode = 1;
    } else if (w->mode == 1 && !touched) {
        w->mode = 2;
        if (task->setStatus) task->setStatus->state = 1;  // the zone has been passed
    }
    ColliRegister(task);
}

void StopDashZoneExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (task->userData.word == 0) {
        if (!TriggerZoneBuild(task, false)) return;
        w->subMode = static_cast<std::uint8_t>(w->rotation[2] & 1);
        w->timer = static_cast<std::uint16_t>(w->rotation[0]);
        w->rotation[0] = 0;
        w->rotation[1] &= ~0xFF;
        w->rotation[2] &= ~0xFF;
        w->objectClass = StopDashZoneClass;
        task->userData.word = 1;
    }
    ColliRegister(task);
}

int DummyObjectCount = 0;

namespace {
void DummyObjectDestruct(Task*) {
    if (DummyObjectCount > 0) --DummyObjectCount;
}
void DummyObjectRun(Task* task) { ObjectRangeCheckDefault(task); }
} // namespace

void DummyObjectExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ++DummyObjectCount;
    task->destructor = DummyObjectDestruct;
    task->exec = DummyObjectRun;
}
