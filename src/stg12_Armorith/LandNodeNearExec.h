#pragma once
// The exec of the standable land pieces that several harbour and base stages
// share (stoppers, sliders, tanks): their dynamic land counts only while a
// player is near.
#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwObject.h"
#include "src/land/LandBox.h"

#include <cstdint>

struct Task;

// The piece's record, kept in its fourth work slot (freed with the task
// unless the owner's destructor frees it first and clears the slot): the
// land node it registers and the node's world centre.
struct LandNodeRecord {
    KwObject node;
    KwVector centre;
};
LandNodeRecord* LandNodeRecordOf(const Task* task);

// The range check; while the object stays and its record and land model
// exist, flag 0x100 (its dynamic land active) is set while a player is within
// the land model's bounding radius + 15 of the world centre, else cleared.
void LandNodeNearExec(Task* task);
