// Stage 09's cages and wall gate: a door driven to its end stop with a spring
// bounce, a dust ring and sounds on arrival. Cages open once their enemy group
// is beaten and close again when it rises; the wall drops once no waiting
// elevator stands near it. The end state is kept in the placement status, so
// a respawned object starts at its end stop.
#include "src/stg09_Kelmoor/Stage09.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

constexpr const char* KmCageSource = "o_km_cage";

enum KmDoorKind : std::uint8_t { KmCageBKind, KmCageKind, KmCageCKind, KmCageDKind, KmWallKind };

constexpr CollisionShape KmBox(float x, float y, float z, float a, float b, float c, std::uint8_t code = 0,
                               std::uint32_t flags = 0) {
    return {code, ColliFormBox, 0x77, 0, flags, {x, y, z}, a, b, c, 0, 0, 0, 0};
}

constexpr CollisionShape KmCageBShapes[4] = {KmBox(0, -7, 0, 44, 5.5f, 10), KmBox(0, 19.5f, 0, 44, 19.5f, 5),
                                             KmBox(46, 19.5f, 0, 5, 24.5f, 10), KmBox(-46, 19.5f, 0, 5, 24.5f, 10)};
constexpr CollisionShape KmCageShapes[1] = {KmBox(0, 26, 0, 35, 26, 5)};
constexpr CollisionShape KmCageCShapes[4] = {KmBox(0, -7, 0, 78.5f, 5.5f, 10), KmBox(0, 19.5f, 0, 78.5f, 19.5f, 5),
                                             KmBox(80.5f, 19.5f, 0, 5, 24.5f, 10),
                                             KmBox(-80.5f, 19.5f, 0, 5, 24.5f, 10)};
constexpr CollisionShape KmCageDShapes[1] = {KmBox(0, 30, 0, 5, 31, 30, 0, 0x2000)};
constexpr CollisionShape KmWallShapes[5] = {
    KmBox(0, -7, 5, 35, 5.5f, 10, 0x0C, 0x800000), KmBox(0, 25, 0, 35, 30, 5, 0x0C, 0x800000),
    KmBox(37, 25, 0, 5, 30, 10, 0x0C, 0x800000), KmBox(-37, 25, 0, 5, 30, 10, 0x0C, 0x800000),
    KmBox(0, 57, 0, 35, 7.5f, 10, 0x0C, 0x800000)};

struct KmDoorRow {
    const CollisionShape* shapes;
    int count;
    float stop;        // the end stop of the door offset
    float restored;    // the offset a respawn starts with
    float dustHalfX;   // the dust ring's half sizes (x; z is 5)
    KelmoorModelId frame, door;
};

constexpr KmDoorRow KmDoorRows[5] = {
    {KmCageBShapes, 4, 39.0f, 39.0f, 39.0f, KmCageBFrame, KmCageBDoor},
    {KmCageShapes, 1, 48.0f, 48.0f, 30.0f, KmCageFrame, KmCageDoor},
    {KmCageCShapes, 4, 39.0f, 39.0f, 73.5f, KmCageCFrame, KmCageCDoor},
    {KmCageDShapes, 1, 50.0f, 60.0f, 30.0f, KmModelCount, KmCageD},
    {KmWallShapes, 5, 0.0f, 0.0f, 30.0f, KmWallFrame, KmWallLeaf},
};

// The kind rides in the object-class byte, which placed objects leave alone.
KmDoorKind KcKind(const Task* task) { return static_cast<KmDoorKind>(task->work->objectClass); }

Angle KmHeading(const TaskWork* w) { return static_cast<Angle>(w->rotation[1]); }

bool KmCageDForward(const TaskWork* w) { return (w->rotation[2] & 1) != 0; }

std::uint8_t KmGroup(const TaskWork* w) { return static_cast<std::uint8_t>(w->rotation[0] & 0xFF); }

void KmDoorDust(Task* task) {
    TaskWork* w = task->work;
    const KmDoorRow& row = KmDoorRows[KcKind(task)];
    Angle angles[3] = {0, KmHeading(w), 0};
    KwVector at = {w->position.x, w->position.y, w->position.z};
    if (KcKind(task) == KmCageDKind) {
        const KelmoorDoor* door = KelmoorDoorOf(task);
        const float z = KmCageDForward(w) ? door->offset - 25.0f : 25.0f - door->offset;
        at = KelmoorFramePoint(w, {0.0f, 30.0f, z});
        angles[1] = static_cast<Angle>(angles[1] + 0x4000);
    }
    DustPtclBoxRingFast(&at, row.dustHalfX, 5.0f, angles, 6.0f, 1.0f, 0.5f);
}

void KmDoorSound(Task* task, int id, int frames) {
    if (KcKind(task) == KmWallKind) return;
    const TaskWork* w = task->work;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(id, at, task, 1, 100, frames);
}

// The collision of this update: the moving shape follows the door.
void KmDoorCollision(Task* task) {
    TaskWork* w = task->work;
    CollisionRecord* record = w->collision;
    const KelmoorDoor* door = KelmoorDoorOf(task);
    if (!record || !door) return;
    switch (KcKind(task)) {
    case KmCageBKind:
    case KmCageCKind:
        if (w->mode == 2) return;
        record->shapes[1].centre.y = 19.5f - door->offset;
        break;
    case KmCageKind:
        record->shapes[0].centre.y = 26.0f + door->offset;
        ColliCalcRadius(task);
        break;
    case KmCageDKind: record->shapes[0].centre.z = KmCageDForward(w) ? door->offset : -door->offset; break;
    case KmWallKind: record->shapes[1].centre.y = 25.0f + door->offset; break;
    }
    ColliRegister(task);
}

