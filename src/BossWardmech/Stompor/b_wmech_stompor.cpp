// Stompor, the second guard robot: its creation, its per-frame order (engine
// sounds, the mode's step, motion and move, floor, gun base, damage and
// contact, collision), its drawing with the node points the next update
// reads, and the ground shade rendered from high above it.
#include "src/BossWardmech/Stompor/StomporInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwViewport.h"
#include "src/Kwutil/KwGcMotion.h"
#include "src/boss/RivalBattle.h"
#include "src/boss/Wmech.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/BodyPoints.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/Sound.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float DegreeUnits = 182.0444f;

// Body shapes: anchor 0 body, 1 limb A, 2 limb B.
constexpr int ShapeAnchor[StomporShapeCount] = {0, 0, 1, 2, 1, 2, 0, 0, 0, 0, 0};

// The tubes' local points on the body node: rack A then rack B, tube 0..3.
constexpr KwVector TubePoints[8] = {{11.0f, 13.8f, -10.5f}, {11.0f, 13.8f, -15.5f}, {11.0f, 18.8f, -10.5f},
                                    {11.0f, 18.8f, -15.5f}, {11.0f, 13.8f, 10.5f},  {11.0f, 13.8f, 15.5f},
                                    {11.0f, 18.8f, 10.5f},  {11.0f, 18.8f, 15.5f}};
constexpr KwVector NozzlePoints[3] = {{10.4f, -8.4f, 0.0f}, {3.8f, -11.5f, 0.0f}, {14.0f, -3.0f, 0.0f}};
constexpr KwVector LimbPoint = {0.0f, -10.0f, 0.0f};
constexpr KwVector MuzzlePoint = {-7.0f, 0.0f, 0.0f};

// The draw in progress: the world frame and the boss's own frame.
struct StomporDrawState {
    BodyPointFrame world;
    KwMatrix ownInverse;
    StomporWork* work = nullptr;
};
StomporDrawState Drawing;

KwVector OwnPoint(KwVector local) {
    KwVector out;
    KwMatrix m;
    kwMultiplyMatrix(&Drawing.ownInverse, &m, kwGetCurrentMatrix());
    kwTransformPoint(&m, &out, &local, 0);
    return out;
}

void StomporNodeCallback(KwObject* node) {
    StomporWork* sw = Drawing.work;
    if (!sw) return;
    if (node == StomporNode(StomporNodeBody)) {
        for (int i = 0; i < 8; ++i) sw->tubes[i] = Drawing.world.Point(TubePoints[i]);
        for (int i = 0; i < 3; ++i) sw->nozzles[i] = Drawing.world.Point(NozzlePoints[i]);
        sw->refPoint = Drawing.world.Point();
        sw->bodyLocal = OwnPoint({0.0f, 0.0f, 0.0f});
    } else if (node == StomporNode(StomporNodeLimbA) || node == StomporNode(StomporNodeLimbB)) {
        const int i = node == StomporNode(StomporNodeLimbA) ? 0 : 1;
        sw->limbWorld[i] = Drawing.world.Point(LimbPoint);
        sw->limbLocal[i] = OwnPoint(LimbPoint);
    } else if (node == StomporNode(StomporNodeGunBase)) {
        sw->gunBase = Drawing.world.Point();
    } else if (node == StomporNode(StomporNodeMuzzle)) {
        sw->muzzle = Drawing.world.Point(MuzzlePoint);
    }
}

WmechSteerState* Steer(Task* task) { return WmechSteerStateOf(StomporMove(task)); }

// The pose of the drawing: placed, turned, and while flying rocked by the wobble.
void StomporPlace(const TaskWork* w, const WmechSteerState* s) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    if (!(w->flags & StomporOnFoot) && s) {
        kwTranslateMatrix(m, 0.0f, 35.0f + 0.9f * kwGetSine(s->wobble[1]), 0.0f);
        kwRotateMatrixZOrCurrent(w->rotation[2] + static_cast<Angle>(1.5f * DegreeUnits * kwGetSine(s->wobble[2])), nullptr);
        kwRotateMatrixXOrCurrent(w->rotation[0] + static_cast<Angle>(0.8f * DegreeUnits * kwGetSine(s->wobble[0])), nullptr);
    } else {
        kwTranslateMatrix(m, 0.0f, 35.0f, 0.0f);
        kwRotateMatrixZOrCurrent(w->rotation[2], nullptr);
        kwRotateMatrixXOrCurrent(w->rotation[0], nullptr);
    }
    kwTranslateMatrix(m, 0.0f, -35.0f, 0.0f);
}

void StomporEngineSounds(Task* task, TaskWork* w, StomporWork* sw) {
    const MoveWork* move = StomporMove(task);
    const TaskWork* p1 = PlayerTaskWorks[0];
    if ((w->flags & StomporOnFoot) || w->mode == StomporCrash || !move || !p1) {
        sw->lastDistance = 0.0f;
        return;
    }
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    const KwVector& v = move->velocity;
    const float s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float dx = p1->position.x - w->position.x, dy = p1->position.y - w->position.y,
                dz = p1->position.z - w->position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const int volume4 = std::max(-40, static_cast<int>(static_cast<std::int16_t>(15.0f - 10.0f * s)));
    SeRequestAtTimed(4, at, task, 1, volume4, 5);
    SeSetPitch(task, 4, std::min(4096, -4096 + static_cast<int>(1536.0f * s)));
    const float h = std::sqrt(v.x * v.x + v.z * v.z);
    int volume6 = static_cast<std::int16_t>(60.0f * h - 20.0f);
    if (volume6 > 120) volume6 = 120;
    if (volume6 > -100) {
        SeRequestAtTimed(6, at, task, 1, volume6, 5);
        if (sw->lastDistance != 0.0f)
            SeSetPitch(task, 6, std::clamp(static_cast<int>((sw->lastDistance - d) * 2560.0f), -8192, 8192));
        SeAutoPan(task, 6);
    }
    sw->lastDistance = d;
}

void StomporGunBaseUpdate(Task* task, TaskWork* w, StomporWork* sw) {
    const WmechSteerState* s = Steer(task);
    const float w0 = s ? kwGetSine(s->wobble[0]) : 0.0f, w2 = s ? kwGetSine(s->wobble[2]) : 0.0f;
    sw->gunAngles[0] = w->rotation[0] + static_cast<std::int32_t>(w0 * 0.8f * DegreeUnits);
    sw->gunAngles[1] = w->rotation[1];
    sw->gunAngles[2] = w->rotation[2] + static_cast<std::int32_t>(w2 * 1.5f * DegreeUnits);
    sw->gunPoint = {sw->refPoint.x, sw->refPoint.y + 6.5f, sw->refPoint.z};
}

void StomporDamage(Task* task, TaskWork* w, StomporWork* sw, BossWork* b) {
    // No hit counts in the intro, before the first rise above y = 5 or while hurt.
    const bool open = w->mode != StomporIntro && !(w->flags & (StomporHurt | StomporNoDamageYet));
    if (sw->pit && ColliWasDamaged(sw->pit) && open) {
        const KwVector knock = {-2.5f, 1.8f, 0.0f};
        const Angle angles[3] = {0, w->rotation[1] + 0x8000, 0};
        PlayerKnockBack(0, &knock, angles, 60);
        b->health -= 1.0f;
        WmechShapesHarmless(task);
        WmechPitHit(sw->pit);
        w->subMode = 0;
        w->id = 0;
        w->timer = 0;
        if (b->health > 0.0f) {
            w->mode = (w->flags & StomporOnFoot) ? StomporHurtOnFoot : StomporHurtInAir;
        } else {
            w->flags &= static_cast<std::uint16_t>(~StomporHurt);
            w->mode = w->position.y >= 5.0f ? StomporCrash : StomporWreck;
        }
        return;
    }
    Task* hit = ColliGetPlayerHitTask(task);
    const TaskWork* p1 = PlayerTaskWorks[0];
    if (hit && p1 && hit->work == p1 && (p1->flags & 0x0100) && !(w->flags & StomporHurt)) {
        const KwVector knock = {-1.0f, 1.0f, 0.0f};
        const Angle angles[3] = {0, p1->rotation[1] + 0x8000, 0};
        PlayerKnockBack(0, &knock, angles, 60);
    }
}

