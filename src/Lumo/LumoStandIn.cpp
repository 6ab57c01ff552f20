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

Task* ALO_TVCreate(const float position[3]) { return StandInObject("ALO_TV", 4, position, ALW_Toy, 2, nullptr); }
Task* ALO_RadicaseCreate(const float position[3]) {
    return StandInObject("ALO_Radicase", 4, position, ALW_Toy, 3, nullptr);
}
Task* ALO_BallCreate(const float position[3], const float*) {
    return StandInObject("ALO_Ball", 4, position, ALW_Toy, 4, nullptr);
}
