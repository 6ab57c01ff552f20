// The bridges: BRIDGE, a deck that stays put, and BRIDGE_DYNA, wired to a
// dynamite group, which blows loose once no charge of its group is left and
// falls away tumbling, taking its solid deck with it.
#include "src/stg27_Driftel/Stage27.h"
#include "src/stg27_Driftel/Stage27Internal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Sets up a bridge's solid deck and rails, keeps the plain kind in place, and lets the wired kind
// fall once its dynamite group is used up. BridgeInit picks the update function for the kind. Mode
// 0 is standing and mode 1 is loose: BridgeLoose makes that change once, choosing the speeds, and
// BridgeFallStep then advances the fall each update. The task's position never moves during the
// fall; the record holds offset and tumble, and BridgeDisplay adds them when drawing.
constexpr KwVector BridgePivot = {0.0f, 3.366f, 0.000726f};


void NearFlag(Task* task) {
    const KwVector at = {task->work->position.x, task->work->position.y, task->work->position.z};
    if (PlayerInSphere(&at, 100.0f)) task->work->flags |= 0x100u;
    else task->work->flags &= static_cast<std::uint16_t>(~0x100u);
}

// Does nothing without a companion, which is how stage 24's bridges, whose init makes none, pass
// through the shared update functions.
void CompanionFollow(Task* task, BridgeWork* b) {
    if (b->companion && b->companion->work)
        b->companion->work->position = {task->work->position.x, task->work->position.y + 5.0f,
                                        task->work->position.z};
}

void BridgeExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    NearFlag(task);
    if (BridgeWork* b = BridgeWorkOf(task)) CompanionFollow(task, b);
}

void BridgeLoose(Task* task, BridgeWork* b) {
    TaskWork* w = task->work;
    const KwVector p = DriftelTurnY(BridgePivot, w->rotation[1]);
    const KwVector at = {w->position.x + p.x, w->position.y + p.y, w->position.z + p.z};
    const KwVector up = DriftelTurnY({0.0f, 2.5f, 0.0f}, w->rotation[1]);
    BombPtclCreate(&at, &up, 18.0f);
    const float r1 = DriftelRandom01(), r2 = DriftelRandom01(), r3 = DriftelRandom01();
    // A draw of 0.5 adds nothing and leaves the plain upward 2.5; other draws push the deck up to
    // 1 unit per update off that on each axis, for draws within 0..1.
    b->fallVelocity = {up.x + 2.0f * r1 - 1.0f, up.y + 2.0f * r2 - 1.0f, up.z + 2.0f * r3 - 1.0f};
    // Degrees per update turned into 65536ths of a circle: a draw of 0.75 gives 0.25 * 12 = 3
    // degrees, or 546.
    b->tumbleSpeed[0] = static_cast<std::int32_t>((DriftelRandom01() - 0.5f) * 12.0f * 182.04444f);
    b->tumbleSpeed[1] = static_cast<std::int32_t>((DriftelRandom01() - 0.5f) * 6.0f * 182.04444f);
    b->tumbleSpeed[2] = static_cast<std::int32_t>((DriftelRandom01() - 0.5f) * 12.0f * 182.04444f);
    // The deck falls: its land goes with it rather than staying solid in the air.
    if (b->registered) {
        DynamicLandRemove(task, &b->land);
        // Tells the destructor that the land is already gone, so it is not removed twice.
        b->registered = false;
    }
    // Stage 27's rails go with the deck; stage 24's stay, and it is heard.
    if (b->turbane) SeRequest(8, nullptr, 1, 0);
    else if (b->companion) TaskFreeChildren(b->companion);
    // The rails were children of the companion and went with its children, so their pointers are
    // dropped.
    if (!b->turbane) b->rails[0] = b->rails[1] = nullptr;
    // Keeps BridgeLoose from running again and switches the drawing to the falling transform.
    w->mode = 1;
}

void BridgeDynaExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    BridgeWork* b = BridgeWorkOf(task);
    if (!b) return;
    TaskWork* w = task->work;
    CompanionFollow(task, b);
    // The group number is the low byte of rotation[0]. The count is asked for while the bridge
    // stands and not afterwards, so a loose bridge stays loose whatever the group does.
    if (w->mode == 0 && DynamiteGroupCount(static_cast<std::uint32_t>(w->rotation[0] & 0xFF)) > 0) {
        NearFlag(task);
        b->fallOffset = b->fallVelocity = {0, 0, 0};
        for (int i = 0; i < 3; ++i) b->tumble[i] = b->tumbleSpeed[i] = 0;
        return;
    }
    if (w->mode == 0) BridgeLoose(task, b);
    // Also runs on the update that breaks the bridge, so the fall starts at once.
    BridgeFallStep(b);
    w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void BridgeDisplay(Task* task) {
    const BridgeWork* b = BridgeWorkOf(task);
    if (!b) return;
    const TaskWork* w = task->work;
    kwSetTextureList(DriftelObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (w->mode == 1) {
        kwTranslateMatrix(m, b->fallOffset.x, b->fallOffset.y, b->fallOffset.z);
        // Moving to the pivot, turning and moving back makes the deck tumble about its pivot and
        // not about the task's origin.
        kwTranslateMatrix(m, BridgePivot.x, BridgePivot.y, BridgePivot.z);
        kwRotateMatrixX(m, static_cast<Angle>(b->tumble[0]));
        kwRotateMatrixZ(m, static_cast<Angle>(b->tumble[2]));
        kwTranslateMatrix(m, -BridgePivot.x, -BridgePivot.y, -BridgePivot.z);
    }
    kwDrawControlFlags |= 0x2400u;
    EpDrawModel(DriftelModel(DfBridgeDeck));
    kwDrawControlFlags &= ~0x2400u;
    if (!b->turbane) {
        kwSetFogEnable(0);
        EpDrawModel(DriftelModel(DfBridgeGlow));
        kwSetFogEnable(1);
    }
    kwPopMatrixStack();
}

void BridgeDestructor(Task* task) {
    BridgeWork* b = BridgeWorkOf(task);
    if (!b) return;
    // The land node is part of the record and must be taken out before the record is freed; a
    // bridge that has fallen skips this.
    if (b->registered && b->land.model) DynamicLandRemove(task, &b->land);
    MemFree(b, "o_df_bridge", 1);
    // The slot is cleared with the record, so nothing reads it afterwards.
    task->velocityWork = nullptr;
}

void BridgeInit(Task* task, bool dyna, bool turbane) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* b = static_cast<BridgeWork*>(MemCalloc(1, sizeof(BridgeWork), "o_df_bridge", 1));
    if (!b) return;
    task->velocityWork = reinterpret_cast<VelocityWork*>(b);
    task->display = BridgeDisplay;
    task->exec = dyna ? BridgeDynaExec : BridgeExec;
    task->destructor = BridgeDestructor;
    TaskWork* w = task->work;
    w->mode = 0;
    // Copied so that heading, flags and links can be set for this bridge alone.
    b->land = *DriftelBridgeLand();
    b->land.flags = (b->land.flags & ~0x3u) | 0x10u;
    b->land.angles[0] = b->land.angles[2] = 0;
    b->land.angles[1] = static_cast<Angle>(w->rotation[1]);
    b->land.position = {w->position.x, w->position.y, w->position.z};
    b->land.child = b->land.sibling = nullptr;
    DynamicLandAdd(0x00000001u | LandSizeClass(DriftelBridgeLandRadius() + 15.0f, LandSizeWide), &b->land, task);
    b->registered = true;
    b->turbane = turbane;
    if (turbane) {
        // Stage 24's rails hang directly from the bridge, so breaking the deck loose leaves them
        // alone.
        for (int side = 0; side < 2; ++side)
            b->rails[side] = ComObjLandChildCreate(task, DriftelBridgeRail(side, 0.0f), 0x400000u);
        return;
    }
    b->companion = LightRequestChildCreate(task);
    CompanionFollow(task, b);
    // Without a companion there is nothing to hang the rails on; the deck itself is already in
    // place and still works.
    if (!b->companion || !b->companion->work) return;
    // The rails stand along the deck: the companion takes the bridge's heading.
    b->companion->work->rotation[1] = w->rotation[1];
    for (int side = 0; side < 2; ++side)
        b->rails[side] = ComObjLandChildCreate(b->companion, DriftelBridgeRail(side, 5.0f), 0x400000u);
}

} // namespace

BridgeWork* BridgeWorkOf(const Task* task) {
    return task ? reinterpret_cast<BridgeWork*>(task->velocityWork) : nullptr;
}

void BridgeFallStep(BridgeWork* b) {
    for (int i = 0; i < 3; ++i) {
        // Tumble and offset advance with the current speeds before those are damped. Truncation
        // wears a spin down to 0 in the end: 1092 becomes 1086, and 100 becomes 99.
        b->tumble[i] += b->tumbleSpeed[i];
        b->tumbleSpeed[i] = static_cast<std::int16_t>(static_cast<float>(static_cast<std::int16_t>(b->tumbleSpeed[i])) * 0.995f);
    }
    b->fallOffset = {b->fallOffset.x + b->fallVelocity.x, b->fallOffset.y + b->fallVelocity.y,
                     b->fallOffset.z + b->fallVelocity.z};
    // Starting at 2.5 upwards, the next speed is 2.4875 - 0.05 = 2.4375. Drag and pull balance at
    // -10, so the fall levels out there.
    b->fallVelocity = {b->fallVelocity.x * 0.995f, b->fallVelocity.y * 0.995f - 0.05f, b->fallVelocity.z * 0.995f};
}

void ObjectDfBridge(Task* task) { BridgeInit(task, false, false); }
void ObjectDfBridgeDyna(Task* task) { BridgeInit(task, true, false); }
void ObjectTbBridge(Task* task) { BridgeInit(task, false, true); }
void ObjectTbBridgeDyna(Task* task) { BridgeInit(task, true, true); }
