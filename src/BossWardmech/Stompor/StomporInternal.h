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

MoveWork* StomporMove(Task* task);
void StomporSetMode(Task* task, std::uint8_t mode, bool clearTimers);
void StomporRow(Task* task, int row);
int StomporCurrentRow(Task* task);
bool StomporRowEnded(Task* task);
void StomporThrust(Task* task, float k, float damping);
void StomporHover(Task* task);
// 1 once the altitude is held at 10.
bool StomporAltitudeHold(Task* task);
// Jets at the three nozzles, scaled by (s, s, s) when s >= 0.
void StomporJets(Task* task, float scale);
void StomporSmokeRing3(Task* task);
void StomporSmokeRing5(Task* task);
void StomporDust(Task* task, int count, float radius, float size, const float factor[3]);
void StomporLookPoint(Task* task, float raise);
void StomporShapesRestore(Task* task);
void StomporShapeEnable(Task* task, int n, bool on);
void StomporWobble(Task* task, std::int32_t a, std::int32_t b, std::int32_t c);
void StomporSmallRumble();
void StomporFreeRackedMissiles(Task* task);
float StomporHorizontalDistanceToPlayer(Task* task);
// The mode's step (modes 1..13).
void StomporModeStep(Task* task);
