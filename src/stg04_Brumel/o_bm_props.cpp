// Stage 04's simple objects: plants drawn by type (JP), solid pieces players
// stand and run on (JO, JO2 and their far forms, the gate SLGATE), the lifts
// (stage 03's, still without a phase step), the burning torch (RUSMATU), the
// waterfall (TAKI) and the pushable block (PIC). The fallen trees are stage
// 03's own rows.
#include "src/stg04_Brumel/Stage04.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/land/LandBox.h"
#include "src/stg03_Tolvery/Olvranu.h"
#include "src/stg04_Brumel/BrumelInternal.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg17_Dorvick/LandObjectRelease.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/texture/TexArchive.h"

#include <algorithm>

namespace {

// Holds a squared distance, 1450 x 1450 = 2102500, so a new reach must be squared before it is
// written here.
constexpr float FarRange = 2102500.0f;  // 1450 units

// Reads the task's velocityWork as its land slot, which holds for pieces started through
// TolverySolidStart. The result points into the slot itself, so writing to it changes the live
// piece, and it is null while the task has no slot.
KwObject* PieceNode(const Task* task) {
    auto* slot = reinterpret_cast<MovableLandSlot*>(task->velocityWork);
    return slot ? &slot->node : nullptr;
}

// ---- JP -----------------------------------------------------------------------------------------

const CollisionShape JpSphere = {0, ColliFormSphere, 0x77, 0, 0, {0.0f, 0.0f, 0.0f}, 15.0f, 0.0f, 0.0f, 0, 0, 0, 0};

void JpDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(BrumelTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    // Turns are applied Z, X, Y here but Z, Y, X for the solid pieces below. Rotations do not
    // commute, so swapping them would tilt any plant placed with more than one angle.
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(BrumelModel(BmJp0 + w->subMode));
    kwPopMatrixStack();
}

// One update serves every far plant: JpStart gives a collision to type 0 alone, so the pointer
// test takes the place of the two separate updates the near form chooses between.
void JpFarExec(Task* task) {
    if (ObjectRangeCheck(task, FarRange)) return;
    if (task->work->collision) ColliRegister(task);
}

// Runs as the task's update until the range check lets it through, then replaces exec, so the
// set-up happens once. The type is kept in subMode for JpDisplay.
void JpStart(Task* task, bool far) {
    if (far ? ObjectRangeCheck(task, FarRange) : ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const int type = BrumelJpType(w->scale.x);
    w->subMode = static_cast<std::uint8_t>(type);
    // Only the first type (the stump) stops runners.
    if (type == 0) ColliInit(task, &JpSphere, 1, 4);
    task->exec = far ? JpFarExec : (type == 0 ? ObjectRangeColliExec : RangeCheckOnlyObject);
    task->display = JpDisplay;
    task->destructor = ObjStaticWorkDestruct;
}

// ---- JO, JO2 and the gate -----------------------------------------------------------------------

void Jo2Active(Task* task) {
    TaskWork* w = task->work;
    const KwObject* node = PieceNode(task);
    if (!node) return;
    // The centre computed at the start rides in the scale fields.
    TolveryPropActive(w, {w->scale.x, w->scale.y, w->scale.z}, LandNodeRadius(*node) + 15.0f);
}

void Jo2Exec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    Jo2Active(task);
}

// Differs from the near update only in its range; both hand over to Jo2Active.
void Jo2FarExec(Task* task) {
    if (ObjectRangeCheck(task, FarRange)) return;
    Jo2Active(task);
}

void Jo2Display(Task* task) {
    const TaskWork* w = task->work;
    const std::uint32_t saved = kwDrawControlFlags;
    // Types 1 and 2 draw with two extra control flags. The word is global, so the saved value goes
    // back after the model, or later draws would inherit them.
    if (w->subMode != 0) kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(BrumelTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    EpDrawModel(BrumelModel(BmJo0 + w->subMode));
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

void Jo2Start(Task* task, bool far, bool firstType) {
    TaskWork* w = task->work;
    // JO ignores the placement's scale x: zeroing it before the type is read makes it type 0. JO2
    // keeps the value and so can be any of the three.
    if (firstType) w->scale.x = 0.0f;
    if (far ? ObjectRangeCheck(task, FarRange) : ObjectRangeCheckDefault(task)) return;
    const int type = BrumelJo2Type(w->scale.x);
    const KwObject* templ = BrumelLand(BmLandJo0 + type);
    // Without a free land node the piece stays out.
    if (!TolverySolidStart(task, templ, 2.0f)) {
        // The task is not freed on the spot; its next update does it, so the caller still holds a
        // valid task when this returns.
        task->exec = TaskFree;
        return;
    }
    // The type must be taken from scale x before the centre overwrites all three scale fields two
    // lines down. After that, scale is a world point and subMode is the only record of the type.
    w->subMode = static_cast<std::uint8_t>(type);
    const KwVector c = TolveryPropCentre(w, templ);
    w->scale = {c.x, c.y, c.z};
    task->exec = far ? Jo2FarExec : Jo2Exec;
    task->display = Jo2Display;
    task->destructor = LandObjectRelease;
}

// Unlike JO2, the gate leaves its scale fields alone and works out its centre from the live node
// on each update, with a margin of 5 instead of 15.
void GateExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const KwObject* node = PieceNode(task);
    if (!node) return;
    TaskWork* w = task->work;
    TolveryPropActive(w, TolveryPropCentre(w, node), LandNodeRadius(*node) + 5.0f);
}

void GateDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(BrumelTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(BrumelModel(BmSlgate));
    kwPopMatrixStack();
}

// ---- The torch ----------------------------------------------------------------------------------

const CollisionShape TorchShapes[2] = {
    {0, ColliFormOrientedCylinder, 0x77, 0, 0, {0.0f, 20.0f, 0.0f}, 4.0f, 20.0f, 0.0f, 0, 0, 0, 0},
    // The flame.
    {0, ColliFormSphere, 0x77, 0x22, 0x780000u, {0.0f, 50.0f, 0.0f}, 6.0f, 0.0f, 0.0f, 0, 0, 0, 0}};
const LightEntry TorchLight = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};

TexListEntry TorchPostEntries[1] = {{"miu64_green008", 0, nullptr}};
TexList TorchPostList = {{TorchPostEntries, 1}};
TexListEntry TakiEntries[2] = {{"miu128_bu001", 0, nullptr}, {"miu64_green008", 0, nullptr}};
TexList TakiList = {{TakiEntries, 2}};

void TorchExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // The light sits 30 above the base, below the drawn flame at 56.8. It is requested again on
    // each update in range, once per player, and only an entry that was really granted flickers.
    const KwVector at = {w->position.x, w->position.y + 30.0f, w->position.z};
    for (int p = 0; p < 2; ++p)
        if (LightEntry* light = EfObjLightAdd(p, &at, &TorchLight, RusmatuLightRange)) EfObjLightFlicker(light);
    if (w->collision) ColliRegister(task);
    ++w->timer;
}

void TorchDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(&TorchPostList);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwDrawGcModel(BrumelModel(BmTorch));
    kwPopMatrixStack();
}

// The flame: a camera-facing sprite cycling through sixteen frames, added light.
void TorchFlame(Task* task) {
    const TaskWork* w = task->work;
    kwSetFogEnable(0);
    kwSetTextureList(BrumelTorchTexList());
    // Added light: the material's blend field, which the sprite reads.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    const KwVector at = {w->position.x, w->position.y + RusmatuFlameHeight, w->position.z};
    // The low four bits of the frame count pick the picture, so frame 35 shows number 3 and the
    // cycle repeats every sixteen frames.
    SpriteDrawTex(static_cast<std::int32_t>(GameFrameCount & 15u), &at, 0, 7.0f, 7.0f, 0xFFFFFFFFu, 0, 0.0f);
    // The mask keeps the low 26 bits and replaces the top six. Blend and fog are left at fixed
    // values here, not at whatever they were before the flame.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    kwSetFogEnable(1);
}

// The work pointer is the owner key RUSMATU gave the looping sound; both places must use the same
// key or the loop would outlive the torch.
void TorchDestructor(Task* task) { SeStopByOwner(task->work); }

// ---- The waterfall ------------------------------------------------------------------------------

void TakiDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(&TakiList);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // Only the water gets a moving V offset; the rock shares the matrix but is drawn without one,
    // so it stays still.
    EpDrawModelUV(BrumelModel(BmTaki), 0, TakiScroll(w->scale.x, GameFrameCount));
    EpDrawModel(BrumelModel(BmRock));
    kwPopMatrixStack();
}

} // namespace