void StomporCollisionUpdate(Task* task, TaskWork* w, StomporWork* sw) {
    CollisionRecord* c = w->collision;
    if (!c) return;
    const bool sunk = w->mode == StomporCrash && sw->refPoint.y <= 13.5f;
    for (int i = 0; i < StomporShapeCount && i < c->shapeCount; ++i) {
        const KwVector& anchor = ShapeAnchor[i] == 0 ? sw->bodyLocal : sw->limbLocal[ShapeAnchor[i] - 1];
        const KwVector& offset = StomporBodyShapes[i].centre;
        c->shapes[i].centre = {anchor.x + offset.x, anchor.y + offset.y, anchor.z + offset.z + (sunk ? 20.0f : 0.0f)};
    }
    const WmechSteerState* s = Steer(task);
    if (!(w->flags & StomporOnFoot) && s) {
        const std::int32_t pitch = w->rotation[0], roll = w->rotation[2];
        const float y = w->position.y;
        w->rotation[0] += static_cast<std::int32_t>(kwGetSine(s->wobble[0]) * 0.8f * DegreeUnits);
        w->rotation[2] += static_cast<std::int32_t>(kwGetSine(s->wobble[2]) * 1.5f * DegreeUnits);
        w->position.y += kwGetSine(s->wobble[1]) * 0.9f;
        ColliRegister(task);
        w->rotation[0] = pitch;
        w->rotation[2] = roll;
        w->position.y = y;
    } else {
        ColliRegister(task);
    }
}

// The model through the motion controller, in the pose of the display.
void StomporDrawModel(Task* task, bool withCallback) {
    BossWork* b = BossWorkOf(task);
    if (!b || !b->motion) return;
    KwObject* root = StomporTree();
    const std::uint32_t flags = root->flags;
    root->flags = flags | (withCallback ? 8u : 0x10u);
    kwSetGcNodeHook(withCallback ? StomporNodeCallback : nullptr);
    DrawMotionCtrlGc(b->motion, root);
    kwSetGcNodeHook(nullptr);
    root->flags = flags;
}

void StomporFail(Task* task, const char* what) {
    RuntimeDiagnostic("Stompor: %s cannot be had; no boss in this arena.\n", what);
    if (task) TaskFree(task);
}

} // namespace

// ---- The body's table ----------------------------------------------------------------------------

const CollisionShape StomporBodyShapes[StomporShapeCount] = {
    {0, ColliFormSphere, 0xF1, 0x8D, 0x600, {0.0f, 0.0f, -3.5f}, 14.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormBox, 0xF1, 0xAD, 0x600, {0.0f, 17.0f, -6.8f}, 22.0f, 8.0f, 8.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0xF1, 0xAD, 0x600, {-2.0f, 9.0f, -10.0f}, 9.0f, 18.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0xF1, 0xAD, 0x600, {2.0f, 9.0f, -10.0f}, 9.0f, 18.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0xF1, 0xAD, 0x600, {-3.0f, -9.0f, 0.0f}, 9.5f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0xF1, 0xAD, 0x600, {3.0f, -9.0f, 0.0f}, 9.5f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0xF1, 0xAD, 0x600, {0.0f, -15.0f, -8.0f}, 17.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0xF1, 0xAC, 0x2618, {0.0f, -40.0f, -8.0f}, 12.0f, 25.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0xF1, 0x8F, 0x600, {0.0f, -5.0f, -8.0f}, 15.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormOrientedCylinder, 0xF1, 0xAD, 0x600, {-12.0f, 2.0f, -2.0f}, 5.5f, 13.0f, 0.0f, 0, 0, 0, 0x4000},
    {0, ColliFormOrientedCylinder, 0xF1, 0xAD, 0x600, {12.0f, 2.0f, -2.0f}, 5.5f, 15.0f, 0.0f, 0, 0, 0, 0x4000},
};

