// STAND-IN: the small ghost is not yet the placed GHOST enemy at scale 6.0;
// the controller keeps its place and the fight is told when it is beaten.
#include "src/BossGloomsby/GloombSmallGhost.h"

void GloombSmallGhostSpawn(GloombCompanion* companion) { companion->beaten = 0; }
void GloombSmallGhostRemove(GloombCompanion* companion) { companion->beaten = 1; }
