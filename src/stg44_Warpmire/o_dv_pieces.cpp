// Stage 44's placed land and scenery pieces: poles with a climbing light,
// spinning planters, pads solid only to a player close by, a shutter a
// player breaks open, scaffolds, small glowing pillars, ore rocks that break
// after two hits (one when small), rising light lines and the solid structure
// pieces. The shutter and the ore keep their state across respawns.
#include "src/stg44_Warpmire/Stage44.h"
#include "src/stg44_Warpmire/Stage44Internal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg11_Stockane/StockaneShared.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg43_Starvane/LandNearActive.h"
#include "src/stg44_Warpmire/Stage44Models.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* PieceSource = "o_dv_dmark";

const CollisionShape PoleShape = {0, ColliFormCapsule, 0x77, 0x00, 0, {0, 50, 0}, 10, 50, 0, 0, 0, 0, 0};
const CollisionShape ShutShape = {0, ColliFormBox, 0x70, 0x00, 0, {0, 40, 0}, 30, 40, 5, 0, 0, 0, 0};
const CollisionShape SlShape = {0, ColliFormCapsule, 0x77, 0x00, 0x400, {0, 5, 0}, 10, 5, 0, 0, 0, 0, 0};
// Entry 0 is the intact rock and entry 1 the lower, broken one. Both are attached to the task
// together, and ShapeOff marks the one not in force. OreBurst also reads the intact entry for the
// rock's size.
const CollisionShape OreLarge[2] = {{0, ColliFormCapsule, 0x77, 0x00, 0x400, {0, 25, 0}, 20, 25, 0, 0, 0, 0, 0},
                                    {0, ColliFormCapsule, 0x77, 0x00, 0x400, {0, 10, 0}, 10, 10, 0, 0, 0, 0, 0}};
const CollisionShape OreSmallShapes[2] = {{0, ColliFormCapsule, 0x77, 0x00, 0x400, {0, 12.5f, 0}, 12.5f, 12.5f, 0, 0, 0, 0, 0},
                                    {0, ColliFormCapsule, 0x77, 0x00, 0x400, {0, 6.5f, 0}, 12.5f, 6.5f, 0, 0, 0, 0, 0}};
constexpr std::uint32_t ShapeOff = 0x10u;

// Leaves one matrix pushed, which the caller must pop. The letters are applied from left to right,
// and each also picks its rotation entry ('Y' - 'X' = 1), so the string may hold only X, Y and Z.
void PushPlace(const TaskWork* w, const char* order) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    for (const char* c = order; *c; ++c) {
        const int axis = *c - 'X';
        const auto a = static_cast<Angle>(w->rotation[axis]);
        if (axis == 0) kwRotateMatrixXOrCurrent(a, nullptr);
        else if (axis == 1) kwRotateMatrixYOrCurrent(a, nullptr);
        else kwRotateMatrixZOrCurrent(a, nullptr);
    }
}

void LandFlagWhenNear(Task* task, const KwVector& at, float radius) {
    if (PlayerInSphere(&at, radius)) task->work->flags |= 0x100;
    else task->work->flags &= static_cast<std::uint16_t>(~0x100u);
}

// The node work of a land piece: the template's node at the task's place.
DvNodeWork* NodeEnter(Task* task, const LandBoxModel& land, std::uint32_t flags, bool allTurns) {
    // When the block can't be had the inits return early and stay the task's exec, so the piece
    // tries again on the next update.
    auto* n = static_cast<DvNodeWork*>(MemCalloc(1, sizeof(DvNodeWork), PieceSource, 120));
    if (!n) return nullptr;
    task->velocityWork = reinterpret_cast<VelocityWork*>(n);
    const TaskWork* w = task->work;
    // Copied by value, so each piece can place its own node while the template stays as it is for
    // the others.
    n->node = land.node;
    n->node.flags &= ~3u;
    // The copy must stand alone: links left from the template would lead into the template's tree.
    n->node.child = n->node.sibling = nullptr;
    n->node.position = DvAt(w->position);
    // Pieces drawn with their Y turn alone pass false, so that the land lies exactly where the
    // model is drawn.
    n->node.angles[0] = allTurns ? w->rotation[0] : 0;
    n->node.angles[1] = w->rotation[1];
    n->node.angles[2] = allTurns ? w->rotation[2] : 0;
    // The land list is given the address of the node inside this block, so the block must live
    // until NodeDestructor has taken it out.
    DynamicLandAdd(flags | LandSizeClass(land.model.radius + 15.0f, LandSizeWide), &n->node, task);
    return n;
}

