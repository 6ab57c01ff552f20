#pragma once
// What stage 21's files share inside the folder: the program's models and
// land templates, and small helpers of the objects.
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/task/Task.h"

#include <cstdint>
#include <cstring>

struct KwModel;
struct KwGcModel;
struct KwObject;

// Chunk models: coloured vertex blocks (kind 35), so that copies can be tinted.
enum DnCnkId : int {
    DnCnkDynBody, DnCnkDynLamp,
    DnCnkDaiSegment0, DnCnkDaiSegment1, DnCnkDaiTint0, DnCnkDaiTint1, DnCnkDaiBroken0, DnCnkDaiBroken1,
    DnCnkDaiShade, DnCnkFragment0, DnCnkFragment1, DnCnkFragment2,
    DnCnkChunkA0, DnCnkChunkA1, DnCnkChunkA2, DnCnkChunkB0, DnCnkChunkB1,
    DnCnkTsubo, DnCnkHako, DnCnkHakoBroken,
    DnCnkFire2Stand, DnCnkFire3Stand, DnCnkFire4Stand, DnCnkWallFireStand, DnCnkFlame2, DnCnkFlame,
    DnCnkLightShaft, DnCnkChimney, DnCnkBurst, DnCnkAshibaShade, DnCnkKaitenFire, DnCnkPillar4,
    DnCnkFence0, DnCnkFence1, DnCnkCorner, DnCnkPillar2, DnCnkPillar3, DnCnkGrave, DnCnkHatadai,
    DnCnkPole, DnCnkPole2a, DnCnkPole2b, DnCnkCloth,
    DnCnkSky, DnCnkPyramid1, DnCnkPyramid2, DnCnkMoon, DnCnkSandFall, DnCnkDust, DnCnkShell,
    DnCnkCount
};
KwModel* DunavelCnk(DnCnkId id);

// Console-format models.
enum DnGcId : int {
    DnGcPillarStanding, DnGcPillarStump, DnGcPillarUpper,
    DnGcAshiba0, DnGcAshiba1, DnGcAshiba2, DnGcAshiba3, DnGcAshiba4, DnGcAshiba5,
    DnGcKaiten,
    DnGcCount
};
KwGcModel* DunavelGc(DnGcId id);

// Land node templates.
enum DnLandId : int {
    DnLandPillarStanding, DnLandPillarFallen, DnLandAshiba0, DnLandAshiba1, DnLandAshiba2, DnLandKaitenMain,
    DnLandKaitenSecond, DnLandPillar4, DnLandFallZone,
    DnLandCount
};
const KwObject* DunavelLand(DnLandId id);

// The stage's two player motions (slots 138 and 86).
struct KwMotion;
KwMotion* DunavelMotion(int i);

// The fragment trees: the stand segment's seven parts, the pot's five, the box's four.
const EfCrash3DPart* DunavelFragments(int which, int* count);
enum : int { DnFragmentsDai, DnFragmentsTsubo, DnFragmentsHako };

// The stand fragments' tint, multiplied into the colour of a copy of their
// models made once per run (the static models stay as they are).
void DunavelModelsTint();
inline constexpr std::uint32_t DunavelFragmentTint = 0xFF803838u;

// A float kept in the task's spare word.
inline float DnWordFloat(const Task* task) {
    float f;
    const auto bits = static_cast<std::uint32_t>(task->userData.word);
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline void DnWordFloatSet(Task* task, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    task->userData.word = static_cast<std::intptr_t>(bits);
}

// The range check with the placement's range (410 x 410 without a status):
// true when the task has ended.
bool DnRangeGone(Task* task);
// The task that owns the collision record of the last hit this frame, or null.
Task* DnLastHitter(Task* task);
// Additive drawing state of flames and shafts, and its undoing.
struct DnAdditive {
    std::uint32_t control;
    explicit DnAdditive(std::uint32_t orMask);
    ~DnAdditive();
};
// Keeps the matrix's translation and resets its turn (the model faces the camera).
inline void DnFaceCamera(KwMatrix* m) {
    const float x = m->m[3], y = m->m[7], z = m->m[11];
    *m = {{1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z}};
}
// A random fraction in [0, 1).
float DnRand();
// Position of a task work as a KwVector.
inline KwVector DnAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }
