// STAND-IN: the garden places' managers, machines, toys, trees and saved objects,
// and the drop-shade task, until the garden places land.
// Each object that the registry or the save code must see is a plain task at
// its place, registered in its category with its record; the rest do nothing.
#include "src/Lumo/Lumo.h"

#include "src/misc/GameGlobals.h"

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
Task* ALO_OdekakeMachineCreate(const float position[3], std::int32_t heading) {
    Task* task = StandInObject("ALO_OdekakeMachine", 3, position, -1, 0, nullptr);
    if (task) task->work->rotation[1] = heading;
    return task;
}
Task* ALO_TVCreate(const float position[3]) { return StandInObject("ALO_TV", 4, position, ALW_Toy, 2, nullptr); }
Task* ALO_RadicaseCreate(const float position[3]) {
    return StandInObject("ALO_Radicase", 4, position, ALW_Toy, 3, nullptr);
}
Task* ALO_BallCreate(const float position[3], const float*) {
    return StandInObject("ALO_Ball", 4, position, ALW_Toy, 4, nullptr);
}
Task* ALO_GrowTreeCreate(const float position[3], std::uint8_t* treeRecord) {
    return StandInObject("ALO_GrowTree", 4, position, ALW_Tree, 0, treeRecord);
}
void ALO_GrowTreeSave(Task*) {}
Task* AL_MinimalCreate(int kind, const float position[3], std::int32_t, const float*, std::uint8_t* record) {
    return StandInObject("AL_Minimal", 4, position, ALW_Minimal, static_cast<std::uint16_t>(kind), record);
}
Task* ALO_VorraDriveCreate(int kind, const float position[3], const float*, std::uint8_t* record) {
    return StandInObject("ALO_VorraDrive", 4, position, ALW_Minimal, static_cast<std::uint16_t>(kind + 21), record);
}
Task* ALO_FruitCreate(int kind, const float position[3], std::int32_t, const float*, std::uint8_t* record) {
    Task* task = StandInObject("ALO_Fruit", 4, position, ALW_Fruit, static_cast<std::uint16_t>(kind), record);
    if (task && record) task->work->rotation[2] = GardenGet16(record + 4);
    return task;
}
Task* ALO_SeedCreate(int kind, const float position[3], const float*, std::uint8_t* record) {
    return StandInObject("ALO_Seed", 4, position, ALW_Seed, static_cast<std::uint16_t>(kind), record);
}
Task* ALO_ObakeHeadCreate(int kind, const float position[3], std::int32_t, const float*, std::uint8_t* record) {
    if (record) {
        ObjectRecord r = ObjectRecordRead(record);
        if (r.kind < 0) {
            r = {static_cast<std::int16_t>(kind), static_cast<std::int16_t>(GardenCurrentArea), 0, 0,
                 {position[0], position[1], position[2]}};
            ObjectRecordWrite(record, r);
        }
    }
    return StandInObject("ALO_ObakeHead", 4, position, ALW_Hat, static_cast<std::uint16_t>(kind), record);
}
void AL_ItemIconInit() {}
void AL_ItemIconDisp(Task*) {}
