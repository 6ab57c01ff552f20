#pragma once
// Helpers the common stage objects share (private to src/OBJECT).
#include "src/OBJECT/StageObjects.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/main_gc/GameMemory.h"
#include "src/task/Task.h"

#include <new>
#include <type_traits>

// An object's own record, hung in the task's owner word: allocated zeroed at
// set-up, freed by the object's destructor.
template <class Record>
Record* StageRecordMake(Task* task, const char* file) {
    static_assert(std::is_trivially_copyable_v<Record>);
    if (task->userData.pointer) return static_cast<Record*>(task->userData.pointer);
    void* memory = MemCalloc(1, sizeof(Record), file, 1);
    if (!memory) return nullptr;
    task->userData.pointer = new (memory) Record{};
    return static_cast<Record*>(memory);
}
template <class Record>
Record* StageRecordOf(Task* task) {
    return task ? static_cast<Record*>(task->userData.pointer) : nullptr;
}
inline void StageRecordFree(Task* task, const char* file) {
    if (task->userData.pointer) MemFree(task->userData.pointer, file, 2);
    task->userData.pointer = nullptr;
}

// M = translate(position) x rotate z x rotate x x rotate y, each angle's low 16 bits.
void StageMatrixZXY(KwMatrix* m, const KwVector* position, const std::int32_t rotation[3]);
// The player number of players 0 and 1 whose task this is (player 0 first), or -1.
int StagePlayerOfTask(const Task* task);
// True while the player's character is dead (status bit 0x4000).
bool StagePlayerDead(int player);

// What every group of up to eight rings shares (RingLine.cpp): the ring count
// from scale z (1..8, into the small id) with the rings collected before; the
// layout of a line (arc < 0) or of a circle over `arc` angle units on the
// group's matrix; one ring made and linked to its slot; and at the group's
// end, its rings let go and the collected ones written to its placement.
void RingGroupRestore(Task* task, RingGroupSlot slots[8]);
void RingGroupLayOut(const KwMatrix& m, const TaskWork* w, std::int32_t arc, KwVector points[8]);
Task* RingGroupMakeRing(RingGroupSlot& slot, const KwVector& at);
void RingGroupRelease(Task* task, RingGroupSlot slots[8]);

// What the springs share (Spring.cpp): the idle wobble (the timer word counts
// down), the launch (`common`: a dead player is not moved and the messenger
// hears of it), and the draw with the coil at full width.
void SpringWobble(TaskWork* w, SpringWork* s, bool b);
void SpringLaunchAs(Task* task, bool locked, bool common);
void SpringDisplayWide(Task* task, bool b);

// The stand-in models (StageObjectModels.cpp).
enum class StageModel {
    SpringBase, SpringCoil, SpringTop,
    PanelBody, PanelArrow,
    PadBody, PadArrow,
    BoxBase, BoxFrame, BoxGlass, BoxBroken, BoxAirTop, BoxAirMiddle, BoxAirBottom,
    PostBase, PostHead, PostHeadLit,
    GoalRing, GoalSign, GoalSignAlt,
    Drive0, Drive1, Drive2, Drive3,
    Count
};
KwGcModel* StageObjectModel(StageModel which);
void StageModelDraw(StageModel which);
