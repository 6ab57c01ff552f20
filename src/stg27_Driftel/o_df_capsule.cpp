// Stage 27's capsule bomb: a capsule riding up or down its tube again and
// again; broken by a player it bursts into fragments, explodes 21 updates
// later with the growing blast sphere, lies burnt out and rides again.
#include "src/stg27_Driftel/Stage27.h"
#include "src/stg27_Driftel/Stage27Internal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageObjects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"
#include "src/stg24_Turbane/TaVib.h"
#include "src/stg27_Driftel/CapsuleBlast.h"

#include <algorithm>
#include <cmath>

namespace {

// Carries a capsule along a vertical run and turns a break into a delayed blast and a burnt wait,
// after which the run starts over. Placement saves the starting height in scale.z as the middle of
// the run; scale.y is half the tube and scale.x the step per update, and the display reads the
// same fields. One timer serves the wait at a run end, the break and the burnt time, so the update
// clears it at each change of mode. The hit child is made while the capsule moves and dropped
// while it waits.
enum : std::uint8_t { CapsuleTravelling = 0, CapsuleBreaking = 1, CapsuleBurnt = 2 };

const CollisionShape CapsuleShape = {0x00, ColliFormCapsule, 0x77, 0x00, 0, {0, 0, 0}, 5.0f, 15.0f, 0, 0, 0, 0, 0};
const CollisionShape BlastShape = {0x00, ColliFormSphere, 0x70, 0xE2, 0x400, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0};

float HalfLength(const TaskWork* w) { return std::fabs(w->scale.y); }

void HitChildRemove(Task* task) {
    // The child gets TaskFree as its exec and so goes when it next runs. From here on
    // CapsuleHitChildOf no longer matches it, and a new one can be made.
    if (Task* child = CapsuleHitChildOf(task)) child->exec = TaskFree;
}

// The 40 fragments of a break: eight round, five high.
void CapsuleBurst(Task* task) {
    const TaskWork* w = task->work;
    const float floor = LandGroundHeight(w->position.x, w->position.y, w->position.z, nullptr);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 5; ++j) {
            const std::int32_t theta = i * 0x2000;
            const float sn = kwGetSine(static_cast<Angle>(theta)), cs = kwGetCosine(static_cast<Angle>(theta));
            const float r = DriftelRandom01(), r1 = DriftelRandom01(), r2 = DriftelRandom01(), r3 = DriftelRandom01();
            // Rows j = 0 to 4 start at heights -7.5, -4.5, -1.5, 1.5 and 4.5 on a circle of radius
            // 10. The step of 0x2000 is an eighth of a turn.
            const KwVector off = DriftelTurnY({10.0f * sn, 3.0f * static_cast<float>(j) - 7.5f, 10.0f * cs}, w->rotation[1]);
            const KwVector start = {w->position.x + off.x, w->position.y + off.y, w->position.z + off.z};
            KwVector v = DriftelTurnY({sn, 0.5f * static_cast<float>(j - 2) + 0.3f * r, cs}, w->rotation[1]);
            v = {v.x * (0.8f + 1.5f * r1), v.y * (0.8f + 1.5f * r2), v.z * (0.8f + 1.5f * r3)};
            const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1] + theta), 0};
            const bool even = (i + j) % 2 == 0;
            EfCrash3DModelPiece(&start, angles, floor, &v, nullptr, DriftelModel(even ? DfFragmentA : DfFragmentB),
                                DriftelObjTexList(), 0x22000u | EfCrashGcModel);
        }
}

void BlastCreate(const KwVector& at) {
    Task* blast = TaskCreateWithWork(3, "DmgColExec", DmgColExec, TaskWithWork);
    if (!blast) return;
    if (!blast->work) {
        TaskFree(blast);
        return;
    }
    blast->work->position = {at.x, at.y, at.z};
    blast->work->scale.x = 0.0f;
    ColliInit(blast, &BlastShape, 1, 2);
}

void CapsuleExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    switch (w->mode) {
    case CapsuleTravelling: {
        if (w->subMode != 0) {
            w->mode = CapsuleBreaking;
            w->timer = 0;
            SeRequest(0x1011, nullptr, 1, 0);
            CapsuleBurst(task);
            return;
        }
        if (!CapsuleHitChildOf(task) && w->timer == 0) ComObjHitChildCreate(task, &at);
        // The update that ends the wait sets timer back to 0, so only this old value still shows
        // the wait and keeps the child away. The next update starts with timer 0 and makes a new
        // child.
        const std::uint16_t before = w->timer;
        w->position.y = CapsuleTravel(w->position.y, w->scale.z, w->scale.y, w->scale.x,
                                      static_cast<std::uint8_t>(w->rotation[0] & 0xFF), w->timer);
        // Waiting at a run end (the wait counter moved off 0) it cannot be hit.
        if (w->timer != 0 || before != 0) HitChildRemove(task);
        if (Task* child = CapsuleHitChildOf(task); child && child->work) child->work->position.y = w->position.y;
        // Reached only while travelling, so a breaking or burnt capsule does not register its own
        // shape.
        ColliRegister(task);
        break;
    }
    case CapsuleBreaking: {
        // before runs from 0 to 21 in this mode, so the blast comes on the 22nd breaking update.
        const std::uint16_t before = w->timer++;
        if (before > 20) {
            SeRequest(11, nullptr, 1, 80);
            w->mode = CapsuleBurnt;
            w->timer = 0;
            ExplosionCreate(&at, 3);
            BlastCreate(at);
            ExplosionBlastAdd(&at, 80.0f);
            EsShakeRadCreate(&at, 300.0f, 5.0f);
            // Stage 24's capsules pulse the pad; stage 27's light the stage.
            if (task->userData.word == CapsuleTurbane) TaVibCreate(5, 4, 10, 60);
            else DriftelGlowAdd += 0.3f;
        }
        break;
    }
    default: {
        const std::uint16_t before = w->timer++;
        if (before > 180) {
            w->subMode = 0;
            w->timer = 0;
            w->mode = CapsuleTravelling;
            // Restarts at the lower end whatever the direction. A rising capsule leaves at once; a
            // sinking one is already at the end of its run, so it waits there first and then
            // reappears at the top.
            w->position.y = w->scale.z - HalfLength(w) - 20.0f;
        }
        if (w->timer == 10) {
            EsShakeRadCreate(&at, 350.0f, 10.0f);
            DriftelGlowAdd += 3.0f;
        }
        break;
    }
    }
}

