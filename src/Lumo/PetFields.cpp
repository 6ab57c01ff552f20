// Interaction fields and the garden's trigger objects. A field is an
// invisible sphere that tells the pets touching it that something of its kind
// is here (a call, a song, the television...), for a number of frames or until
// it is removed; a pet's own fields end with the behaviour that made them.
// The placed triggers mark zones and boxes, and the two exits take player 1
// to the lobby or the stadium.
#include "src/Lumo/PetMindInternal.h"

#include "src/c_colli/Collision.h"
#include "src/OBJECT/StageZones.h"
#include "src/set/SetObject.h"

using namespace petmind;

namespace {

const CollisionShape FieldShape = {0x00, ColliFormSphere, 0x70, 0x0C, 0x000C8000u, {0, 0, 0}, 10, 0, 0, 0, 0, 0, 0};

// Fields are in list 5, which the pets (9), the toys (4) and the ground objects
// (5) are all tested against: a touch field reaches the television and the radio.
bool FieldInit(Task* task, int kind, const float position[3], float radius, int life) {
    if (!task->work || !ColliInit(task, &FieldShape, 1, 5)) return false;
    CollisionShape& shape = task->work->collision->shapes[0];
    shape.code = static_cast<std::uint8_t>(kind);
    shape.a = radius;
    ColliCalcRadius(task);
    task->work->position = {position[0], position[1], position[2]};
    task->work->scale.x = radius;
    task->work->subMode = life >= 1 ? 1 : 0;
    task->work->timer = static_cast<std::uint16_t>(life >= 1 ? life : 0);
    return true;
}

// A child field's owner forgets it when it goes.
void ChildFieldDestructor(Task* task) {
    PetWork* pet = task->parent ? AL_PetWorkOf(task->parent) : nullptr;
    if (pet && pet->scratch[3] == reinterpret_cast<std::intptr_t>(task)) pet->scratch[3] = 0;
}

} // namespace

void AL_FieldExecutor(Task* task) {
    TaskWork* w = task->work;
    if (w->subMode == 1) {
        if (w->timer == 0) {
            task->exec = TaskMarkFree;
            return;
        }
        --w->timer;
    }
    ColliRegister(task);
}

Task* AL_FieldCreate(int kind, const float position[3], float radius, int life) {
    Task* task = TaskCreateWithWork(2, "AL_FieldExecutor", AL_FieldExecutor, TaskWithWork);
    if (!task) return nullptr;
    if (!FieldInit(task, kind, position, radius, life)) {
        TaskFree(task);
        return nullptr;
    }
    return task;
}

Task* AL_FieldCreateChild(Task* owner, int kind, float radius, const float position[3], int life) {
    PetWork* pet = AL_PetWorkOf(owner);
    if (!owner || !pet) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, AL_FieldExecutor, owner);
    if (!task) return nullptr;
    if (!FieldInit(task, kind, position, radius, life)) {
        TaskFree(task);
        return nullptr;
    }
    task->destructor = ChildFieldDestructor;
    if (Task* earlier = reinterpret_cast<Task*>(pet->scratch[3])) earlier->exec = TaskMarkFree;
    pet->scratch[3] = reinterpret_cast<std::intptr_t>(task);
    return task;
}

// ---- Placed triggers ---------------------------------------------------------------------------------

int AL_ZoneCode(std::int32_t rotationX) { return 0xB2 + (rotationX & 15); }

namespace {

const CollisionShape TriggerBox = {0x00, ColliFormBox, 0x70, 0x0C, 0, {0, 0, 0}, 40, 30, 20, 0, 0, 0, 0};

// Mode 0 makes the record (code and extents from the placement), mode 1
// registers it; any other mode starts again. `touched` looks at the hits of
// the last pass before the registration clears them; true ends the object (mode 2).
void TriggerStep(Task* task, int code, const CollisionShape* form, bool (*touched)(Task*)) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    switch (w->mode) {
    case 0:
        if (!w->collision && !ColliInit(task, form, 1, 4)) return;
        w->collision->shapes[0].code = static_cast<std::uint8_t>(code);
        ColliShapeFromParams(w);
        w->mode = 1;
        return;
    case 1:
        if (touched && touched(task)) {
            w->mode = 2;
            return;
        }
        ColliRegister(task);
        return;
    case 2: return;
    default: w->mode = 0; return;
    }
}

// Player 1's body in the exit: the garden changes area.
template <std::int32_t Area>
bool ExitTouched(Task* task) {
    ColliHitCursorReset();
    const CollisionHit* hit = ColliFindPlayerHitOnShape(task, 0);
    if (!hit || hit->other != PlayerTaskAt(0) || hit->otherShape != 0) return false;
    AL_ChangeStage(Area);
    return true;
}

} // namespace

void AL_TriggerZoneExec(Task* task) {
    TriggerStep(task, AL_ZoneCode(task->work->rotation[0]), &TriggerBox, nullptr);
}
void AL_TriggerBoxExec(Task* task) { TriggerStep(task, 0xCB, &TriggerBox, nullptr); }
void AL_TriggerLobbyExitExec(Task* task) { TriggerStep(task, 0xCD, &TriggerBox, ExitTouched<AreaLobby>); }
void AL_TriggerStadiumExitExec(Task* task) { TriggerStep(task, 0xCD, &TriggerBox, ExitTouched<AreaStadium>); }
