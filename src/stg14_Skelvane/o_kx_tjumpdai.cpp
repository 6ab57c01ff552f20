// Stage 14's jump ramp (stage 13's ramp with a scrolling arrow belt) and the
// road block with a short grind rail on top (o_kx_rblock_rail).
#include "src/stg14_Skelvane/Stage14Internal.h"

#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg30_Orbitane/Stage30.h"

// ---- The ramp -------------------------------------------------------------------------------------

void KxJumpRamp(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    JumpRampSetUp(task, skelvane::RampLand(), "o_kx_tjumpdai", KxJumpRampDisplay);
}

void KxJumpRampDisplay(Task* task) {
    const TaskWork* w = task->work;
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(SkelvaneObjectTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    EpDrawModel(skelvane::RampModel());
    EpDrawModelUV(skelvane::BeltModel(), KxBeltShift(GameFrameCount), 0);
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

// ---- The rail block -------------------------------------------------------------------------------

namespace {

// The rail along the block's long axis: 0.25 off its centre line, 19.2 up.
const PathPoint1 RailPoints[4] = {{0, 0, 33.333f, 0.25f, 19.2f, 50.0f},
                                  {0, 0, 33.333f, 0.25f, 19.2f, 16.667f},
                                  {0, 0, 33.333f, 0.25f, 19.2f, -16.667f},
                                  {0, 0, 0.0f, 0.25f, 19.2f, -50.0f}};
const PathData RailTemplate = {1, 4, 100.0f, RailPoints, PathCtrlOrientedUp};

const CollisionShape RailBlockShape = {0, ColliFormBox, 0x77, 0, 0, {0.0f, 9.0f, 0.0f}, 10.0f, 9.0f, 46.0f, 0, 0, 0, 0};

PathData* RailOf(const Task* task) { return static_cast<PathData*>(task->userData.pointer); }

} // namespace

PathData* KxRailBuild(const KwVector& at, std::int32_t heading) {
    const std::int32_t rotation[3] = {0, heading, 0};
    return RailBPathBuild(&at, rotation, &RailTemplate);
}

void KxRailFree(PathData* path) { RailBPathFree(path); }

void KxRailBlock(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->exec = ObjectRangeColliExec;
    task->display = KxRailBlockDisplay;
    task->destructor = KxRailBlockDestructor;
    ColliInit(task, &RailBlockShape, 1, 4);
    PathData* rail = KxRailBuild({w->position.x, w->position.y, w->position.z}, w->rotation[1]);
    task->userData.pointer = rail;
    // Without a rail (no memory) the block stands and collides, nothing more.
    RailControlCreate(task, rail);
}

void KxRailBlockDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(SkelvaneObjectTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawObject(skelvane::RailBlock());
    kwPopMatrixStack();
}

void KxRailBlockDestructor(Task* task) {
    // The rail's control child reads the path: it ends before the path goes.
    TaskFreeChildren(task);
    KxRailFree(RailOf(task));
    task->userData.pointer = nullptr;
}
