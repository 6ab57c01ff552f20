// STAND-IN for the ground combo step's trail, whose drawing is not built:
// a task that lives its time and draws nothing. Delete this file when it lands.
#include "src/OBJECT/CharacterEffects.h"

#include "src/task/Task.h"

namespace {

void ComboTrailStandInExec(Task* task) {
    if (++task->userData.word >= 8) TaskMarkFree(task);
}

} // namespace

void TavikComboTrailEffectCreate(int) {
    if (Task* task = TaskCreate(3, ComboTrailStandInExec, "ComboTrail")) task->userData.word = 0;
}
