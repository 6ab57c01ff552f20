// The sliding door SHUTTER (Shutter.h).
#include "src/stg27_Driftel/Shutter.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg27_Driftel/Stage27.h"
#include "src/stg27_Driftel/Stage27Internal.h"

#include <cmath>

namespace {

// Steps a door through its modes, slides its collision boxes and draws its panels, bolt and lamps
// from the same state. The state is a zeroed SlideDoorWork block kept in the task's velocityWork
// slot, which is why each function fetches it through SlideDoorWorkOf and the destructor frees it.
// Each update runs the mode step first, because the boxes are placed from the open value it
// leaves. Doors without the whirlix flag also hold a box child as a barrier while shut; the
// whirlix door relies on its three turned boxes.
const CollisionShape SlideDoorShapes[2] = {
    {0, ColliFormBox, 0x77, 0, 0, {20.0f, 30.0f, 0.0f}, 60.0f, 30.0f, 18.0f, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0, 0, {-55.0f, 30.0f, 0.0f}, 25.0f, 30.0f, 18.0f, 0, 0, 0, 0},
};
// Stage 22's: aligned boxes, the right panel marked 0x8000, and the sill.
const CollisionShape WxDoorShapes[3] = {
    {0, ColliFormAlignedBox, 0x77, 0, 0x8000, {20.0f, 30.0f, 0.0f}, 60.0f, 30.0f, 18.0f, 0, 0, 0, 0},
    {0, ColliFormAlignedBox, 0x77, 0, 0, {-55.0f, 30.0f, 0.0f}, 25.0f, 30.0f, 18.0f, 0, 0, 0, 0},
    {0, ColliFormAlignedBox, 0x77, 0, 0, {-30.0f, -5.5f, 0.0f}, 100.0f, 5.0f, 20.0f, 0, 0, 0, 0},
};

int Kind(const TaskWork* w) { return w->rotation[2] & 3; }

void BarrierFree(Task* task) {
    // A whirlix door never makes a barrier, so whatever child it has is left alone. The others
    // mark their first child to free itself when it next runs.
    if (const SlideDoorWork* s = SlideDoorWorkOf(task); s && s->whirlix) return;
    if (Task* child = task->child) child->exec = TaskFree;
}

// Stage 22 turns its shapes with the door: centres by the yaw, each extent the
// size of the turned extent vector's component.
void WxShapesTurn(Task* task, float open) {
    CollisionRecord* c = task->work->collision;
    if (!c || !c->shapes || c->shapeCount < 3) return;
    const std::int32_t yaw = task->work->rotation[1];
    for (int i = 0; i < 3; ++i) {
        KwVector centre = WxDoorShapes[i].centre;
        if (i == 0) centre.x += 95.0f * open;
        if (i == 1) centre.x -= 30.5f * open;
        // Worked from the table and not from the record, so one update's slide is not added to the
        // last. The sill, shape 2, turns with the door but does not slide.
        c->shapes[i].centre = DriftelTurnY(centre, yaw);
        const KwVector e = DriftelTurnY({WxDoorShapes[i].a, WxDoorShapes[i].b, WxDoorShapes[i].c}, yaw);
        // Turning can make a component negative, and an extent must not be. At a quarter turn 60
        // and 18 change places.
        c->shapes[i].a = std::fabs(e.x);
        c->shapes[i].b = std::fabs(e.y);
        c->shapes[i].c = std::fabs(e.z);
    }
}

void SlideDoorExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    SlideDoorWork* s = SlideDoorWorkOf(task);
    if (!s) return;
    SlideDoorModeStep(task, s, SlideDoorCondition(task));
    TaskWork* w = task->work;
    if (s->whirlix) {
        WxShapesTurn(task, s->open);
        if (w->collision) {
            ColliCalcRadius(task);
            ColliRegister(task);
        }
    } else if (CollisionRecord* c = w->collision; c && c->shapes && c->shapeCount >= 2) {
        // At open 0.5 the right box moves from 20 to 67.5 and the left from -55 to -70.25. The
        // radius is worked out again before registering because the centres have moved.
        c->shapes[0].centre.x = SlideDoorShapes[0].centre.x + 95.0f * s->open;
        c->shapes[1].centre.x = SlideDoorShapes[1].centre.x - 30.5f * s->open;
        ColliCalcRadius(task);
        ColliRegister(task);
    }
}

