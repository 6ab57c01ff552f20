// The mine's set dressing: pieces that stand, draw and (some) block the player,
// the door that never opens, the sign, the skull without collision, and the
// water weed that sways through its seven frames.
#include "src/stg07_Sulvane/Stage07Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"

namespace {

// What one kind of static piece is: its model, its rotation rule and its shapes.
struct SvStaticKind {
    SulvaneModelId model;
    std::uint8_t fullRotation;  // byte 1 of the work: 0 turns about Y only
    const CollisionShape* shapes;
    int shapeCount;
};

constexpr CollisionShape SvShape(std::uint8_t form, KwVector at, float a, float b, float c, std::int32_t angZ = 0,
                                 std::uint8_t solid = 0x77) {
    return {0, form, solid, 0x00, 0, at, a, b, c, 0, 0, 0, angZ};
}

const CollisionShape SvTruckPieceShapes[2] = {SvShape(ColliFormSphere, {-10, 4, 12}, 4, 0, 0),
                                              SvShape(ColliFormBox, {0, 1.7f, 0}, 12, 1.7f, 5)};
const CollisionShape SvLatticeShapes[1] = {SvShape(ColliFormBox, {0, 0, 0}, 27, 30, 1)};
const CollisionShape SvFenceShapes[2] = {SvShape(ColliFormBox, {0, 7, 0}, 43.5f, 7, 0.5f),
                                         SvShape(ColliFormCylinder, {0, 16, 0}, 3, 43.5f, 0, 0x4000)};
const CollisionShape SvDoorShapes[1] = {SvShape(ColliFormBox, {1.5f, -13, 0}, 3, 18, 25)};

constexpr SvStaticKind SvTruckPieceKind = {SvTruckPiece, 0, SvTruckPieceShapes, 2};
constexpr SvStaticKind SvGrassKind = {SvGrass, 3, nullptr, 0};
constexpr SvStaticKind SvLatticeKind = {SvLattice, 0, SvLatticeShapes, 1};
constexpr SvStaticKind SvRailKind = {SvRail, 3, nullptr, 0};
constexpr SvStaticKind SvRingKind = {SvRing, 0, nullptr, 0};
constexpr SvStaticKind SvFenceKind = {SvFence, 0, SvFenceShapes, 2};
constexpr SvStaticKind SvDoorKind = {SvDoor, 0, SvDoorShapes, 1};
constexpr SvStaticKind SvSignKind = {SvSign, 0, nullptr, 0};
constexpr SvStaticKind SvSkullKind = {SvSkull, 0, nullptr, 0};

// The kind is static data: the task keeps only a pointer to it, which its
// destructor clears (the task system frees nothing of it).
const SvStaticKind* SvStaticKindOf(const Task* task) { return static_cast<const SvStaticKind*>(task->userData.pointer); }

void SvStaticDestroy(Task* task) { task->userData.pointer = nullptr; }

void SvStaticExec(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    if (task->work->collision) ColliRegister(task);
}

void SvStaticDisplay(Task* task) {
    const SvStaticKind* kind = SvStaticKindOf(task);
    if (!kind) return;
    const TaskWork* w = task->work;
    const std::int32_t yOnly[3] = {0, w->rotation[1], 0};
    kwSetTextureList(SulvaneObjectTexList());
    SulvaneMatrixPlace(w->position, w->subMode ? w->rotation : yOnly);
    EpDrawModel(SulvaneModel(kind->model).drawn);
    kwPopMatrixStack();
}

void SvStaticInit(Task* task, const SvStaticKind& kind) {
    if (SulvaneOutOfRange(task)) return;
    task->userData.pointer = const_cast<SvStaticKind*>(&kind);
    task->display = SvStaticDisplay;
    task->exec = SvStaticExec;
    task->destructor = SvStaticDestroy;
    if (kind.fullRotation) task->work->subMode = kind.fullRotation;
    if (kind.shapes) ColliInit(task, kind.shapes, kind.shapeCount, 4);
}

// The weed's frame, in its fourth work area.
struct SvWeedFrame {
    float frame;
};
SvWeedFrame* SvWeedOf(const Task* task) {
    return task->auxWork ? TaskWorkView<SvWeedFrame>(task->auxWork) : nullptr;
}

void SvWeedExec(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    SvWeedFrame* weed = SvWeedOf(task);
    if (!weed) return;
    TaskWork* w = task->work;
    if (w->subMode == 0) {
        weed->frame += 0.1f;
        if (weed->frame > 7.0f) {
            weed->frame = 7.0f;
            w->subMode = 1;
        }
    } else {
        weed->frame -= 0.07f;
        if (weed->frame < 0.0f) {
            weed->frame = 0.0f;
            w->subMode = 0;
        }
    }
}

void SvWeedDisplay(Task* task) {
    const TaskWork* w = task->work;
    const SvWeedFrame* weed = SvWeedOf(task);
    if (!weed) return;
    kwSetTextureList(SulvaneObjectTexList());
    SulvaneMatrixPlace(w->position, w->rotation);
    // The sway: the weed leans by its frame (0 to 7) about its base.
    kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>((weed->frame - 3.5f) * 300.0f));
    EpDrawModel(SulvaneModel(SvWeed).drawn);
    kwPopMatrixStack();
}

} // namespace

void ObjectSvMitruckp(Task* task) { SvStaticInit(task, SvTruckPieceKind); }
void ObjectSvMikusa(Task* task) { SvStaticInit(task, SvGrassKind); }
void ObjectSvMilatti(Task* task) { SvStaticInit(task, SvLatticeKind); }
void ObjectSvMirail(Task* task) { SvStaticInit(task, SvRailKind); }
void ObjectSvMiring(Task* task) { SvStaticInit(task, SvRingKind); }
void ObjectSvMifence(Task* task) { SvStaticInit(task, SvFenceKind); }
void ObjectSvDoor(Task* task) { SvStaticInit(task, SvDoorKind); }
void ObjectSvSign(Task* task) { SvStaticInit(task, SvSignKind); }
void ObjectSvNoColSkull(Task* task) { SvStaticInit(task, SvSkullKind); }

void ObjectSvMizukusa(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    if (!task->auxWork) task->auxWork = TaskAllocWork4();
    SvWeedFrame* weed = SvWeedOf(task);
    if (!weed) return;  // tried again next frame
    task->display = SvWeedDisplay;
    task->exec = SvWeedExec;
    task->work->subMode = 0;
    weed->frame = SulvaneRandom() * 7.0f;
}

float MizukusaFrame(const Task* task) {
    const SvWeedFrame* weed = task ? SvWeedOf(task) : nullptr;
    return weed ? weed->frame : 0.0f;
}
