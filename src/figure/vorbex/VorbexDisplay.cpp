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
#include "src/player/BodyPoints.h"
#include "src/texture/TexArchive.h"

namespace {

// Valid only within one display call: every player's draw overwrites it.
struct VorbexDrawState {
    CharacterWork* cw;
    const TaskWork* work;
    BodyPointFrame frame;
};
VorbexDrawState VorbexDrawing = {};

void VorbexRecordPoint(int entry) { VorbexDrawing.cw->bodyPoints[entry] = VorbexDrawing.frame.Point(); }
void VorbexRecordAxis(int entry, KwVector axis) { VorbexDrawing.cw->bodyPoints[entry] = VorbexDrawing.frame.Axis(axis); }

void VorbexPlace(const TaskWork* work, const CharacterWork*) {
    OnFootPlace(work);
    kwScaleCurrentMatrix(work->scale.x, work->scale.y, work->scale.z);
}

// The shade is drawn with the villain's own shade model.
void VorbexDrawShade(const TaskWork* work, CharacterWork* cw) {
    OnFootDrawBody(work, cw, static_cast<VorbexWork*>(cw)->modelTextures, VorbexShadeModel, VorbexPlace);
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
        // The arm angle is the one the held object keeps in its second work area.
        const Angle arm = OnFootHeldTurn(cw);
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
    {
        // The villain's display ends with the light bits cleared, whatever was set before it.
        OnFootDisplayScope scope(vw->playerNumber, VorbexNodeCallback, true);
        VorbexDrawing.frame.Begin();
        VorbexDrawing.cw = vw;
        VorbexDrawing.work = work;
        OnFootDrawBody(work, vw, vw->modelTextures, OnFootRowModel(vw, VorbexBodyModel), VorbexPlace);
        VorbexDrawing = {};
    }
    VorbexPlaceHeldObject(vw, work);
}

void VorbexShadePass(Task* task) {
    TaskWork* work = task->work;
    VorbexWork* vw = VorbexWorkOf(task);
    if (!work || !vw || !vw->shade.owner) return;
    OnFootShadePass(work, vw, VorbexDrawShade);
}

void VorbexPlaceHeldObject(CharacterWork* cw, TaskWork*) { TavikPlaceHeldObject(cw); }