void DrawAt(KwGcModel* model, float x, float y, float z, const std::uint32_t* colour = nullptr) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), x, y, z);
    if (colour) EpDrawModelColor(model, *colour);
    else EpDrawModel(model);
    kwPopMatrixStack();
}

void SlideDoorDisplay(Task* task) {
    const SlideDoorWork* s = SlideDoorWorkOf(task);
    if (!s) return;
    const TaskWork* w = task->work;
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // Taken before the door's own matrix is pushed and used again for the player below, so both
    // depths must come from the view without the door's transform.
    const KwMatrix* view = kwGetCurrentMatrix();
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    KwVector doorView;
    kwTransformPoint(view, &doorView, &at, 0);
    // Recoil works against the slide on each panel. With open 1 and no recoil, l is -30.5, r is 95
    // and b is 55. The collision boxes follow open alone, so recoil is only seen.
    const float l = s->recoil[0] - 30.5f * s->open, r = 95.0f * s->open - s->recoil[1],
                b = 55.0f * s->open - s->recoil[2];
    kwSetTextureList(DriftelObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    const TaskWork* player = screen >= 0 && screen < 2 ? PlayerTaskWorks[screen] : nullptr;
    if (player) {
        const KwVector p = {player->position.x, player->position.y, player->position.z};
        KwVector playerView;
        kwTransformPoint(view, &playerView, &p, 0);
        if (SlideDoorSeeThrough(Kind(w), s->whirlix, DemoMode != 0, doorView.z, playerView.z)) {
            // Between the camera and the player: only the see-through panels.
            const std::uint32_t glass = SlideDoorGlassTint;
            DrawAt(DriftelModel(DfShutterLeftGlass), -50.0f + l, 0.0f, 0.0f, &glass);
            DrawAt(DriftelModel(DfShutterRightGlass), 20.0f + r, 0.0f, 0.0f, &glass);
            kwPopMatrixStack();
            return;
        }
    }
    const std::uint32_t c1 = ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(38, 6, 20) * s->lampA);
    const std::uint32_t c2 = ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(14, 3, 10) * s->lampB);
    const std::uint32_t c3 =
        w->mode == ShutterShut ? ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(30, 5, 15)) : 0xFFFFFFFFu;
    const bool lampsA = Kind(w) != 3 || s->whirlix;
    KwVector ahead = {0.0f, 0.0f, 1.0f}, aheadView;
    kwTransformVector(&ahead, &aheadView, kwGetCurrentMatrix());
    // A negative aheadView.z means the door's front points away from the camera. Seen so from more
    // than 100 units, the shut door is drawn as one model with its lamps, and the separate panels,
    // bolt and second bolt lamp are left out. This path has to turn the fog back on and pop the
    // matrix itself.
    if (w->mode == ShutterShut && -doorView.z > 100.0f && aheadView.z < 0.0f) {
        EpDrawModel(DriftelModel(DfShutterClosed));
        kwSetFogEnable(0);
        if (lampsA) DrawAt(DriftelModel(DfShutterLamp), -18.5f + r + 20.0f * s->bolt, 30.0f, 12.0f, &c1);
        DrawAt(DriftelModel(DfShutterLamp), 9.75f + r, 7.5f, 15.1f, &c3);
        kwSetFogEnable(1);
        kwPopMatrixStack();
        return;
    }
    DrawAt(DriftelModel(DfShutterLeft), -50.0f + l, 0.0f, 0.0f);
    // The bolt rides on the right panel: shut, it goes from -18.5 to 1.5 as bolt goes from 0 to 1.
    const float boltX = -18.5f + r + 20.0f * s->bolt;
    DrawAt(DriftelModel(DfShutterBolt), boltX, 30.0f, 12.0f);
    kwSetFogEnable(0);
    if (lampsA) {
        DrawAt(DriftelModel(DfShutterLamp), boltX, 30.0f, 12.0f, &c1);
        DrawAt(DriftelModel(DfShutterLamp), boltX, 33.0f, 12.0f, &c2);
    }
    DrawAt(DriftelModel(DfShutterLamp), 9.75f + r, 7.5f, 15.1f, &c3);
    kwSetFogEnable(1);
    DrawAt(DriftelModel(DfShutterRight), 20.0f + r, 0.0f, 0.0f);
    DrawAt(DriftelModel(DfShutterBottom), 0.0f, b, -12.0f);
    kwPopMatrixStack();
}

