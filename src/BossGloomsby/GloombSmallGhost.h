#pragma once
// The small ghost the boss's controller leads.
#include "src/BossGloomsby/BossGloomsby.h"

void GloombSmallGhostSpawn(GloombCompanion* companion);
void GloombSmallGhostRemove(GloombCompanion* companion);
