#pragma once
// What Morvask's files share: the model tree with its motion table, its own
// steering step and the mode steps.
#include "src/BossWardmech/BossWardmech.h"
#include "src/BossWardmech/WmechRobot.h"
#include "src/boss/BossWork.h"

#include "graphics/kw/KwMotionCtrl.h"

// The tree: the body (root) with four legs, guns A and B and the racks.
enum : int { MorvaskNodeBody, MorvaskNodeLeg0, MorvaskNodeLeg1, MorvaskNodeLeg2, MorvaskNodeLeg3, MorvaskNodeGunA,
             MorvaskNodeGunB, MorvaskNodeRacks, MorvaskNodeCount };
KwObject* MorvaskTree();
KwObject* MorvaskNode(int n);
inline constexpr int MorvaskMotionRows = 5;
const MotionTableRow* MorvaskMotionTable();

// One steering step toward the move target with the gain.
void BossMorvaskSteer(Task* task, float gain);
void MorvaskJets(Task* task);
void MorvaskLookPoint(Task* task);
void MorvaskRestoreShapes(Task* task);
void MorvaskFreeEnergyGun(Task* task);
// Drops the extra camera level when it is pushed.
void MorvaskReleaseExtraCamera(Task* task);
void MorvaskModeStep(Task* task);
