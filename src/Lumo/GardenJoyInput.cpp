// The garden pad-input task: the races and bouts read the players' pads
// through the garden pad table, which this task refreshes once a frame from
// pad ports 0 and 1. The third and fourth players have no pads in the garden.
#include "src/Lumo/Lumo.h"

namespace {

void FExec(Task*) { AL_GardenPadRefresh(); }

} // namespace

Task* AL_JoyInputCreate() {
    for (GardenPadRow& row : AL_GardenPad) row = {};
    // Level 0, so the table is fresh before the level-2 managers read it.
    Task* task = TaskCreate(0, FExec, "FExec");
    if (task) task->display = EmptyFunc;
    return task;
}