const WmechLevelPair StomporShapeLevels[StomporShapeCount] = {{1, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 3},
                                                               {1, 3}, {0, 3}, {3, 3}, {1, 3}, {1, 3}};

StomporWork* StomporWorkOf(Task* task) {
    BossWork* b = BossWorkOf(task);
    return b ? static_cast<StomporWork*>(b->extra) : nullptr;
}

MoveWork* StomporMove(Task* task) {
    BossWork* b = BossWorkOf(task);
    return b ? b->move : nullptr;
}

// ---- Creation -----------------------------------------------------------------------------------

void CreateBossStompor(const KwVector* position) {
    if (!position) return;
    Task* task = TaskCreateWithWork(2, "BossStomporExec", BossStomporExec, TaskWithWork);
    if (!task) {
        RuntimeDiagnostic("Stompor: no task can be had; no boss in this arena.\n");
        return;
    }
    if (!task->work) return StomporFail(task, "the main work");
    BossWork* b = BossWorkAlloc(task, 1);
    if (!b) return StomporFail(task, "the boss record");
    // From here the destructor frees whatever the record holds.
    task->destructor = BossStomporDestruct;
    auto* sw = static_cast<StomporWork*>(BossWorkAllocExtra(b, sizeof(StomporWork)));
    if (!sw) {
        task->exec = TaskFree;
        return;
    }
    InitMotionCtrl(b->motion, StomporMotionTable(), StomporMotionRows);
    sw->gun = WmechGunCreate(StomporNode(StomporNodeGunBase), &sw->gunBase);
    static constexpr std::int32_t GunLimits[9] = {0, 32, 32, 0, 0x1400, 0x1800, 0, -0x1400, -0xC00};
    WmechGunSetLimits(sw->gun, GunLimits);
    TaskWork* w = task->work;
    w->position = {position->x, position->y, position->z};
    w->rotation[1] = -0x4000;
    sw->refPoint = *position;
    sw->gunPoint = w->position;
    sw->gunAngles[1] = w->rotation[1];
    const WmechPitDesc pit = {0, &sw->gunPoint, sw->gunAngles, 120.0f};
    sw->pit = WmechPitCreate(task, &pit);
    b->move->gravity = -0.05f;
    if (ColliInit(task, StomporBodyShapes, StomporShapeCount, 3) && w->collision)
        w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    w->mode = StomporIntro;
    w->subMode = 0;
    w->objectClass = 6;
    w->id = 0;
    w->timer = 0;
    b->health = 4.0f;
    SetMotionCtrlRow(b->motion, 6);
    sw->lastRow = 6;
    w->flags = StomporOnFoot;
    PlayerControl[0] = 0;
    task->display = BossStomporDisp;
    task->displayShade = BossStomporShadeDisp;
    TopViewTexCreate(&sw->shade, 256);
}

// ---- Per frame ------------------------------------------------------------------------------------

void BossStomporExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    BossWork* b = BossWorkOf(task);
    StomporWork* sw = StomporWorkOf(task);
    if (!w || !b || !sw) return;
    if (MiniEventRunning) {
        UpdateMotionCtrl(b->motion);
        return;
    }
    StomporEngineSounds(task, w, sw);
    StomporModeStep(task);
    if (TaskIsDying(task)) return;
    UpdateMotionCtrl(b->motion);
    // The player lost: the boss stands where it is.
    if (StageEndRequest != EndMiss) MoveWorkStep(task);
    if (w->mode != StomporCrash && w->position.y < 0.0f && b->move->velocity.y < 0.0f) {
        w->position.y = 0.0f;
        b->move->velocity.y = 0.0f;
    }
    if (w->mode != StomporWreck && w->mode != StomporCrash) {
        StomporGunBaseUpdate(task, w, sw);
        StomporDamage(task, w, sw, b);
        if (w->flags & StomporHurt) w->id = static_cast<std::uint8_t>(w->id >= 9 ? 0 : w->id + 1);
    }
    StomporCollisionUpdate(task, w, sw);
}

