// The sidekick's loader, destructor, link table and collision shapes.
#include "src/figure/pello/PelloInternal.h"

#include "src/Kwutil/KwDeformer.h"
#include "src/a_window/ActionWindow.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

namespace {

// His own rows (the flight rows among them); the others play as every
// character's on foot do.
constexpr MotionLinkRow PelloRowOf(int row) {
    switch (row) {
    case 0: return {0, PelloBodyModel, 3, 0, 0, 0.0625f, 0.1f};
    case 6: return {6, PelloBodyModel, 11, 6, 0, 0.25f, 2.0f};
    case 24: return {24, PelloBodyModel, 4, 25, 0, 0.25f, 0.4f};
    case 90: return {90, PelloBodyModel, 3, 90, 0, 0.0625f, 0.1f};
    case 91: return {91, PelloBodyModel, 4, 92, 0, 0.125f, 0.5f};
    case 92: return {92, PelloBodyModel, 3, 92, 0, 0.125f, 0.5f};
    case 93: return {93, PelloBodyModel, 6, 93, 0, 0.125f, 0.5f};
    case 94: return {94, PelloBodyModel, 4, 0, 0, 0.125f, 1.0f};
    default: return OnFootLinkRow(row, PelloBodyModel);
    }
}

constexpr std::array<MotionLinkRow, PelloLinkRows> PelloBuildLinks() {
    std::array<MotionLinkRow, PelloLinkRows> rows{};
    for (int r = 0; r < PelloLinkRows; ++r) rows[r] = PelloRowOf(r);
    return rows;
}

// Body (its first extent the physics row's radius), the two tail-tip spheres
// of the attack and the turning tails above the body in flight; all but the
// body start switched off (0x10 of their flags).
const CollisionShape PelloShapes[4] = {
    {0, ColliFormBody, 0x07, 0xE0, 0x420, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0xE9, 0x430, {0.0f, 0.0f, 0.0f}, 3.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0xE9, 0x430, {0.0f, 0.0f, 0.0f}, 3.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x77, 0xE9, 0x430, {0.0f, 0.0f, 0.0f}, 5.5f, 1.75f, 0.0f, 0, 0, 0, 0},
};

// The head-track models are kept: the tracker reads them for as long as the player lives.
KwObject* PelloHeadModels[3] = {};

void PelloLoadFail(Task* task, const char* what) {
    RuntimeDiagnostic("pello: the load stops: %s\n", what);
    TaskFree(task);
}

// The left and the right tail: one deformer each of the tail object, swaying
// out of phase, easing toward the two auxiliary shapes while they spin.
void PelloMakeTails(PelloWork* pw) {
    static constexpr std::int32_t phases[2] = {0x3000, 0xD000};
    for (int i = 0; i < 2; ++i) {
        KwObject* tail = PlayerSlotModel(PelloTailModel);
        VertexDeformerWork* d = tail ? CreateVertexDeformer(tail) : nullptr;
        if (!d) continue;
        d->kind = PelloTailAir;
        d->amplitude = 0.4f;
        d->phase = phases[i];
        d->phaseStep = 0x700;
        d->targetA = PlayerSlotModel(228);
        d->targetB = PlayerSlotModel(229);
        if (d->copy) d->copy->flags &= ~0x2u;
        pw->tails[i] = d;
    }
}

} // namespace

const std::array<MotionLinkRow, PelloLinkRows> PelloLinks = PelloBuildLinks();

namespace pello {

void PelloLoad(int slot) {
    if (slot < 0 || slot >= PlayerArraySize) return;
    Task* task = TaskCreateWithWork(1, "PelloRuskoFandel", PelloRuskoFandel,
                                    TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork);
    if (!task) return;
    auto* pw = static_cast<PelloWork*>(MemCalloc(1, sizeof(PelloWork), PelloSourceFile, 120));
    if (!pw) return PelloLoadFail(task, "no character record");
    // Once the player records exist, the destructor releases what the load made.
    const PlayerFamilyLoad load{slot, 2, 2, PelloDestruct, PelloLinks.data(), PelloLinkRows, PelloShapes, 4, 0};
    if (const char* missing = PlayerLoadFamilyRecord(task, pw, load)) return PelloLoadFail(task, missing);

    OnFootLoadFiles(pw, pw->modelKind, &pw->modelTextures, &pw->modelFile, &pw->motionFile, "PELLOTEX",
                    "PELLOMDL.PRS", "PELLOMTN.PRS");
    for (int i = 0; i < 3; ++i) PelloHeadModels[i] = PlayerSlotModel(211 + i);
    CreatePlayerHeadTrack(slot, PelloHeadModels[0], PelloHeadModels[1], PelloHeadModels[2]);
    PelloMakeTails(pw);
    pw->previousPosition = OnFootPos(task->work);
    pw->previousHeading = task->work->rotation[1];
    CreateActionWindow(slot);
    task->display = PelloDisplay;
    task->displayShade = PelloShadePass;
}

} // namespace pello

void PelloDestruct(Task* task) {
    PelloWork* pw = PelloWorkOf(task);
    if (!pw) return;
    for (VertexDeformerWork*& tail : pw->tails) {
        if (tail) FreeVertexDeformer(tail);
        tail = nullptr;
    }
    OnFootRelease(task, pw, &pw->modelTextures, &pw->modelFile, &pw->motionFile, PelloSourceFile);
}

void PelloConnect() { PlayerHooks.loaders[2] = pello::PelloLoad; }