// The array ends with a null pointer, so a new texture list must go in before it. Being static, it
// stays valid after the return.
TexList* const* BrumelPropTexGroup() {
    static TexList* const group[] = {TolveryTexListEntry(), &TorchPostList, &TakiList, nullptr};
    return group;
}

int BrumelJpType(float scaleX) { return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int32_t>(scaleX)) & 15u); }

// Clamps where JP wraps: 5.0 gives 2 and -3.0 gives 0. This also keeps the land index below 3,
// which is the gate's template.
int BrumelJo2Type(float scaleX) { return std::clamp(static_cast<int>(scaleX), 0, 2); }

void BrumelJP(Task* task) { JpStart(task, false); }
void BrumelJP_FAR(Task* task) { JpStart(task, true); }
void BrumelJO(Task* task) { Jo2Start(task, false, true); }
void BrumelJO_FAR(Task* task) { Jo2Start(task, true, true); }
void JO2(Task* task) { Jo2Start(task, false, false); }
void JO2_FAR(Task* task) { Jo2Start(task, true, false); }

void SLGATE(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (!TolverySolidStart(task, BrumelLand(BmLandSlgate), 0.0f)) {
        task->exec = TaskFree;
        return;
    }
    // The gate turns about Y only.
    KwObject* node = PieceNode(task);
    // The angles are cleared in both places, because the node carries the land and the work's
    // rotation feeds the centre. This has to follow TolverySolidStart, which supplies the node.
    node->angles[0] = 0;
    node->angles[2] = 0;
    task->work->rotation[0] = 0;
    task->work->rotation[2] = 0;
    task->exec = GateExec;
    task->display = GateDisplay;
    task->destructor = LandObjectRelease;
}

// Stage 04's lifts count no travel without a phase step.
void BrumelOLVRANU(Task* task) { OlvranuStart(task, 0, 0); }
// The three lifts share one start and differ only in the second argument, 0, 1 or 2.
void BrumelOLVRANUK(Task* task) { OlvranuStart(task, 1, 0); }
void BrumelBOXOLVRANU(Task* task) { OlvranuStart(task, 2, 0); }

void RUSMATU(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    ColliInit(task, TorchShapes, 2, 4);
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    // The loop starts once, since exec moves on to TorchExec just below.
    SeLoopAt(4, at, w, 0);
    task->exec = TorchExec;
    task->display = TorchDisplay;
    task->displayLate = TorchFlame;
    task->destructor = TorchDestructor;
}

// Multiplies in float, then wraps to 0..511 through a 64-bit integer, which leaves room for long
// frame counts. Speed 2.5 at frame 300 gives 750, which wraps to 238; a product of -1 gives 511,
// so negative speeds scroll the other way.
std::int16_t TakiScroll(float scaleX, std::uint32_t frame) {
    const auto v = static_cast<std::int64_t>(scaleX * static_cast<float>(frame));
    return static_cast<std::int16_t>(v & 0x1FF);
}

void TAKI(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The waterfall has no collision and its motion comes from the global frame count, so the
    // update only checks the range and the destructor has nothing to release.
    task->exec = RangeCheckOnlyObject;
    task->display = TakiDisplay;
    task->destructor = EmptyFunc;
}

// Uses the same model as JO2's type 1; the shared physics set-up gets everything from these
// arguments.
void BrumelPIC(Task* task) {
    ComObjPhysSetup(task, BrumelTexList(), BrumelModel(BmJo1), 0x1800, ComObjModeDespawn | ComObjModeSecondTable);
}
