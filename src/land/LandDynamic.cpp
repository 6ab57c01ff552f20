// Dynamic land registry and movable-land slots.
#include "src/land/Land.h"

#include "src/task/Task.h"

void DynamicLandAdd(std::uint32_t flags, KwObject* root, Task* owner) {
    if (!DynamicLandList || DynamicLandCount >= DynamicLandMax || !root) return;
    const KwVector c = LandModelCentre(root);
    const std::uint32_t anyAngle =
        static_cast<std::uint32_t>(root->angles[0] | root->angles[1] | root->angles[2]);
    // 225 is 15 squared: the flag is for models whose centre lies 15 or more from the node's
    // origin. Angles 0 to 15 count as unturned, 16 and up as turned. It is decided once, from the
    // angles at registration.
    if (c.x * c.x + c.y * c.y + c.z * c.z >= 225.0f && (anyAngle & 0xFFF0u)) flags |= LandFlagRotated;
    DynamicLandList[DynamicLandCount++] = {flags, root, owner};
    // LandProbePoint skips an entry whose owner's work lacks this bit.
    if (owner && owner->work) owner->work->flags |= 0x100u;
}

void DynamicLandRemove(Task* owner, KwObject* root) {
    if (DynamicLandList) {
        // Runs from the end, so the owner's newest entry goes; one entry is removed per call.
        for (int i = DynamicLandCount - 1; i >= 0; --i) {
            if (DynamicLandList[i].owner != owner) continue;
            for (int k = i; k + 1 < DynamicLandCount; ++k) DynamicLandList[k] = DynamicLandList[k + 1];
            --DynamicLandCount;
            break;
        }
    }
    LandCacheInvalidate(root);
}

MovableLandSlot* LandObjectAlloc() {
    if (!MovableLandSlots || !MovableLandInUse) return nullptr;
    for (int i = MovableLandSlotCount - 1; i >= 0; --i) {
        if (MovableLandInUse[i]) continue;
        MovableLandInUse[i] = 1;
        MovableLandSlot* slot = &MovableLandSlots[i];
        // Only the links are cleared; the caller sets the other node fields, which may hold values
        // from an earlier use.
        slot->node.model = nullptr;
        slot->node.child = nullptr;
        slot->node.sibling = nullptr;
        return slot;
    }
    return nullptr;
}

void LandObjectFree(MovableLandSlot* slot) {
    if (!MovableLandSlots || !MovableLandInUse || !slot) return;
    for (int i = MovableLandSlotCount - 1; i >= 0; --i) {
        if (&MovableLandSlots[i] == slot) {
            MovableLandInUse[i] = 0;
            return;
        }
    }
}