void NodeDestructor(Task* task) {
    DvNodeWork* n = DvNodeWorkOf(task);
    if (!n) return;
    // Removal comes before MemFree, since the registered node lies inside the block being freed.
    if (n->node.model) DynamicLandRemove(task, &n->node);
    MemFree(n, PieceSource, 160);
    task->velocityWork = nullptr;
}

// ---- POLE ----

void PoleDisplay(Task* task) {
    Stage44ModelSet& m = Stage44Models();
    PushPlace(task->work, "ZXY");
    EpDrawModel(&m.pole.model);
    // The light moves a step every 21 frames. Folding 0, 1, 2, 3 by 4 gives 0, 1, 2, 1, so it
    // climbs two steps and comes back. k is the current step and j the next one.
    const int k = WarpmireFold(static_cast<int>((ClockFrameCount / 21u) % 4u), 4);
    const int j = WarpmireFold(static_cast<int>((ClockFrameCount / 21u + 1u) % 4u), 4);
    // Falls from 1 at the start of a step to 0 halfway through: frame 5 of 21 gives about 0.52,
    // and frames 11 to 20 are held at 0. The next ring is drawn in full while the current one
    // fades away.
    const float fade = std::max(0.0f, 2.0f * (0.5f - static_cast<float>(ClockFrameCount % 21u) / 21.0f));
    // The push keeps the next ring's height out of the current ring's. Without it the second
    // translation would add to the first.
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, m.poleRingY + static_cast<float>(j) * 3.5f, 0.0f);
    EpDrawModel(&m.poleRing.model);
    kwPopMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, m.poleRingY + static_cast<float>(k) * 3.5f, 0.0f);
    EpDrawModelColor(&m.poleRing.model, ColorLerp(0x00000000u, 0xFFFFFFFFu, fade));
    kwPopMatrixStack();
}

// ---- PLANTER ----

void PlanterDisplay(Task* task) {
    PushPlace(task->work, "ZYX");
    // A turn takes about 171 frames. The angle comes from the shared clock, so planters spin in
    // step, each about its own tilted axis because this turn is applied last.
    kwRotateMatrixYOrCurrent(static_cast<Angle>(ClockFrameCount * 384u), nullptr);
    EpDrawModel(&Stage44Models().planter.model);
    kwPopMatrixStack();
}

// ---- DMK ----

int DmkVariant(float scaleX) {
    const double whole = std::trunc(static_cast<double>(scaleX));
    // The range test comes first because converting a float outside the int range is undefined;
    // NaN fails it too and gives 0. The mask keeps the index in the four models: 5.7 gives 1, and
    // -1 gives 3.
    return (whole > -2147483648.0 && whole < 2147483648.0) ? (static_cast<std::int32_t>(whole) & 3) : 0;
}

void DmkExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    DvNodeWork* n = DvNodeWorkOf(task);
    // The land flag is set again on each update, so the pad stops counting as soon as nobody is
    // within 22 units.
    if (n && n->node.model) LandFlagWhenNear(task, n->node.position, 22.0f);
}

void DmkDisplay(Task* task) {
    Stage44ModelSet& m = Stage44Models();
    const int v = DmkVariant(task->work->scale.x);
    PushPlace(task->work, "ZYX");
    EpDrawModel(&m.dmk[v].model);
    EpDrawModelColor(&m.dmkGlow[v].model, ColorLerp(0xFFFFFFFFu, 0xFF101010u, BlinkFadeRatio(16, 3, 12)));
    kwPopMatrixStack();
}

// ---- SHUT ----

void ShutExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (w->mode == 0) {
        const CollisionHit* hit = ColliFindHitByCode(task, 0x13);
        // DvShutHitStep is true just on the update that opens the shutter, so the score is given
        // once.
        if (DvShutHitStep(w, hit && hit->other)) ScoreAdd(20);
    }
    const KwVector at = DvAt(w->position);
    // The mode is read again after the hit, so a shutter opened on this update drops its land flag
    // at once.
    if (w->mode == 0 && PlayerInSphere(&at, 120.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
    ColliRegister(task);
}

void ShutDisplay(Task* task) {
    const TaskWork* w = task->work;
    // Returns before the matrix push, so there is nothing to pop for an open shutter.
    if (w->mode != 0) return;
    Stage44ModelSet& m = Stage44Models();
    PushPlace(w, "Y");
    EpDrawModel(&m.shut.model);
    // Both lamp heights, 27 and 60, are measured from the shutter's base. This push keeps the
    // first offset from adding to the second.
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 27.0f, 5.5f);
    EpDrawModelColor(&m.shutLamp.model, ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(38, 6, 20)));
    kwPopMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 60.0f, 5.5f);
    EpDrawModelColor(&m.shutLamp.model, ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(30, 5, 15)));
    kwPopMatrixStack();
}

void ShutDestructor(Task* task) {
    // An opened shutter stays open when it is placed again.
    if (task->setStatus && task->work) task->setStatus->state = task->work->mode;
    // This destructor takes the place of the plain one, so the land node has to be released from
    // here.
    NodeDestructor(task);
}

// ---- ASHIBA ----

void AshibaDisplay(Task* task) {
    Stage44ModelSet& m = Stage44Models();
    PushPlace(task->work, "ZYX");
    EpDrawModel(&m.ashiba[task->work->scale.x < 1.0f ? 0 : 1].model);
    // The sine is moved from -1..1 to 0..1 as a blend ratio. At 256 units a frame the glow takes
    // 256 frames to dim and return.
    EpDrawModelColor(&m.ashibaGlow.model,
                     ColorLerp(0xFFFFFFFFu, 0xFF101010u, (kwGetSine(static_cast<Angle>(ClockFrameCount * 256u)) + 1.0f) * 0.5f));
    kwPopMatrixStack();
}

// ---- SL ----

void SlDisplay(Task* task) {
    Stage44ModelSet& m = Stage44Models();
    const double whole = std::trunc(static_cast<double>(task->work->scale.x));
    // The same guard as in DmkVariant, then unsigned so that the remainder can't be negative.
    // Scale x -1 becomes 4294967295, whose remainder by 3 is 0; a signed -1 would index before the
    // array.
    const auto bits = (whole > -2147483648.0 && whole < 2147483648.0)
                          ? static_cast<std::uint32_t>(static_cast<std::int32_t>(whole))
                          : 0u;
    PushPlace(task->work, "ZXY");
    EpDrawModel(&m.sl[bits % 3u].model);
    EpDrawModelColor(&m.slGlow.model,
                     ColorLerp(0xFFFFFFFFu, 0xFF101010u, (kwGetSine(static_cast<Angle>(ClockFrameCount * 128u)) + 1.0f) * 0.5f));
    kwPopMatrixStack();
}

// ---- ORE ----

bool OreSmall(const TaskWork* w) { return w->scale.x >= 1.0f; }

