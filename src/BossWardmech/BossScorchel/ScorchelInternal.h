#pragma once
// What Scorchel's files share: the model tree with its motion table, the
// mode steps and the small steps every mode calls.
#include "src/BossWardmech/BossWardmech.h"
#include "src/BossWardmech/WmechRobot.h"
#include "src/boss/BossWork.h"

#include "graphics/kw/KwMotionCtrl.h"

// ---- Model (program data) ------------------------------------------------------------------------

// The tree (the motions of the second robot drive the same seven nodes): the
// body (root), limbs A and B, the rotary gun with its muzzle, the energy gun
// and the two racks.
enum : int { ScorchelNodeBody, ScorchelNodeLimbA, ScorchelNodeLimbB, ScorchelNodeRotaryGun, ScorchelNodeMuzzle,
             ScorchelNodeEnergyGun, ScorchelNodeRacks, ScorchelNodeCount };
KwObject* ScorchelTree();
KwObject* ScorchelNode(int n);
inline constexpr int ScorchelMotionRows = 17;
const MotionTableRow* ScorchelMotionTable();

// ---- Steps ---------------------------------------------------------------------------------------

void ScorchelJets(Task* task, float scale);
void ScorchelLookPoint(Task* task);
void ScorchelRestoreShapes(Task* task);
// Frees the energy gun and the target cursor (and the cursor's global).
void ScorchelFreeEnergyGun(Task* task);
void ScorchelModeStep(Task* task);
