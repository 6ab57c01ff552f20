#pragma once
// What the stage duels use of the bosses and rival battles: the health gauge, the
// title card and the rival's facing test.
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

struct KwVector;

// The boss health gauge watching the float (it never writes it): a child task
// of the parent, or a level-3 task "BossPowerGuageExec" without one; null when
// the value is null or the task or its work cannot be had. It waits 41
// frames, fills at 0.8 pixels a frame (32 pixels a unit of the value at
// creation), drains toward the value at 0.4, folds away once the value is
// spent and then ends itself.
Task* CreateBossPowerGuage(Task* parent, const float* health);
void BossPowerGuageExec(Task* task);
void BossPowerGuageDisp(Task* task);
// The right end of the gauge in 640 x 480 units (582 on a 4:3 window, further
// right on wider ones).
float BossPowerGuageRightX();
// The gauge's texture list ("boss_pwguage_tex"): 0 the bar, 1 to 5 the frame
// pieces, 6 to 10 the label cells, 11 unused.
constexpr int BossPowerGuageTextures = 12;
extern TexList BossPowerGuageTexList;
// The title card of a boss or rival: the name banner shown for `frames`.
struct BossTitleDesc {
    const char* banner;  // the banner's texture archive
    int frames;
};
// Null when a card already shows.
Task* CreateBossTitle(Task* parent, const BossTitleDesc* descriptor);
// False when a's action is above 68; otherwise whether b faces a within 0x5000.
bool Stg19FacesAttacker(const TaskWork* a, const TaskWork* b);
