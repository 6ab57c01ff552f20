#pragma once
// What Stompor's files share: the model tree and its motions, the mode steps
// and the small steps every mode calls.
#include "src/BossWardmech/BossWardmech.h"
#include "src/boss/BossWork.h"

#include "graphics/kw/KwMotionCtrl.h"

struct MoveWork;

// ---- Model (program data) ------------------------------------------------------------------------

// The tree: the body (root), limbs A and B, the gun base with its muzzle, the
// two racks. Node points are read by the drawing's node callback.
enum : int { StomporNodeBody, StomporNodeLimbA, StomporNodeLimbB, StomporNodeGunBase, StomporNodeMuzzle,
             StomporNodeRackA, StomporNodeRackB, StomporNodeCount };
KwObject* StomporTree();
KwObject* StomporNode(int n);
// Motions M0..M7.
KwMotion* StomporMotion(int n);
inline constexpr int StomporMotionRows = 16;
const MotionTableRow* StomporMotionTable();

// ---- Steps ---------------------------------------------------------------------------------------

// Jets at the three nozzles, scaled by (s, s, s) when s >= 0.
void StomporJets(Task* task, float scale);
// look point = position + (0, raise or, when negative, the reference height, 0).
void StomporLookPoint(Task* task, float raise);
void StomporShapesRestore(Task* task);
void StomporShapeEnable(Task* task, int n, bool on);
// The mode's step (modes 1..13).
void StomporModeStep(Task* task);