void CapsuleDisplay(Task* task) {
    const TaskWork* w = task->work;
    KwVector view;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    kwTransformPoint(kwGetCurrentMatrix(), &view, &at, 0);
    if (!(-view.z > -50.0f && -view.z < 500.0f)) return;
    kwSetTextureList(DriftelObjTexList());
    auto drawAt = [&](float y, std::int32_t yaw, KwGcModel* model, const std::uint32_t* colour) {
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, w->position.x, y, w->position.z);
        if (yaw) kwRotateMatrixY(m, static_cast<Angle>(yaw));
        if (colour) EpDrawModelColor(model, *colour);
        else EpDrawModel(model);
        kwPopMatrixStack();
    };
    if (w->mode == CapsuleBreaking) {
        // The halves close on the middle with the square of the time: timer 10 gives f 0.25 and d
        // 7.125, timer 20 gives d 0. The clamp matters at timer 21, where f would be 1.1025 and
        // the halves would cross.
        const float f = std::clamp((w->timer / 20.0f) * (w->timer / 20.0f), 0.0f, 1.0f);
        const float d = 9.5f * (1.0f - f);
        drawAt(w->position.y + d, w->rotation[1], DriftelModel(DfShellTop), nullptr);
        drawAt(w->position.y - d, w->rotation[1], DriftelModel(DfShellBottom), nullptr);
    } else if (w->mode == CapsuleBurnt && w->timer < 30) {
        const float t = std::clamp(1.0f - w->timer / 30.0f, 0.0f, 1.0f);
        const std::uint32_t colour = ColorLerp(0x00FF1010u, 0xFFFFFFFFu, t);
        drawAt(w->position.y, w->rotation[1], DriftelModel(DfShellTop), &colour);
        drawAt(w->position.y, w->rotation[1], DriftelModel(DfShellBottom), &colour);
    }
    if (w->mode == CapsuleTravelling || (w->mode == CapsuleBreaking && w->timer == 0))
        drawAt(w->position.y, w->rotation[1] + 224 * static_cast<std::int32_t>(ClockFrameCount),
               DriftelModel(DfCapsule), nullptr);
    // The low byte of rotation[0] is the wait; bit 0x100 asks for the tube ends, drawn in every
    // mode around the fixed middle of the run.
    if (w->rotation[0] & 0x100) {
        drawAt(w->scale.z + HalfLength(w), w->rotation[1], DriftelModel(DfTubeTop), nullptr);
        drawAt(w->scale.z - HalfLength(w), w->rotation[1], DriftelModel(DfTubeBottom), nullptr);
    }
}

} // namespace

Task* CapsuleHitChildOf(const Task* task) {
    Task* head = task ? task->child : nullptr;
    // The children form a ring, so the walk ends when next is the head again, or null.
    for (Task* c = head; c; c = c->next == head ? nullptr : c->next)
        if (c->exec == ComObjHitChildExec || c->exec == ComObjHitChildInit) return c;
    return nullptr;
}

// The run reaches 20 beyond the tube at both ends. With base 100, halfLength 30 and speed 4 it
// goes from 50 to 150: y 148 gives 152, and the next call pulls it back to 150 and starts the
// wait. The end is held for wait + 1 calls; the call after that clears timer and jumps to the
// other end. A speed of 0 takes the downward branch.
float CapsuleTravel(float y, float base, float halfLength, float speed, std::uint8_t wait, std::uint16_t& timer) {
    const float h = std::fabs(halfLength) + 20.0f;
    if (speed > 0.0f) {
        if (y < base + h) return y + speed;
        if (timer > wait) {
            timer = 0;
            return base - h;
        }
        ++timer;
        return base + h;
    }
    if (y > base - h) return y + speed;
    if (timer > wait) {
        timer = 0;
        return base + h;
    }
    ++timer;
    return base - h;
}

void ObjectTbCapsuleBomb(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->userData.word = CapsuleTurbane;
    ExplosionTexLoad();
    ObjectDfCapsuleBomb(task);
}

void ObjectDfCapsuleBomb(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->exec = CapsuleExec;
    task->display = CapsuleDisplay;
    task->destructor = SaveBurstStateOnFree;
    // Travelling changes position.y, so the middle of the run must be saved before the first
    // update.
    w->scale.z = w->position.y;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    ComObjHitChildCreate(task, &at);
    ColliInit(task, &CapsuleShape, 1, 4);
    if (task->setStatus && task->setStatus->state != 0) w->mode = CapsuleBurnt;
}
