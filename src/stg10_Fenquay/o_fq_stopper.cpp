// Stage 10's fixed fittings: the stopper (a standable buffer with a blinking
// lamp), the loose PIC and the signal posts; and the land record the
// standable fixed pieces (stopper, slider, tank) share.
#include "src/stg10_Fenquay/Stage10.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/score/Score.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg12_Armorith/LandNodeNearExec.h"

namespace {

// Fixed standable pieces share one life cycle here: FqFixedLandInit builds a land record in the
// task's auxWork slot and installs the handlers, and FqFixedLandDestruct takes the record down
// again. Each piece supplies its land, flags and display function, and those with a lamp draw
// through FqFixedLandDraw. The signal post has no land record and relies on a collision shape
// instead.
constexpr const char* FixedSource = "o_fq_stopper";

const CollisionShape SignalShape[1] = {
    {0, ColliFormCapsule, 0x77, 0x00, 0, {0.0f, 22.0f, 0.0f}, 10.0f, 22.0f, 0.0f, 0, 0, 0, 0}};

void StopperDisp(Task* task) { FqFixedLandDraw(task, FqStopperBody, FqStopperLamp, {0.0f, 0.0f, 0.0f}); }

void SignalDisp(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(FenquayObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(FenquayModel(FqSignalPost));
    // The offset follows the turn, so the lamp stays on the same face of the post whatever its
    // heading.
    kwTranslateMatrix(m, 0.0f, 33.7491f, 3.02f);
    EpDrawModelColor(FenquayModel(FqSignalLamp), FqSignalColour(ClockFrameCount));
    kwPopMatrixStack();
}

} // namespace

bool FqFixedLandInit(Task* task, FenquayLandId land, std::uint32_t flags, TaskFunc display) {
    auto* r = static_cast<LandNodeRecord*>(MemCalloc(1, sizeof(LandNodeRecord), FixedSource, 1));
    // A false result means nothing was changed: auxWork keeps its old content and no handlers are
    // set.
    if (!r) return false;
    // A slot the task system filled is the task's own: it goes first.
    if (task->auxWork) MemFree(task->auxWork, FixedSource, 2);
    task->auxWork = reinterpret_cast<AuxWork*>(r);
    const TaskWork* w = task->work;
    // A private copy is needed because the placement is written into it below, and several pieces
    // may use the same land.
    r->node = *FenquayLand(land);
    r->node.flags &= ~0x3u;
    r->node.position = {w->position.x, w->position.y, w->position.z};
    r->node.angles[0] = r->node.angles[2] = 0;
    r->node.angles[1] = static_cast<Angle>(w->rotation[1]);
    DynamicLandAdd(flags, &r->node, task);
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, r->node.position.x, r->node.position.y, r->node.position.z);
    kwRotateMatrixY(&m, r->node.angles[1]);
    // The centre is stored in world space once, which holds only because these pieces do not move.
    const KwVector c = FenquayLandCentre(land);
    kwTransformPoint(&m, &r->centre, &c, 0);
    task->display = display;
    task->exec = LandNodeNearExec;
    task->destructor = FqFixedLandDestruct;
    return true;
}

void FqFixedLandDestruct(Task* task) {
    LandNodeRecord* r = LandNodeRecordOf(task);
    if (!r) return;
    // The node is part of the record, so it is unregistered before the memory goes; clearing the
    // slot afterwards leaves no stale pointer behind.
    if (r->node.model) DynamicLandRemove(task, &r->node);
    MemFree(r, FixedSource, 1);
    task->auxWork = nullptr;
}

void FqFixedLandDraw(const Task* task, FenquayModelId body, FenquayModelId lamp, const KwVector& lampAt) {
    const TaskWork* w = task->work;
    kwSetTextureList(FenquayObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(FenquayModel(body));
    // lampAt is in the body's own frame: with a quarter turn of heading, the slider's -0.8 on x
    // ends up along the world's z axis.
    kwTranslateMatrix(m, lampAt.x, lampAt.y, lampAt.z);
    // The blink runs off the global frame counter, so all lamps drawn here flash in step.
    EpDrawModelColor(FenquayModel(lamp), FqLampColour(ClockFrameCount));
    kwPopMatrixStack();
}

void ObjectStopper(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    FqFixedLandInit(task, FqLandStopper, 0x40000001u, StopperDisp);
}

void ObjectPic(Task* task) { ComObjPhysSetup(task, FenquayObjTexList(), FenquayModel(FqPic), 0x300, 4); }

void ObjectSignal(Task* task) {
    // The range check comes first, so a task it rejects gets neither handlers nor collision.
    if (ObjectRangeCheckDefault(task)) return;
    task->display = SignalDisp;
    task->exec = ObjectRangeColliExec;
    task->destructor = EmptyFunc;
    ColliInit(task, SignalShape, 1, 4);
}
