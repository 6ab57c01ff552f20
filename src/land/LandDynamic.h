#pragma once
// Dynamic land: objects register one of their model trees as land (once, at
// set-up) and remove it in their destructor; the land collision then treats the
// model like a land entry whose bounding sphere follows the object. Objects that
// need a node for this borrow one of the 256 movable-land slots.
//
//   MovableLandSlot* slot = LandObjectAlloc();   // optional; null when all are used
//   ... fill slot->node ...
//   DynamicLandAdd(0x18000001, &slot->node, task);
//   ... each update move the node ...
//   DynamicLandRemove(task, &slot->node); LandObjectFree(slot);
#include "src/land/LandTable.h"

void DynamicLandAdd(std::uint32_t flags, KwObject* root, Task* owner);
void DynamicLandRemove(Task* owner, KwObject* root);
MovableLandSlot* LandObjectAlloc();
void LandObjectFree(MovableLandSlot* slot);
