// The villain's display: the posed body with the node callback that records
// the body points (the punch and kick spheres and the held object read them
// in the next update), the ground shade and the held object's placement.
#include "src/figure/vorbex/VorbexInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwTargetTex.h"
#include "src/Kwutil/KwMotion.h"
#include "src/figure/tavik/Tavik.h"
#include "src/land/Land.h"
#include "src/texture/TexArchive.h"

namespace {

// Valid only within one display call: every player's draw overwrites it.
struct VorbexDrawState {
    CharacterWork* cw;
    const TaskWork* work;
    KwMatrix inverseView;
};
VorbexDrawState VorbexDrawing = {};

bool VorbexBlinking(const TaskWork* work) { return (work->timer & 2) != 0; }

void VorbexRecordPoint(int entry) {
    KwMatrix world;
    kwMultiplyMatrix(&VorbexDrawing.inverseView, &world, kwGetCurrentMatrix());
    VorbexDrawing.cw->bodyPoints[entry] = {world.m[3], world.m[7], world.m[11]};
}

void VorbexRecordAxis(int entry, KwVector axis) {
    KwMatrix world;
    kwMultiplyMatrix(&VorbexDrawing.inverseView, &world, kwGetCurrentMatrix());
    KwVector out{};
    kwTransformVector(&axis, &out, &world);
    VorbexDrawing.cw->bodyPoints[entry] = out;
}

// The arm angle the held object keeps in its second work area.
Angle VorbexHeldArmAngle(const CharacterWork* cw) {
    const Task* held = cw->heldObject;
    return held && held->velocityWork ? PlayerVelocityOf(held->velocityWork)->angles[1] : 0;
}

void VorbexPlace(const TaskWork* work) {
    const KwVector at = VorbexPos(work);
    kwTranslateCurrentMatrixByVector(&at);
    if (work->rotation[2]) kwRotateMatrixZOrCurrent(work->rotation[2], nullptr);
    if (work->rotation[0]) kwRotateMatrixXOrCurrent(work->rotation[0], nullptr);
    if (0x8000 - work->rotation[1]) kwRotateMatrixYOrCurrent(0x8000 - work->rotation[1], nullptr);
    kwScaleCurrentMatrix(work->scale.x, work->scale.y, work->scale.z);
}

// The model posed as the motion state stands: the blend while blending,
// otherwise the motion of the link row the current row's motion number names.
void VorbexDrawPosed(const CharacterWork* cw, int model) {
    KwObject* object = PlayerSlotModel(model);
    if (!object) return;
    const PlayerMotionState& m = cw->motion;
    if (m.playState == 2 && m.blend) {
        kwDrawMotion(&m.blend->motion, object, m.frame);
        return;
    }
    const MotionLinkRow* drawn = TavikDrawRow(&m, m.currentRow);
    const KwMotion* motion = drawn ? PlayerMotionOfRow(drawn) : nullptr;
    if (motion) kwDrawMotion(motion, object, m.frame);
    else kwDrawChunkObject(object);
}

} // namespace

void VorbexNodeCallback(KwObject* node) {
    CharacterWork* cw = VorbexDrawing.cw;
    if (!cw || !node) return;
    const auto is = [node](int slot) { return PlayerSlotModel(slot) == node; };
    const TaskWork* work = VorbexDrawing.work;
    if (is(231)) {
        VorbexRecordPoint(6);
        VorbexRecordAxis(19, {1.0f, 0.0f, 0.0f});
    } else if (is(232)) {
        if (work && work->mode == 1 && cw->bodyTurnAngle != 0) kwRotateMatrixXOrCurrent(cw->bodyTurnAngle, nullptr);
    } else if (is(243) || is(244)) {
        const Angle arm = VorbexHeldArmAngle(cw);
        if (work && (work->flags & PlayerStatusHolding) && arm != 0) kwRotateMatrixXOrCurrent(is(243) ? arm : -arm, nullptr);
    } else if (is(233)) {
        VorbexRecordPoint(4);
        VorbexRecordAxis(17, {1.0f, 0.0f, 0.0f});
    } else if (is(237)) {
        VorbexRecordPoint(5);
        VorbexRecordAxis(18, {1.0f, 0.0f, 0.0f});
    } else if (is(241)) {
        VorbexRecordPoint(0);
        VorbexRecordAxis(11, {0.0f, 0.0f, 1.0f});
        VorbexRecordAxis(13, {0.0f, -1.0f, 0.0f});
    } else if (is(242)) {
        VorbexRecordPoint(1);
        VorbexRecordAxis(12, {0.0f, 0.0f, -1.0f});
        VorbexRecordAxis(14, {0.0f, -1.0f, 0.0f});
    } else if (is(238)) {
        VorbexRecordPoint(2);
        VorbexRecordAxis(15, {0.0f, -1.0f, 0.0f});
    } else if (is(239)) {
        VorbexRecordPoint(3);
        VorbexRecordAxis(16, {0.0f, -1.0f, 0.0f});
    }
}

void VorbexDisplay(Task* task) {
    TaskWork* work = task->work;
    VorbexWork* vw = VorbexWorkOf(task);
    if (!work || !vw) return;
    SaveConstantAttrMasks();
    kwConstantAttrOrMask &= ~0x200u;
    KwTexList* previous = kwCurrentTextureList();
    LightSelectForPlayer(vw->playerNumber);
    kwCopyCurrentMatrix(&VorbexDrawing.inverseView);
    kwInvertMatrix(&VorbexDrawing.inverseView, &VorbexDrawing.inverseView);
    VorbexDrawing.cw = vw;
    VorbexDrawing.work = work;
    kwSetNodeHook(VorbexNodeCallback);
    if (!VorbexBlinking(work) && kwPushMatrixStack()) {
        if (vw->modelTextures) kwSetTextureList(vw->modelTextures);
        VorbexPlace(work);
        const MotionLinkRow* link = PlayerMotionRow(&vw->motion, vw->motion.currentRow);
        VorbexDrawPosed(vw, link ? link->modelNumber : VorbexBodyModel);
        kwPopMatrixStack();
    }
    kwSetNodeHook(nullptr);
    VorbexDrawing = {};
    RestoreConstantAttrMasks();
    kwSetTextureList(previous);
    LightSelect(0);
    VorbexPlaceHeldObject(vw, work);
}

void VorbexShadePass(Task* task) {
    TaskWork* work = task->work;
    VorbexWork* vw = VorbexWorkOf(task);
    if (!work || !vw || !vw->shade.owner) return;
    const KwVector at = VorbexPos(work);
    // The shade render pushes the view it draws with; the pass pops it again.
    ShadeTextureRender(128, &at, &vw->shadeMatrix, nullptr, nullptr, vw->shade.owner);
    if (!VorbexBlinking(work)) {
        if (vw->modelTextures) kwSetTextureList(vw->modelTextures);
        if (kwPushMatrixStack()) {
            VorbexPlace(work);
            VorbexDrawPosed(vw, VorbexShadeModel);
            kwPopMatrixStack();
        }
    }
    kwEndRenderToTexture();
    kwPopMatrixStack();
    PointLightAdd(&at, 1, 50.0f, &vw->shade, 0, &vw->shadeMatrix);
}

void VorbexPlaceHeldObject(CharacterWork* cw, TaskWork*) { TavikPlaceHeldObject(cw); }