// ---- Drawing --------------------------------------------------------------------------------------

void BossStomporDisp(Task* task) {
    TaskWork* w = task->work;
    StomporWork* sw = StomporWorkOf(task);
    if (!w || !sw || !kwPushMatrixStack()) return;
    Drawing.world.Begin();
    Drawing.work = sw;
    StomporPlace(w, Steer(task));
    kwInvertMatrix(kwGetCurrentMatrix(), &Drawing.ownInverse);
    kwRotateMatrixYOrCurrent(0x4000, nullptr);
    const std::uint32_t control = kwDrawControlFlags;
    const bool hurt = (w->flags & StomporHurt) != 0;
    if (!hurt) {
        LightSelect(8);
    } else if (w->id <= 4) {
        // The flash: the body lit by the red light with a colour added.
        SetConstantMaterialColor(0.0f, 0.5f, 0.35f, 0.35f);
        kwDrawControlFlags |= 0x800u | kKwDrawAddColour;
        LightSelect(4);
    }
    kwDrawControlFlags |= 0x2400u;
    StomporDrawModel(task, true);
    StomporDrawModel(task, false);
    kwDrawControlFlags = control;
    if (hurt) SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    Drawing.work = nullptr;
    kwPopMatrixStack();
}

void BossStomporShadeDisp(Task* task) {
    TaskWork* w = task->work;
    StomporWork* sw = StomporWorkOf(task);
    if (!w || !sw || !sw->shade.target) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // From 1700 above, a frustum of +-1 at 50: the picture spans 34 either way.
    kwSetViewport(0, 0, 256.0f, 256.0f, 0.0f, 1.0f);
    kwSetScissorRect(0, 0, 256.0f, 256.0f);
    kwPushMatrixStack();
    *kwGetCurrentMatrix() = kwIdentityMatrix();
    const KwVector eye = {at.x, at.y + 1700.0f, at.z};
    const KwVector up = {0.0f, 0.0f, 1.0f};
    kwSetLookAtMatrix(&at, &eye, &up);
    KwMatrix44 projection;
    kwMakeFrustumMatrix(&projection, 1.0f, -1.0f, -1.0f, 1.0f, 50.0f, 10000.0f);
    kwUploadProjectionMatrix(&projection);
    KwMatrix toTexture;
    kwMakeScreenFrustumMatrix(&toTexture, -1.0f, 1.0f, -1.0f, 1.0f, 50.0f, 0.5f, 0.5f, 0.5f, 0.5f);
    kwMultiplyMatrix(&toTexture, &sw->shade.projection, kwGetCurrentMatrix());
    kwBeginRenderToTexture(sw->shade.target);
    if (kwPushMatrixStack()) {
        StomporPlace(w, Steer(task));
        kwRotateMatrixYOrCurrent(0x4000, nullptr);
        StomporDrawModel(task, false);
        kwPopMatrixStack();
    }
    kwEndRenderToTexture();
    kwPopMatrixStack();
    PointLightAdd(&at, 4, 30.0f, &sw->shade.light, 0, &sw->shade.projection);
}

void BossStomporDestruct(Task* task) {
    if (StomporWork* sw = StomporWorkOf(task)) {
        TopViewTexRelease(&sw->shade);
        WmechGunReset(sw->gun);
        WmechGunFree(sw->gun);
        sw->gun = nullptr;
    }
    VoiceStopAll();
    BossWorkFree(task);
}
