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
#include "src/texture/TexArchive.h"

namespace {

// Valid only within one display call: every player's draw overwrites it.
struct PelloDrawState {
    CharacterWork* cw;
    const TaskWork* work;
    KwMatrix inverseView;
    KwMatrix tailBase;
    bool tailBaseSeen;
};
PelloDrawState PelloDrawing = {};

bool PelloBlinking(const TaskWork* work) { return (work->timer & 2) != 0; }

void PelloRecordPoint(int entry) {
    KwMatrix world;
    kwMultiplyMatrix(&PelloDrawing.inverseView, &world, kwGetCurrentMatrix());
    PelloDrawing.cw->bodyPoints[entry] = {world.m[3], world.m[7], world.m[11]};
}

// Body vectors follow the eight points in the common table (entry 8 + n).
void PelloRecordAxis(int vector, KwVector axis) {
    KwMatrix world;
    kwMultiplyMatrix(&PelloDrawing.inverseView, &world, kwGetCurrentMatrix());
    KwVector out{};
    kwTransformVector(&axis, &out, &world);
    PelloDrawing.cw->bodyPoints[11 + vector] = out;
}

void PelloSaveTailBase() {
    PelloDrawing.tailBase = *kwGetCurrentMatrix();
    PelloDrawing.tailBaseSeen = true;
}

Angle PelloHeldTurn(const CharacterWork* cw) {
    const Task* held = cw->heldObject;
    return held && held->velocityWork ? PlayerVelocityOf(held->velocityWork)->angles[1] : 0;
}

void PelloPlace(const TaskWork* work, const PelloWork* pw) {
    const KwVector at = PelloPos(work);
    kwTranslateCurrentMatrixByVector(&at);
    if (work->rotation[2]) kwRotateMatrixZOrCurrent(work->rotation[2], nullptr);
    if (work->rotation[0]) kwRotateMatrixXOrCurrent(work->rotation[0], nullptr);
    if (0x8000 - work->rotation[1]) kwRotateMatrixYOrCurrent(0x8000 - work->rotation[1], nullptr);
    if (pw->motion.currentRow == 11 && PelloGrounded(work)) {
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

void PelloDrawPosed(const CharacterWork* cw, int model) {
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
void PelloDrawBody(const TaskWork* work, PelloWork* pw) {
    if (PelloBlinking(work)) return;
    if (pw->modelTextures) kwSetTextureList(pw->modelTextures);
    if (!kwPushMatrixStack()) return;
    PelloPlace(work, pw);
    const MotionLinkRow* link = PlayerMotionRow(&pw->motion, pw->motion.currentRow);
    PelloDrawPosed(pw, link ? link->modelNumber : PelloBodyModel);
    kwPopMatrixStack();
    PelloDrawTails(pw);
}

void PelloBeginDraw(const TaskWork* work, PelloWork* pw, void (*hook)(KwObject*)) {
    kwCopyCurrentMatrix(&PelloDrawing.inverseView);
    kwInvertMatrix(&PelloDrawing.inverseView, &PelloDrawing.inverseView);
    PelloDrawing.cw = pw;
    PelloDrawing.work = work;
    PelloDrawing.tailBaseSeen = false;
    kwSetNodeHook(hook);
}

// The shade's hook keeps only the tail base, so the shade's tails follow the body.
void PelloShadeNodeCallback(KwObject* node) {
    if (node && PelloDrawing.cw && node == PlayerSlotModel(PelloTailBaseModel)) PelloSaveTailBase();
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
        const Angle turn = PelloHeldTurn(cw);
        if (work && (work->flags & PlayerStatusHolding) && turn != 0) kwRotateMatrixZOrCurrent(-turn, nullptr);
    }
}

void PelloDisplay(Task* task) {
    TaskWork* work = task->work;
    PelloWork* pw = PelloWorkOf(task);
    if (!work || !pw) return;
    SaveConstantAttrMasks();
    kwConstantAttrOrMask &= ~0x200u;
    KwTexList* previous = kwCurrentTextureList();
    LightSelectForPlayer(pw->playerNumber);
    PelloBeginDraw(work, pw, PelloNodeCallback);
    PelloDrawBody(work, pw);
    kwSetNodeHook(nullptr);
    PelloDrawing = {};
    RestoreConstantAttrMasks();
    kwSetTextureList(previous);
    LightSelect(0);
    TavikPlaceHeldObject(pw);
}

void PelloShadePass(Task* task) {
    TaskWork* work = task->work;
    PelloWork* pw = PelloWorkOf(task);
    if (!work || !pw || !pw->shade.owner) return;
    const KwVector at = PelloPos(work);
    // The shade render pushes the view it draws with; the pass pops it again.
    ShadeTextureRender(128, &at, &pw->shadeMatrix, nullptr, nullptr, pw->shade.owner);
    PelloBeginDraw(work, pw, PelloShadeNodeCallback);
    PelloDrawBody(work, pw);
    kwSetNodeHook(nullptr);
    PelloDrawing = {};
    kwEndRenderToTexture();
    kwPopMatrixStack();
    PointLightAdd(&at, 1, 50.0f, &pw->shade, 0, &pw->shadeMatrix);
}
