/*
 * Takes the node out of the owner's dynamic land before freeing the slot that holds it.
 */
#include "src/boss/LandNodeObjectFree.h"

#include "src/land/Land.h"

void LandNodeObjectFree(Task* owner, MovableLandSlot** node) {
    if (!node || !*node) return;
    DynamicLandRemove(owner, &(*node)->node);
    LandObjectFree(*node);
    *node = nullptr;
}
