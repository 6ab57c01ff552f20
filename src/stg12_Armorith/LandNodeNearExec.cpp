/*
 * Turns a land piece's dynamic land on or off through a flag in its task's work, by testing the
 * players against a sphere kept in the task's record.
 */
#include "src/stg12_Armorith/LandNodeNearExec.h"

#include "graphics/kw/KwBasicModel.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

LandNodeRecord* LandNodeRecordOf(const Task* task) {
    return task ? reinterpret_cast<LandNodeRecord*>(task->auxWork) : nullptr;
}

void LandNodeNearExec(Task* task) {
    // A true result ends the update before anything else of the task is touched.
    if (ObjectRangeCheckDefault(task)) return;
    const LandNodeRecord* r = LandNodeRecordOf(task);
    if (!r || !r->node.model) return;
    TaskWork* w = task->work;
    if (PlayerInSphere(&r->centre, LandNodeRadius(r->node) + 15.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

