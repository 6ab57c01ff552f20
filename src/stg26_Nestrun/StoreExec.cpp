/*
 * Sets or clears flag 0x100 on a box by player distance, measured from the held land slot so a
 * moving slot is tested where it really stands.
 */
#include "src/stg26_Nestrun/StoreExec.h"

#include "src/land/Land.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

void StoreExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const auto* slot = static_cast<const MovableLandSlot*>(task->userData.pointer);
    const KwVector at = slot ? slot->node.position : KwVector{w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, StoreNearRadius)) w->flags |= 0x100u;
    else w->flags &= ~0x100u;
}
