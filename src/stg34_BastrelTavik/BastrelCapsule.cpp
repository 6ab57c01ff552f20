// "CAPSULEBOMB": a spinning capsule riding its tube in one direction. Hit
// while it travels, its shell shatters, 22 frames later it explodes with the
// growing damage sphere, and 182 frames after that it rides again from the
// lower end.
#include "src/stg34_BastrelTavik/BastrelFinal.h"
#include "src/stg34_BastrelTavik/BastrelInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageObjects.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"
#include "src/stg27_Driftel/CapsuleBlast.h"

#include <algorithm>
#include <cmath>

namespace {

const CollisionShape CapsuleShapes[3] = {
    {0, ColliFormCapsule, 0x77, 0x00, 0, {0, 0, 0}, 5.0f, 15.0f, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0x00, 0x20, {0, 0, 0}, 5.0f, 0, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0x00, 0x20, {0, 0, 0}, 15.0f, 0, 0, 0, 0, 0, 0},
};
const CollisionShape CapsuleBlastShape = {0, ColliFormSphere, 0x70, 0xE2, 0x400, {0, 0, 0}, 0.0f, 0, 0, 0, 0, 0, 0};

float CapsuleHalfTravel(const TaskWork* w) { return std::fabs(w->scale.y); }

// The children form a ring, so the walk ends when next comes back to the head. Both exec functions
// are accepted, so a child counts before and after its own init; one whose exec was set to
// TaskFree no longer does.
Task* CapsuleHitChild(const Task* task) {
    Task* head = task ? task->child : nullptr;
    for (Task* c = head; c; c = c->next == head ? nullptr : c->next)
        if (!TaskIsDying(c) && (c->exec == ComObjHitChildExec || c->exec == ComObjHitChildInit)) return c;
    return nullptr;
}

void CapsuleShatter(Task* task) {
    const TaskWork* w = task->work;
    // Sampled once at the capsule's centre; all 40 pieces share this floor height.
    const float floor = LandGroundHeight(w->position.x, w->position.y, w->position.z, nullptr);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 5; ++j) {
            const Angle b = static_cast<Angle>(8192 * i);
            const float sn = kwGetSine(b), cs = kwGetCosine(b);
            // Eight columns stand 8192 units (45 degrees) apart at radius 10, each with five rows
            // from 7.5 below the centre to 4.5 above it.
            const KwVector off = BzTurnY({10.0f * sn, 3.0f * static_cast<float>(j) - 7.5f, 10.0f * cs}, w->rotation[1]);
            const KwVector start = {w->position.x + off.x, w->position.y + off.y, w->position.z + off.z};
            KwVector v = BzTurnY({sn, 0.5f * static_cast<float>(j - 2) + 0.3f * BzRand01(), cs}, w->rotation[1]);
            // Each axis draws its own factor, so pieces stray from the purely radial direction.
            v = {v.x * (0.8f + 1.5f * BzRand01()), v.y * (0.8f + 1.5f * BzRand01()), v.z * (0.8f + 1.5f * BzRand01())};
            const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1] + 8192 * i), 0};
            const BzModel piece = (i + j) % 2 == 0 ? BzModel::CapsuleHalf : BzModel::DoorDebris;
            EfCrash3DModelPiece(&start, angles, floor, &v, nullptr, BzModelOf(piece), nullptr, 0x2000u | EfCrashGcModel);
        }
}

void CapsuleExplode(const KwVector& at) {
    SeRequest(0xb, nullptr, 1, 0);
    ExplosionCreate(&at, 3);
    // Without a blast task the explosion still shows and shakes.
    if (Task* blast = TaskCreateWithWork(3, "DmgColExec", DmgColExec, TaskWithWork)) {
        // The blast's position lives in its work, so a task that came without one is freed here.
        if (blast->work) {
            blast->work->position = {at.x, at.y, at.z};
            blast->work->scale.x = 0.0f;
            ColliInit(blast, &CapsuleBlastShape, 1, 2);
        } else {
            TaskFree(blast);
        }
    }
    ExplosionBlastAdd(&at, 80.0f);
    EsShakeRadCreate(&at, 300.0f, 5.0f);
}

// Steps 3 and 4 of a travelling frame.
void CapsuleTravelStep(Task* task) {
    TaskWork* w = task->work;
    // Kept because the travel step changes the timer. Testing both values also covers the frame of
    // the jump back, when the timer has just returned to 0 but the capsule was still waiting the
    // frame before.
    const std::uint16_t before = w->timer;
    w->position.y = CapsuleBombTravel(w->position.y, w->scale.z, CapsuleHalfTravel(w), w->scale.x,
                                      static_cast<std::uint8_t>(w->rotation[0] & 0xFF), w->timer);
    // Waiting at the far end it cannot be hit.
    if (w->timer != 0 || before != 0)
        if (Task* child = CapsuleHitChild(task)) child->exec = TaskFree;
    // The child has a work of its own, so its height must be copied after the capsule has moved.
    if (Task* child = CapsuleHitChild(task); child && child->work) child->work->position.y = w->position.y;
    ColliRegister(task);
}

