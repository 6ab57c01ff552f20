/*
 * Takes the land entry out first, because its node lies inside the slot that is freed next.
 */
#include "src/stg17_Dorvick/LandObjectRelease.h"

#include "src/land/Land.h"
#include "src/task/Task.h"

void LandObjectRelease(Task* task) {
    if (!task) return;
    if (auto* slot = reinterpret_cast<MovableLandSlot*>(task->velocityWork)) {
        DynamicLandRemove(task, &slot->node);
        LandObjectFree(slot);
    }
    task->velocityWork = nullptr;
}
