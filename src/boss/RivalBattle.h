#pragma once
// What the stage duels use of the bosses and rival battles: the health gauge, the
// title card and the rival's facing test.
#include "src/task/Task.h"

struct KwVector;

// The boss health gauge: a child of the owner watching that float.
Task* CreateBossPowerGuage(Task* owner, const float* health);
// The title card of a boss or rival: the name banner shown for `frames`.
struct BossTitleDesc {
    const char* banner;  // the banner's texture archive
    int frames;
};
// Null when a card already shows.
Task* CreateBossTitle(Task* parent, const BossTitleDesc* descriptor);
// False when a's action is above 68; otherwise whether b faces a within 0x5000.
bool Stg19FacesAttacker(const TaskWork* a, const TaskWork* b);
