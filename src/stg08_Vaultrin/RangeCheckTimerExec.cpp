/*
 * Advances a lamp's glow timer, wrapping at 65536, unless the range check returns true.
 */
#include "src/stg08_Vaultrin/RangeCheckTimerExec.h"

#include "src/set/SetObject.h"
#include "src/task/Task.h"

void RangeCheckTimerExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->work->timer = static_cast<std::uint16_t>(task->work->timer + 0x200);
}