void CapsuleExec(Task* task) {
    if (BzOutOfRange(task)) return;
    TaskWork* w = task->work;
    const KwVector at = BzPosition(w);
    switch (w->mode) {
    case CapsuleTravelling:
        if (w->subMode != 0) {
            w->mode = CapsuleFuse;
            w->timer = 0;
            CapsuleShatter(task);
            return;
        }
        // The child is freed during the wait at the far end. The timer is 0 again once the capsule
        // has jumped back, so the next travelling frame makes a new one.
        if (!CapsuleHitChild(task) && w->timer == 0) ComObjHitChildCreate(task, &at);
        CapsuleTravelStep(task);
        break;
    case CapsuleFuse:
        // The test sees the value before the increment: 0 on the first fuse frame, 21 on the 22nd,
        // which is the first to pass.
        if (w->timer++ > 20) {
            w->mode = CapsuleBurst;
            w->timer = 0;
            CapsuleExplode(at);
        }
        break;
    default: {
        // A capsule that Init starts in this mode comes straight here with timer 0, so it skips
        // the explosion but still shakes on its tenth frame and waits out the full delay.
        const std::uint16_t before = w->timer++;
        if (w->timer == 10) EsShakeRadCreate(&at, 350.0f, 10.0f);
        if (before > 180) {
            w->subMode = 0;
            w->timer = 0;
            w->mode = CapsuleTravelling;
            w->position.y = w->scale.z - (CapsuleHalfTravel(w) + 20.0f);
            // Restarted: a despawn from here on must not bring it back burst.
            if (task->setStatus) task->setStatus->state = 0;
            CapsuleTravelStep(task);
        }
        break;
    }
    }
}

// The height is passed apart from the work because halves and markers are drawn away from the
// capsule's own position.
void CapsuleDrawAt(const TaskWork* w, float y, std::int32_t yaw, BzModel model, const std::uint32_t* tint) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, y, w->position.z);
    if (yaw) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(yaw));
    if (tint) BzModelDrawTint(model, *tint);
    else BzModelDraw(model);
    kwPopMatrixStack();
}

void CapsuleDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (w->mode == CapsuleFuse) {
        // The halves start 9.5 above and below the centre and close in with the square of time: at
        // timer 10, s is 0.25 and the offset 7.125. The clamp holds them together at timer 21,
        // where s would exceed 1.
        const float s = std::clamp((w->timer / 20.0f) * (w->timer / 20.0f), 0.0f, 1.0f);
        const float o = 9.5f * (1.0f - s);
        CapsuleDrawAt(w, w->position.y + o, w->rotation[1], BzModel::CapsuleHalf, nullptr);
        CapsuleDrawAt(w, w->position.y - o, w->rotation[1], BzModel::CapsuleHalf, nullptr);
    } else if (w->mode == CapsuleBurst && w->timer < 30) {
        const float k = std::clamp(1.0f - w->timer / 30.0f, 0.0f, 1.0f);
        const std::uint32_t tint = ColorLerp(0x00FF1010u, 0xFFFFFFFFu, k);
        CapsuleDrawAt(w, w->position.y, w->rotation[1], BzModel::CapsuleHalf, &tint);
    }
    // The whole capsule is still drawn on the frame of the hit, together with its halves. At 224
    // units a frame a full turn takes about 293 frames.
    if (w->mode == CapsuleTravelling || (w->mode == CapsuleFuse && w->timer == 0))
        CapsuleDrawAt(w, w->position.y, w->rotation[1] + 224 * static_cast<std::int32_t>(ClockFrameCount), BzModel::Capsule, nullptr);
    // Rotation x is no angle here: its low byte is the wait at the far end and bit 8 asks for the
    // markers. They stand 20 short of the turning points and show in every mode.
    if (w->rotation[0] & 0x100) {
        const std::uint32_t shade = 0xFF000000u | (0x101010u * static_cast<std::uint32_t>(8 + CapsuleMarkerTexture(ClockFrameCount) * 24));
        CapsuleDrawAt(w, w->scale.z + CapsuleHalfTravel(w), w->rotation[1], BzModel::CapsuleMarker, &shade);
        CapsuleDrawAt(w, w->scale.z - CapsuleHalfTravel(w), w->rotation[1], BzModel::CapsuleMarker, &shade);
    }
}

} // namespace

// With home 100, half travel 40 and speed 2, the capsule rises to 160, is held there for wait + 1
// frames, then returns to 40. A step may overshoot the end by less than one speed; the next call
// sets it back to exactly far. A negative speed mirrors this, and a speed of 0 leaves a capsule
// placed at home where it is.
float CapsuleBombTravel(float y, float home, float halfTravel, float speed, std::uint8_t wait, std::uint16_t& timer) {
    const float r = halfTravel + 20.0f;
    const float sign = speed > 0.0f ? 1.0f : -1.0f;
    const float far = home + sign * r;
    if ((sign > 0.0f && y < far) || (sign < 0.0f && y > far)) return y + speed;
    if (timer <= wait) {
        ++timer;
        return far;
    }
    timer = 0;
    return home - sign * r;
}

int CapsuleMarkerTexture(std::uint32_t frame) { return std::min(9 + static_cast<int>((frame / 2u) % 13u), 9); }

void CapsuleBombInit(Task* task) {
    if (BzOutOfRange(task)) return;
    TaskWork* w = task->work;
    task->exec = CapsuleExec;
    task->display = CapsuleDisplay;
    task->destructor = SaveBurstStateOnFree;
    // Must be stored before the first travel step, since every later height is worked out from it.
    w->scale.z = w->position.y;
    const KwVector at = BzPosition(w);
    ComObjHitChildCreate(task, &at);
    if (ColliInit(task, CapsuleShapes, 3, 4) && w->collision && w->collision->shapeCount >= 3) {
        const float a = CapsuleHalfTravel(w);
        // The two spheres get world positions at the tube's ends and are not moved afterwards. The
        // overall radius is recomputed once they are set, so that it takes them in.
        w->collision->shapes[1].centre = {w->position.x, w->scale.z + a, w->position.z};
        w->collision->shapes[2].centre = {w->position.x, w->scale.z - a, w->position.z};
        ColliCalcRadius(task);
    }
    // A nonzero saved state means the capsule had burst before it was despawned, so it resumes in
    // the burst.
    if (task->setStatus && task->setStatus->state != 0) w->mode = CapsuleBurst;
}
