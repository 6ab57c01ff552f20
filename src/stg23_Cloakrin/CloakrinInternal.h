#pragma once
// What stage 23's files share inside the folder: the program's models, land
// templates, fragment tables, motions and the sand-fall records, and the small
// helpers of the objects.
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwModel;
struct KwGcModel;
struct KwObject;
struct KwMotion;
struct UvAnim;
struct TexList;

// Chunk models (coloured vertex blocks of kind 35, so copies can be tinted).
enum CnCnkId : int {
    CnCnkDaiFrame0, CnCnkDaiFrame1, CnCnkDaiMesh0, CnCnkDaiMesh1,
    CnCnkFragment0, CnCnkFragment1, CnCnkFragment2, CnCnkFragment3, CnCnkFragment4, CnCnkFragment5, CnCnkFragment6,
    CnCnkHashiraBlock, CnCnkCharge, CnCnkLamp, CnCnkGlow, CnCnkUgokiShade,
    CnCnkStaff0, CnCnkStaff1, CnCnkBlock0, CnCnkBlock1, CnCnkBlock2, CnCnkWall0, CnCnkWall1, CnCnkWall2, CnCnkWallStump,
    CnCnkTsubo0, CnCnkTsubo1, CnCnkMat, CnCnkPillar, CnCnkCorner, CnCnkFence0, CnCnkFence1, CnCnkWeed0, CnCnkWeed1,
    CnCnkPole, CnCnkBracket0, CnCnkBracket1, CnCnkFlag, CnCnkOilBody, CnCnkOilArm, CnCnkPiece,
    CnCnkBack1, CnCnkBack2, CnCnkBack3,
    CnCnkCount
};
KwModel* CloakrinCnk(CnCnkId id);

// Console-format models (lit).
enum CnGcId : int {
    CnGcKaiten, CnGcUgoki0, CnGcUgoki1, CnGcUgoki2, CnGcUgoki3, CnGcUgoki4, CnGcUgoki5,
    CnGcKotei0, CnGcKotei1, CnGcKotei2, CnGcKotei3, CnGcKotei4, CnGcSlab,
    CnGcCount
};
KwGcModel* CloakrinGc(CnGcId id);

// Land node templates.
enum CnLandId : int {
    CnLandKaiten, CnLandUgoki30, CnLandUgoki50, CnLandUgoki70, CnLandSlab, CnLandWall, CnLandFallZone,
    CnLandCount
};
const KwObject* CloakrinLand(CnLandId id);

// Fragment tables.
enum CnFragmentsId : int {
    CnFragmentsDai, CnFragmentsHashira, CnFragmentsStaff, CnFragmentsBlock8, CnFragmentsBlock11, CnFragmentsWall,
    CnFragmentsTsubo,
    CnFragmentsCount
};
// The table and its row count, the count bounded by the table's own rows.
const EfCrash3DPart* CloakrinFragments(CnFragmentsId id, int* count);

// Trees drawn with a motion: the slab (60 frames), the stand's collapse (80,
// two looks) and the derrick (100, with its shape motion).
KwObject* CloakrinSlabTree();
KwObject* CloakrinCollapseTree(int variant);
KwObject* CloakrinOilTree();
KwMotion* CloakrinSlabMotion();
KwMotion* CloakrinCollapseMotion();
KwMotion* CloakrinOilMotion();
KwMotion* CloakrinOilShape();

// The charges' glow sprite ("sikake_52_32"), a list of its own.
struct KwTexList;
KwTexList* CloakrinGlowTexList();

// The stage's two player motions (slots 86 and 189).
KwMotion* CloakrinPlayerMotion(int i);

// The sand falls: sand models S1..S5 (0..4), veils V1..V5 (0..4), X1, X2 (5, 6).
KwModel* CloakrinSand(int i);
KwModel* CloakrinVeil(int i);
const UvAnim* CloakrinSandUv(int i);
const UvAnim* CloakrinVeilUv(int i);

// The seven scaffold fragments put back to their colours as first built and
// tinted (CnkModelTintInPlace): every start leaves them tinted once.
void CloakrinFragmentsRetint();

// ---- Helpers ------------------------------------------------------------------------------------

// The range check with the placement's range (410 x 410 without a status):
// true when the task has ended.
bool CnRangeGone(Task* task);
// The task whose collision hit this task's record this frame, or null.
Task* CnLastHitter(Task* task);
// Hit this frame by a task of the class.
bool CnHitByClass(Task* task, std::uint8_t objectClass);
float CnRand();
inline KwVector CnAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }
// Push, translate to the work's position and turn by its heading (rotation y).
void CnPushAt(const TaskWork* w);
// A camera shake on player 1's camera by the distance to the point (S / d
// beyond one unit, S at the point), `count` frames.
void CnShakeFrom(const KwVector& at, float strength, int count);
// Fog off for a scenery draw and back on after (unless fog changes are locked).
void CnFogSwitch(bool on);
// Chunk model with its texture list at the current matrix.
void CnDraw(CnCnkId id);
