// STAND-INS: see StageSeams.h. Each body is a placeholder until the owning
// subsystem's issue replaces its call sites and deletes it.
#include "src/main_gc/StageSeams.h"

#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

namespace sseam {

std::uint8_t KartFlag = 0;

void SaveMessageStep() {}

namespace {
Task* SeamPlayerTasks[2] = {nullptr, nullptr};
void SeamPlayerDestructor(Task* task) {
    for (Task*& slot : SeamPlayerTasks) {
        if (slot == task) slot = nullptr;
    }
}
// Until the characters are built every loader makes a bare player task in its slot.
void SeamCharacterLoad(int slot) {
    if (slot < 0 || slot > 1) return;
    Task* task = TaskCreateWithWork(1, "player", EmptyFunc, TaskWithWork);
    if (!task) return;
    task->destructor = SeamPlayerDestructor;
    SeamPlayerTasks[slot] = task;
}
} // namespace

CharacterLoader CharacterLoaderFor(int id) { return id >= 0 && id <= 7 ? SeamCharacterLoad : nullptr; }
Task* PlayerTask(int slot) { return slot >= 0 && slot < 2 ? SeamPlayerTasks[slot] : nullptr; }
void PlayerTaskFree(int slot) {
    if (Task* task = PlayerTask(slot)) TaskFree(task);
}
void PlayerArraysClear() { SeamPlayerTasks[0] = SeamPlayerTasks[1] = nullptr; }
void PlayerCommonMotionsLoad() {}
void PlayerCommonMotionsFree() {}
void PlayerResetAfterMiss(int) {}
void TreasureHuntFlags(int, bool) {}

void EnemyTableReset() {}
void EnemyGroupClear() {}
void MinimalLoad() {}
void MinimalFree() {}
void SmallAnimalCountClear() {}

void FogStageReset(int) {}

} // namespace sseam