void OreBurst(Task* task) {
    TaskWork* w = task->work;
    Stage44ModelSet& m = Stage44Models();
    const bool small = OreSmall(w);
    const CollisionShape& intact = small ? OreSmallShapes[0] : OreLarge[0];
    // Taken from the intact shape, although OreExec has already switched the collision to the
    // broken one: the chips must fill the rock as it stood.
    const float R = intact.a, h = intact.b;
    // Built in the turn order of OreDisplay, so the chips start where the rock was drawn, apart
    // from its wobble.
    KwMatrix frame = kwIdentityMatrix();
    kwTranslateMatrix(&frame, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(&frame, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixX(&frame, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixY(&frame, static_cast<Angle>(w->rotation[1]));
    const Angle zero[3] = {0, 0, 0};
    const std::int32_t noSpin[3] = {0, 0, 0};
    for (int g = 0; g < 3; ++g) {
        // 0x5555 is a third of a turn, giving three columns of five chips. A large ore (R 20, h
        // 25) starts them 12 units from its axis at heights 0, 5, 10, 15 and 20.
        const auto a = static_cast<Angle>(g * 0x5555);
        const float s = kwGetSine(a), c = kwGetCosine(a);
        for (int j = 0; j < 5; ++j) {
            const KwVector start = {0.6f * R * s, 0.2f * static_cast<float>(j) * h, 0.6f * R * c};
            // The vertical push grows with the height: the lowest chip gets -0.75 to -0.45 and the
            // highest 1.25 to 1.55, so the rock bursts apart both up and down.
            const KwVector push = {s, 0.5f * (static_cast<float>(j) - 1.5f) + 0.3f * DvRand(), c};
            KwVector at{}, v{};
            kwTransformPoint(&frame, &at, &start, 0);
            kwTransformPoint(&frame, &v, &push, 1);
            // Each axis gets its own factor from 0.5 to 1.3, which bends the directions as well as
            // the speeds and hides the regular columns.
            v.x *= 0.5f + 0.8f * DvRand();
            v.y *= 0.5f + 0.8f * DvRand();
            v.z *= 0.5f + 0.8f * DvRand();
            const bool even = ((g + j) & 1) == 0;
            const int chip = small ? (even ? 2 : 0) : (even ? 0 : 1);
            EfCrash3DModelPiece(&at, zero, -100000.0f, &v, noSpin, &m.oreChip[chip].model, nullptr, 0x22000u | EfCrashGcModel);
        }
    }
}

void OreExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // The hits of this update, the last first: any attack on the ore counts.
    bool hit = false;
    for (int i = ColliHitCount(task) - 1; i >= 0 && !hit; --i) {
        const CollisionHit* e = ColliGetHit(task, i);
        hit = e && e->other && PlayerAttackHit(task, e->other) != 0;
    }
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    // Called on each update, hit or not, because it also runs the wobble and the wait between
    // hits.
    switch (DvOreHitStep(w, hit)) {
    case 2:
        // The lower shape takes over before ColliRegister below, so this update already registers
        // the broken rock.
        if (CollisionRecord* rec = task->work->collision; rec && rec->shapeCount >= 2) {
            rec->shapes[0].flags |= ShapeOff;
            rec->shapes[1].flags &= ~ShapeOff;
        }
        ComObjPlaySe(3, at);
        ScoreAdd(20);
        OreBurst(task);
        break;
    case 1:
        ComObjPlaySe(2, at);
        break;
    default:
        break;
    }
    ColliRegister(task);
}

void OreDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage44ModelSet& m = Stage44Models();
    const bool small = OreSmall(w);
    PushPlace(w, "ZXY");
    // Scale y isn't a size here. DvOreHitStep keeps the wobble in it, in degrees.
    kwRotateMatrixXOrCurrent(static_cast<Angle>(static_cast<std::int32_t>(w->scale.y * 182.04f)), nullptr);
    const std::uint32_t s = small ? 560u : 512u;
    // A cracked large ore (subMode 1) still shows the whole model; the broken one appears at 2.
    EpDrawModelColor(&m.ore[small ? 1 : 0][w->subMode >= 2 ? 1 : 0].model,
                     ColorLerp(0xFFD0E0FFu, 0xFFFFE0D0u, (kwGetSine(static_cast<Angle>(ClockFrameCount * s)) + 1.0f) * 0.5f));
    kwPopMatrixStack();
}

// ---- LINE (the stage's exec of the shared light line) ----

void DvLineExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    LineExec(task);
}

// ---- STAGE ----

void StageDisplay(Task* task) {
    PushPlace(task->work, "Y");
    EpDrawModel(&Stage44Models().stageBody.model);
    kwPopMatrixStack();
}

void StageChildDisplay(Task* task) {
    PushPlace(task->work, "Y");
    EpDrawModel(&Stage44Models().stageChild.model);
    kwPopMatrixStack();
}

} // namespace

DvNodeWork* DvNodeWorkOf(const Task* task) {
    return task ? reinterpret_cast<DvNodeWork*>(task->velocityWork) : nullptr;
}

// A one-way step from mode 0 to 1. The true result marks that change and nothing else, so a later
// hit gives false.
bool DvShutHitStep(TaskWork* w, bool hit) {
    if (w->mode != 0 || !hit) return false;
    w->mode = 1;
    return true;
}

