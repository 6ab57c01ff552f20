// STAND-INS: see StageSeams.h. Each body is a placeholder until the owning
// subsystem's issue replaces its call sites and deletes it.
#include "src/main_gc/StageSeams.h"

#include "src/main_gc/Module.h"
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


namespace {
struct SeamFrontEndQueue {
    bool pending = false;
    int stage = 0;
    int character = 0;
    bool demo = false;
};
SeamFrontEndQueue SeamQueued;

void SeamFrontEndStart() {}
void SeamFrontEndEnd() {}
// Idles until a stage is queued; then chooses it and leaves for stage (or demo) play.
std::int32_t SeamFrontEndExec() {
    if (!SeamQueued.pending) return 0;
    SeamQueued.pending = false;
    SetStageNumber(static_cast<std::uint16_t>(SeamQueued.stage));
    SetPlayer1Character(SeamQueued.character);
    DemoMode = SeamQueued.demo ? 1 : 0;
    NextMode = SeamQueued.demo ? 9 : 4;
    return 1;
}
ModuleRecord SeamFrontEndRecord = {{'A', 'D', 'V', 'E', 'R', 'T', 'I', 'Z'}, 3, SeamFrontEndStart,
                                   SeamFrontEndEnd, SeamFrontEndExec};
} // namespace

void FrontEndRegister() { ModuleRegister("ADVERTISE", &SeamFrontEndRecord); }
void FrontEndQueueStage(int stage, int character, bool demo) { SeamQueued = {true, stage, character, demo}; }

} // namespace sseam
