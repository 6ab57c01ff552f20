// STAND-IN: the garden places' managers, machines, toys, trees and saved objects,
// and the drop-shade task, until the garden places land.
// Each object that the registry or the save code must see is a plain task at
// its place, registered in its category with its record; the rest do nothing.
#include "src/Lumo/Lumo.h"

#include <algorithm>

#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"

namespace {

void StandInDestructor(Task* task) { ALW_Unregister(task); }

Task* StandInObject(const char* name, int level, const float position[3], int category, std::uint16_t kind,
                    std::uint8_t* record) {
    Task* task = TaskCreateWithWork(level, name, EmptyFunc, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    if (!task->work || !task->extraWork) {
        TaskFree(task);
        return nullptr;
    }
    if (position) task->work->position = {position[0], position[1], position[2]};
    task->destructor = StandInDestructor;
    if (category >= 0) ALW_Register(task, category, kind, reinterpret_cast<std::intptr_t>(record));
    return task;
}

} // namespace

Task* AL_MinimalCreateManagerCreate(std::int32_t) { return nullptr; }
Task* ALO_TVCreate(const float position[3]) { return StandInObject("ALO_TV", 4, position, ALW_Toy, 2, nullptr); }
Task* ALO_RadicaseCreate(const float position[3]) {
    return StandInObject("ALO_Radicase", 4, position, ALW_Toy, 3, nullptr);
}
Task* ALO_BallCreate(const float position[3], const float*) {
    return StandInObject("ALO_Ball", 4, position, ALW_Toy, 4, nullptr);
}
namespace {

// The small animals and drive items move by their own state functions; their
// creation, drawing and exec chores here are the stand-in's.
const CollisionShape CritterShapes[3] = {
    {0x87, ColliFormSphere, 0x70, 0x00, 0x0000u, {0.0f, 1.0f, 0.0f}, 1.5f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0x87, ColliFormSphere, 0x06, 0x0C, 0x0000u, {0.0f, 1.0f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0x00, ColliFormSphere, 0x77, 0x0C, 0x0010u, {0.0f, 1.0f, 0.0f}, 1.5f, 0.0f, 0.0f, 0, 0, 0, 0},
};

// Swaps the task's plain work for a typed one (TaskWork first); the task frees it.
template <class Work>
Work* CritterSetUp(Task* task, const float position[3], const float* velocity) {
    auto* w = static_cast<Work*>(MemCalloc(1, sizeof(Work), "LumoStandIn", 1));
    if (!w) return nullptr;
    if (task->work) MemFree(task->work, "LumoStandIn", 1);
    task->work = &w->head;
    if (position) w->head.position = {position[0], position[1], position[2]};
    ColliInit(task, CritterShapes, 3, 5);
    if (MoveWork* move = MoveWorkAlloc(task)) {
        move->gravity = -0.05f;
        move->probeHeight = 2.0f;
        move->ownerValue0 = 1.0f;
        move->bottomOffset = -2.0f;
        move->groundFriction = 0.85f;
        if (velocity) move->velocity = {velocity[0], velocity[1], velocity[2]};
    }
    return w;
}

// An absorbed critter (its Z-rotation word 1) leaves once no pet holds it.
bool CritterGone(Task* task) {
    if (task->work->rotation[2] != 1 || ALW_IsAttached(task)) return false;
    if (ALW_Entry* e = ALW_EntryOf(task); e && e->value) {
        AL_SaveClearRecord(reinterpret_cast<std::uint8_t*>(e->value));
        e->value = 0;
    }
    task->exec = TaskFree;
    return true;
}

void MinimalStandInExec(Task* task) {
    MinimalAnimalWork* a = AL_MinimalWorkOf(task);
    if (!a || CritterGone(task)) return;
    if (ALO_FollowHolder(task)) {
        a->head.mode = 1;
    } else if (a->head.mode == 1 && !(a->head.flags & 0x8000u)) {
        a->head.mode = 0;
        a->state = 0;
    }
    if (a->head.mode == 0) AL_MinimalFreeMove(task);
    ColliRegister(task);
}

} // namespace

Task* AL_MinimalCreate(int kind, const float position[3], std::int32_t heading, const float* velocity,
                       std::uint8_t* record) {
    Task* task = StandInObject("AL_Minimal", 4, position, -1, 0, nullptr);
    if (!task) return nullptr;
    MinimalAnimalWork* a = CritterSetUp<MinimalAnimalWork>(task, position, velocity);
    if (!a) {
        TaskFree(task);
        return nullptr;
    }
    a->head.id = static_cast<std::uint8_t>(kind);
    a->head.rotation[1] = heading;
    if (position) std::copy(position, position + 3, a->previous);
    task->exec = MinimalStandInExec;
    ALW_Register(task, ALW_Minimal, static_cast<std::uint16_t>(kind), reinterpret_cast<std::intptr_t>(record));
    return task;
}
void AL_ItemIconInit() {}
void AL_ItemIconDisp(Task*) {}