int DvOreHitStep(TaskWork* w, bool hit) {
    int result = 0;
    // The id is the wait between hits. An ore takes a hit only after 15 updates in a row without
    // one, so one long attack can't count twice. A broken ore (subMode 2) takes no more.
    if (w->id == 0 && hit && w->subMode < 2) {
        w->scale.z = 2.0f;
        // A small ore goes straight to 2 and breaks at once. A large one goes 0, 1, 2, so its
        // first hit returns 1 and its second 2.
        w->subMode = OreSmall(w) ? 2 : static_cast<std::uint8_t>(w->subMode + 1);
        result = w->subMode == 2 ? 2 : 1;
    }
    // Even a hit that didn't count starts the wait again. After a hit on update 0, with none on
    // updates 1 to 15, a hit on update 16 counts.
    if (hit) w->id = 15;
    else if (w->id > 0) --w->id;
    // A damped spring: scale y is the angle and scale z its speed. The angle moves first and the
    // new value pulls the speed back. From a kick of 2 the angle goes 2, 2.62, 1.57 and then
    // swings through zero with shrinking strength.
    w->scale.y += w->scale.z;
    w->scale.z = w->scale.z * 0.93f - w->scale.y * 0.62f;
    return result;
}

void DvPoleInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (!task->work->collision && !ColliInit(task, &PoleShape, 1, 4)) return;
    task->exec = ObjectRangeColliExec;
    task->display = PoleDisplay;
    task->destructor = EmptyFunc;
    task->work->mode = 0;
}

void DvPlanterInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RangeCheckOnlyObject;
    task->display = PlanterDisplay;
    task->destructor = EmptyFunc;
    task->work->mode = 0;
}

void DvDmkInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (!NodeEnter(task, Stage44Models().dmkLand, 0x1u, true)) return;
    task->exec = DmkExec;
    task->display = DmkDisplay;
    task->destructor = NodeDestructor;
}

void DvShutInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (!task->work->collision && !ColliInit(task, &ShutShape, 1, 4)) return;
    // If this fails, the collision made above is kept and the test before it skips ColliInit on
    // the next try. Only the Y turn is used, to match ShutDisplay.
    if (!NodeEnter(task, Stage44Models().shutLand, 0x08000001u, false)) return;
    task->exec = ShutExec;
    task->display = ShutDisplay;
    task->destructor = ShutDestructor;
    // Reads back the mode that ShutDestructor saved. Without a status the shutter starts closed.
    task->work->mode = task->setStatus ? task->setStatus->state : 0;
}

void DvAshibaInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (!NodeEnter(task, Stage44Models().ashibaLand, 0x81u, true)) return;
    task->exec = LandNearActiveExec;
    task->display = AshibaDisplay;
    task->destructor = NodeDestructor;
    task->work->mode = 0;
}

void DvSlInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (!task->work->collision && !ColliInit(task, &SlShape, 1, 4)) return;
    task->exec = ObjectRangeColliExec;
    task->display = SlDisplay;
    task->destructor = EmptyFunc;
}

void DvOreInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (!w->collision && !ColliInit(task, OreSmall(w) ? OreSmallShapes : OreLarge, 2, 4)) return;
    if (CollisionRecord* rec = task->work->collision; rec && rec->shapeCount >= 2) {
        rec->shapes[0].flags &= ~ShapeOff;
        rec->shapes[1].flags |= ShapeOff;
    }
    task->exec = OreExec;
    task->display = OreDisplay;
    task->destructor = ObjSaveSubModeDestruct;
    // A broken ore stays broken (a task placed without a status starts whole).
    w->subMode = task->setStatus ? task->setStatus->state : 0;
    // The placed scale y and z are dropped, since both now hold the wobble and it must start at
    // rest. Scale x stays, because it tells small from large.
    w->scale.y = w->scale.z = 0.0f;
}

void DvLineInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = DvLineExec;
    task->display = LineDisplay;
    task->destructor = EmptyFunc;
    task->work->mode = 0;
}

void DvStageInit(Task* task) {
    Stage44ModelSet& m = Stage44Models();
    if (!ComObjLandObjSetup(task, nullptr, nullptr, nullptr, 0, &m.stageLand.node, 0x5)) return;
    task->exec = RangeCheckOnlyObject;
    task->display = StageDisplay;
    // The body stands even if the child can't be created. The child's display is the one thing set
    // here; the rest is left as ComObjLandChildCreate made it.
    if (Task* child = ComObjLandChildCreate(task, &m.stageChildLand.node, 0x20u)) child->display = StageChildDisplay;
}
