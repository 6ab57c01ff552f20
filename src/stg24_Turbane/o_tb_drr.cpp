// The homing shot "DrrTamaExec" of the engine's turrets and the gun pods: a
// slow glowing ball that drifts along its launch velocity, steers ever harder
// toward a nearby player, pops on a touch, and fizzles when it has lived long
// enough, when player 1 has left the reach of its reference point, or (an
// engine shot) when the engine's core has given way.
//
// The Bastrel stages' shot (stage 34's gun) shares the flight but differs in
// its collision, its sound, its reach test (a circle there, a distance here)
// and knows no engine; it stays its own code.
#include "src/stg24_Turbane/Stage24.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/Trail.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

const char ShotSource[] = "..\\..\\src\\stg24_Turbane\\o_tb_drr.c";

const CollisionShape ShotShape = {0, ColliFormSphere, 0x77, 0x35, 0x1u, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0};
const ComObjTrailStyle ShotTrail = {0, 2.0f, 0.2f, 0xC0FFC060u, 0x00FF8020u, nullptr, 0};

// The shot's own record (the task's fourth work slot): the flight record and its trail.
struct ShotWork {
    TurbaneShotRecord record;
    ComObjTrail* trail;
};

ShotWork* ShotWorkOf(const Task* task) { return task ? reinterpret_cast<ShotWork*>(task->auxWork) : nullptr; }

void ShotDisplay(Task* task) {
    const TaskWork* w = task->work;
    ShotWork* s = ShotWorkOf(task);
    if (!s) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (s->trail) ComObjTrailDrawPoly(&ShotTrail, s->trail, &at);
    if (w->timer >= 1081 && (w->timer & 2)) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(TurbaneObjTexList());
    EpDrawModelColor(TurbaneModel(TbShot), (w->timer % 50) < 31 ? 0xFFFFFFFFu : 0xFFFFC080u);
    const float k = s->record.homing + 0.1f;
    kwScaleCurrentMatrix(k, k, k);
    for (int i = 0; i < 4; ++i) EpDrawModel(TurbaneModel(TbShotGlow));
    kwPopMatrixStack();
}

void ShotDestruct(Task* task) {
    if (ShotWork* s = ShotWorkOf(task)) {
        if (s->trail) ComObjTrailFree(&ShotTrail, s->trail);
        s->trail = nullptr;
        MemFree(s, ShotSource, 2);
    }
    // The slot is cleared with the record, so nothing reads it afterwards.
    task->auxWork = nullptr;
    SeStopByOwner(task);
    if (EnemyWorkOf(task)) EnemyDestructor(task);
}

Task* ShotCreate(const KwVector& muzzle, const KwVector& velocity, const KwVector& reference, float reach, bool engine) {
    Task* t = TaskCreateWithWork(3, "DrrTamaExec", TurbaneShotExec, TaskWithWork);
    if (!t) return nullptr;
    auto* s = static_cast<ShotWork*>(MemCalloc(1, sizeof(ShotWork), ShotSource, 1));
    if (!t->work || !s) {
        if (s) MemFree(s, ShotSource, 2);
        TaskFree(t);
        return nullptr;
    }
    t->auxWork = reinterpret_cast<AuxWork*>(s);
    TaskWork* w = t->work;
    w->position = {muzzle.x, muzzle.y, muzzle.z};
    w->scale = {velocity.x, velocity.y, velocity.z};
    w->subMode = engine ? 1 : 0;
    s->record.reference = reference;
    s->record.reach = reach;
    t->destructor = ShotDestruct;
    t->display = ShotDisplay;
    EnemyWorkInit(t);
    if (ColliInit(t, &ShotShape, 1, 2) && w->collision) w->collision->radius = 5.0f;
    s->trail = ComObjTrailAlloc(12);
    return t;
}

} // namespace

TurbaneShotRecord* TurbaneShotOf(const Task* task) {
    ShotWork* s = ShotWorkOf(task);
    return s ? &s->record : nullptr;
}

Task* TurbaneShotEngineCreate(const KwVector& muzzle, const KwVector& velocity) {
    return ShotCreate(muzzle, velocity, muzzle, 600.0f, true);
}

Task* TurbaneShotPodCreate(const KwVector& muzzle, const KwVector& velocity, const KwVector& reference, float reach) {
    return ShotCreate(muzzle, velocity, reference, reach, false);
}

void TurbaneShotExec(Task* task) {
    TaskWork* w = task->work;
    ShotWork* s = ShotWorkOf(task);
    if (!s) {
        task->exec = TaskFree;
        return;
    }
    TurbaneShotRecord& r = s->record;
    r.homing = std::min(1.0f, r.homing + 0.02f);
    w->rotation[1] += static_cast<std::int32_t>(r.homing * 12.0f * 182.04444f);
    KwVector at = {w->position.x, w->position.y, w->position.z};
    if (const int n = PlayerInSphere(&at, 500.0f)) {
        if (const TaskWork* p = PlayerTaskWorks[n - 1]) {
            const KwVector d = {p->position.x - at.x, p->position.y + 5.0f - at.y, p->position.z - at.z};
            const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            if (len > 15.0f) {
                const float k = 0.01f / len * r.homing;
                w->scale = {w->scale.x + d.x * k, w->scale.y + d.y * k, w->scale.z + d.z * k};
            }
        }
    }
    w->scale.y -= 0.0005f;
    w->scale = {w->scale.x * 0.998f, w->scale.y * 0.998f, w->scale.z * 0.998f};
    w->position = {w->position.x + w->scale.x, w->position.y + w->scale.y, w->position.z + w->scale.z};
    at = {w->position.x, w->position.y, w->position.z};
    const std::uint16_t age = w->timer++;
    if (age <= 1200 && (w->subMode == 0 || TurbaneCoreTask)) {
        SeRequestAtTimed(22, &at.x, task, 1, 0, 5);
        const bool touched = (w->collision && (w->collision->flags & ColliRecTouched)) || (w->flags & 0x4);
        if (touched) {
            const KwVector v = {w->scale.x * 0.05f, w->scale.y * 0.05f, w->scale.z * 0.05f};
            BombPtclCreate(&at, &v, 3.0f);
            task->exec = TaskFree;
            return;
        }
        ColliRegister(task);
        const TaskWork* p1 = PlayerTaskWorks[0];
        if (!p1) {
            if (w->timer < 1020) w->timer = 1020;
        } else if (w->timer < 1020) {
            const float dx = p1->position.x - r.reference.x, dy = p1->position.y - r.reference.y,
                        dz = p1->position.z - r.reference.z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) > r.reach) w->timer = 1020;
        }
        return;
    }
    const KwVector v = {w->scale.x * 0.3f, w->scale.y * 0.3f, w->scale.z * 0.3f};
    SnowPtclCreate(&at, &v, 3.0f);
    task->exec = TaskFree;
}