bool KmDoorTriggered(Task* task) {
    const TaskWork* w = task->work;
    if (KcKind(task) == KmWallKind) {
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        return !KelmoorWaitingMoverNear(at);
    }
    return EnemyGroupCounts[KmGroup(w)] == 0;
}

void KmDoorExec(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    TaskWork* w = task->work;
    KelmoorDoor* door = KelmoorDoorOf(task);
    if (!door) return;
    const KmDoorRow& row = KmDoorRows[KcKind(task)];
    const bool wall = KcKind(task) == KmWallKind;
    switch (w->mode) {
    case 0:
        if (KmDoorTriggered(task)) {
            w->mode = 1;
            w->timer = 0;
        }
        break;
    case 1: {
        // The wall falls from its raised offset to 0; a cage door runs up to its stop.
        const float step = w->scale.x;
        door->offset += wall ? -step : step;
        const bool arrived = wall ? door->offset <= row.stop : door->offset >= row.stop;
        if (!arrived) {
            KmDoorSound(task, 0x1020, 3);
            break;
        }
        KmDoorDust(task);
        KmDoorSound(task, 0x1021, 60);
        w->mode = 2;
        door->speed += wall ? -0.5f : 0.5f;
        w->timer = 0;
        break;
    }
    case 2:
        door->offset += door->speed;
        door->speed = door->speed * 0.96f - (door->offset - row.stop) * 0.4f;
        if (wall) {
            // The leaf bounces up off the floor and settles there.
            if (door->offset <= row.stop) {
                door->offset = row.stop;
                door->speed = std::fabs(door->speed);
            }
        } else if (door->offset >= row.stop) {
            door->offset = row.stop;
            door->speed = -std::fabs(door->speed);
        }
        break;
    default: break;
    }
    // A cage whose group rises again shuts at once, without a sound.
    if (!wall && w->mode != 0 && EnemyGroupCounts[KmGroup(w)] != 0) {
        w->mode = 0;
        door->offset = 0.0f;
        door->speed = 0.0f;
        w->timer = 0;
    }
    KmDoorCollision(task);
}

void KmDoorDisplay(Task* task) {
    const TaskWork* w = task->work;
    const KelmoorDoor* door = KelmoorDoorOf(task);
    if (!door) return;
    const KmDoorRow& row = KmDoorRows[KcKind(task)];
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (KmHeading(w) != 0) kwRotateMatrixY(m, KmHeading(w));
    kwSetTextureList(KelmoorTexList());
    if (row.frame != KmModelCount) EpDrawModel(KelmoorModel(row.frame));
    switch (KcKind(task)) {
    case KmCageBKind:
    case KmCageCKind: kwTranslateMatrix(m, 0.0f, -door->offset, 0.0f); break;
    case KmCageDKind: kwTranslateMatrix(m, 0.0f, 0.0f, KmCageDForward(w) ? door->offset : -door->offset); break;
    default: kwTranslateMatrix(m, 0.0f, door->offset, 0.0f); break;
    }
    EpDrawModel(KelmoorModel(row.door));
    kwPopMatrixStack();
}

void KmDoorDestructor(Task* task) {
    // The task system clears the destructor slot before calling it, so the
    // record is taken from the task itself, not through KelmoorDoorOf.
    auto* door = reinterpret_cast<KelmoorDoor*>(task->auxWork);
    if (task->work && task->work->mode == 2) KelmoorSave(task, 1);
    if (door) MemFree(door, KmCageSource, 1);
    task->auxWork = nullptr;
}

void KmDoorInit(Task* task, KmDoorKind kind) {
    if (KelmoorOutOfRange(task)) return;
    TaskWork* w = task->work;
    // The door record is the object's own: allocated here, freed by its destructor.
    auto* door = static_cast<KelmoorDoor*>(MemCalloc(1, sizeof(KelmoorDoor), KmCageSource, 0));
    if (!door) return;
    task->auxWork = reinterpret_cast<AuxWork*>(door);
    w->objectClass = kind;
    const KmDoorRow& row = KmDoorRows[kind];
    task->exec = KmDoorExec;
    task->display = KmDoorDisplay;
    task->destructor = KmDoorDestructor;
    ColliInit(task, row.shapes, row.count, 4);
    // The wall starts raised; a cage's door closed.
    door->offset = kind == KmWallKind ? 50.0f : 0.0f;
    if (KelmoorSaved(task)) {
        w->mode = 2;
        door->offset = row.restored;
    }
}

} // namespace

KelmoorDoor* KelmoorDoorOf(const Task* task) {
    return task && task->destructor == KmDoorDestructor ? reinterpret_cast<KelmoorDoor*>(task->auxWork) : nullptr;
}

void ObjectKmCageB(Task* task) { KmDoorInit(task, KmCageBKind); }
void ObjectKmCage(Task* task) { KmDoorInit(task, KmCageKind); }
void ObjectKmCageC(Task* task) { KmDoorInit(task, KmCageCKind); }
void ObjectKmCageD(Task* task) { KmDoorInit(task, KmCageDKind); }
void ObjectKmWall(Task* task) { KmDoorInit(task, KmWallKind); }
