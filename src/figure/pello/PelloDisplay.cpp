// The sidekick's display: the posed body with the node hook that records the
// body points (the held object reads them) and the tail base, the two tails
// drawn at that base turned by their roll and spin, the ground shade with the
// same tails and the point light.
#include "src/figure/pello/PelloInternal.h"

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
struct PelloDrawState {
    CharacterWork* cw;
    const TaskWork* work;
    BodyPointFrame frame;
    KwMatrix tailBase;
    bool tailBaseSeen;
};
PelloDrawState PelloDrawing = {};

void PelloRecordPoint(int entry) { PelloDrawing.cw->bodyPoints[entry] = PelloDrawing.frame.Point(); }

// Body vectors follow the points in the common table (entry 11 + n).
void PelloRecordAxis(int vector, KwVector axis) { PelloDrawing.cw->bodyPoints[11 + vector] = PelloDrawing.frame.Axis(axis); }

void PelloSaveTailBase() {
    PelloDrawing.tailBase = *kwGetCurrentMatrix();
    PelloDrawing.tailBaseSeen = true;
}

// Teetering on an edge (row 11) he leans out over it; in flight the body tilts.
void PelloPlace(const TaskWork* work, const CharacterWork* cw) {
    const auto* pw = static_cast<const PelloWork*>(cw);
    OnFootPlace(work);
    if (pw->motion.currentRow == 11 && OnFootGrounded(work)) {
        const KwVector lift = {0.0f, 3.0f, 0.0f};
        kwTranslateCurrentMatrixByVector(&lift);
        kwRotateMatrixZOrCurrent(0x2000, nullptr);
    }
    kwScaleCurrentMatrix(work->scale.x, work->scale.y, work->scale.z);
    if (work->mode == 59) {
        if (pw->forwardTilt) kwRotateMatrixZOrCurrent(pw->forwardTilt, nullptr);
        if (pw->sideTilt) kwRotateMatrixXOrCurrent(pw->sideTilt, nullptr);
    }
}

// The tails at the tail base the body's draw recorded.
void PelloDrawTails(const PelloWork* pw) {
    if (!PelloDrawing.tailBaseSeen) return;
    for (const VertexDeformerWork* tail : pw->tails) {
        if (!tail || !tail->copy || !kwPushMatrixStack()) continue;
        *kwGetCurrentMatrix() = PelloDrawing.tailBase;
        if (pw->tailRoll) kwRotateMatrixZOrCurrent(pw->tailRoll, nullptr);
        if (pw->tailSpinAngle) kwRotateMatrixXOrCurrent(pw->tailSpinAngle, nullptr);
        kwWalkObjectTree(tail->copy, kwDrawChunkModelCallback);
        kwPopMatrixStack();
    }
}

// The body and the tails under the hook that is installed.
void PelloDrawBody(const TaskWork* work, CharacterWork* cw) {
    auto* pw = static_cast<PelloWork*>(cw);
    OnFootDrawBody(work, pw, pw->modelTextures, OnFootRowModel(pw, PelloBodyModel), PelloPlace);
    PelloDrawTails(pw);
}

void PelloBeginDraw(const TaskWork* work, PelloWork* pw) {
    PelloDrawing.frame.Begin();
    PelloDrawing.cw = pw;
    PelloDrawing.work = work;
    PelloDrawing.tailBaseSeen = false;
}

// The shade's hook keeps only the tail base, so the shade's tails follow the body.
void PelloShadeNodeCallback(KwObject* node) {
    if (node && PelloDrawing.cw && node == PlayerSlotModel(PelloTailBaseModel)) PelloSaveTailBase();
}

void PelloDrawShade(const TaskWork* work, CharacterWork* cw) {
    kwSetNodeHook(PelloShadeNodeCallback);
    PelloBeginDraw(work, static_cast<PelloWork*>(cw));
    PelloDrawBody(work, cw);
    kwSetNodeHook(nullptr);
    PelloDrawing = {};
}

// The shade volumes at the body points the draw recorded (head, hands, feet),
// drawn with the body's light bits.
void PelloSetShadeVolumes(const TaskWork* work, PelloWork* pw) {
    static constexpr int points[5] = {6, 0, 1, 2, 3};
    const std::uint32_t before = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    for (int i = 0; i < 5; ++i) {
        if (!kwPushMatrixStack()) break;
        kwTranslateCurrentMatrixByVector(&pw->bodyPoints[points[i]]);
        kwRotateMatrixYOrCurrent(0x8000 - work->rotation[1], nullptr);
        kwCopyCurrentMatrix(&pw->shadeVolumes[i]);
        kwPopMatrixStack();
    }
    kwDrawControlFlags = before;
}

} // namespace

void PelloNodeCallback(KwObject* node) {
    CharacterWork* cw = PelloDrawing.cw;
    if (!cw || !node) return;
    const auto is = [node](int slot) { return PlayerSlotModel(slot) == node; };
    const TaskWork* work = PelloDrawing.work;
    if (is(218)) {
        PelloRecordPoint(0);
        PelloRecordAxis(0, {0.0f, 0.0f, 1.0f});
        PelloRecordAxis(2, {0.0f, -1.0f, 0.0f});
    } else if (is(219)) {
        PelloRecordPoint(1);
        PelloRecordAxis(1, {0.0f, 0.0f, -1.0f});
        PelloRecordAxis(3, {0.0f, -1.0f, 0.0f});
    } else if (is(216)) {
        PelloRecordPoint(2);
        PelloRecordAxis(4, {0.0f, -1.0f, 0.0f});
    } else if (is(217)) {
        PelloRecordPoint(3);
        PelloRecordAxis(5, {0.0f, -1.0f, 0.0f});
    } else if (is(211)) {
        PelloRecordPoint(4);
        PelloRecordAxis(6, {1.0f, 0.0f, 0.0f});
    } else if (is(215)) {
        PelloRecordPoint(5);
        PelloRecordAxis(7, {1.0f, 0.0f, 0.0f});
    } else if (is(209)) {
        PelloRecordPoint(6);
        PelloRecordAxis(8, {1.0f, 0.0f, 0.0f});
    } else if (is(PelloTailBaseModel)) {
        PelloSaveTailBase();
    } else if (is(210)) {
        if (work && work->mode == 1 && cw->bodyTurnAngle != 0) kwRotateMatrixXOrCurrent(cw->bodyTurnAngle, nullptr);
    } else if (is(220) || is(221)) {
        const Angle turn = OnFootHeldTurn(cw);
        if (work && (work->flags & PlayerStatusHolding) && turn != 0) kwRotateMatrixZOrCurrent(-turn, nullptr);
    }
}

void PelloDisplay(Task* task) {
    TaskWork* work = task->work;
    PelloWork* pw = PelloWorkOf(task);
    if (!work || !pw) return;
    {
        OnFootDisplayScope scope(pw->playerNumber, PelloNodeCallback);
        PelloBeginDraw(work, pw);
        PelloDrawBody(work, pw);
        PelloDrawing = {};
    }
    PelloSetShadeVolumes(work, pw);
    TavikPlaceHeldObject(pw);
}

void PelloShadePass(Task* task) {
    TaskWork* work = task->work;
    PelloWork* pw = PelloWorkOf(task);
    if (!work || !pw || !pw->shade.owner) return;
    OnFootShadePass(work, pw, PelloDrawShade);
}