void SlideDoorDestructor(Task* task) {
    // The slot is emptied after the free so that it does not keep pointing at the released block.
    if (SlideDoorWork* s = SlideDoorWorkOf(task)) MemFree(s, "o_df_shutter", 1);
    task->velocityWork = nullptr;
}

} // namespace

void SlideDoorModeStep(Task* task, SlideDoorWork* s, bool condition) {
    TaskWork* w = task->work;
    const SlideDoorStepResult r = SlideDoorStep(w->mode, w->timer, *s, Kind(w), condition);
    if (r.sounds & SlideDoorSoundUnlock) SeRequest(6, nullptr, 1, 0);
    if (r.sounds & SlideDoorSoundOpen) SeRequest(s->whirlix || s->turbane ? 7 : 6, nullptr, 1, 0);
    // Tests the mode that ran in this step, and makes the barrier only when there is no child, so
    // a door that stays shut keeps a single one. Opening or open dismisses it, and a later shut
    // step can make another.
    if (r.ran == ShutterShut && !task->child && !s->whirlix) {
        const std::int32_t angles[3] = {0, w->rotation[1], 0};
        const float sizes[3] = {200.0f, 120.0f, 1.0f};
        ComObjColliBoxChildCreate(task, angles, sizes);
    }
    if (r.ran == ShutterOpening || r.ran == ShutterOpen) BarrierFree(task);
}

void ObjectWxShutter(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* s = static_cast<SlideDoorWork*>(MemCalloc(1, sizeof(SlideDoorWork), "o_wx_shutter", 1));
    // Without memory it leaves before exec is changed, so the task keeps the function it had.
    if (!s) return;
    s->whirlix = true;
    s->front = SlideDoorFrontDriftel;
    task->velocityWork = reinterpret_cast<VelocityWork*>(s);
    task->exec = SlideDoorExec;
    task->display = SlideDoorDisplay;
    task->destructor = SlideDoorDestructor;
    ColliInit(task, WxDoorShapes, 3, 4);
    task->work->mode = ShutterShut;
    // Needs the record made by ColliInit, and turns the boxes to the door's yaw before the first
    // update.
    WxShapesTurn(task, 0.0f);
}

namespace {

void SlideDoorInit(Task* task, bool turbane) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* s = static_cast<SlideDoorWork*>(MemCalloc(1, sizeof(SlideDoorWork), "o_df_shutter", 1));
    if (!s) return;
    s->turbane = turbane;
    s->front = SlideDoorFrontDriftel;
    task->velocityWork = reinterpret_cast<VelocityWork*>(s);
    task->exec = SlideDoorExec;
    task->display = SlideDoorDisplay;
    task->destructor = SlideDoorDestructor;
    ColliInit(task, SlideDoorShapes, 2, 4);
    task->work->mode = ShutterShut;
}

} // namespace

void ObjectDfShutter(Task* task) { SlideDoorInit(task, false); }
void ObjectTbShutter(Task* task) { SlideDoorInit(task, true); }
