// Stage 09's gas tank: two valves that attacks break (lock-on targets). A
// broken valve leaks, wobbles the tank and turns it pulsing red; both broken,
// the tank bursts into six fragments for 20 points and is gone for good.
#include "src/stg09_Kelmoor/Stage09.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Runs a tank task with two child tasks for its valves, all meeting in the tank's subMode, where
// each valve owns one bit. A valve that breaks sets its bit and kicks the wobble; the tank's exec
// then reads the bits to choose between standing, leaking and bursting. Wobble, tint and valve
// pointers live in a record hung on auxWork, which KmTankOf hands out only for tasks carrying this
// tank's destructor. The destructor must therefore be set before any valve is made.
constexpr const char* KmTankSource = "o_km_tank";

// The tank's own record: the wobble, and the tint kept as the colour it is
// (ARGB bits), beside its phase.
struct KmTankWork {
    KelmoorTankWobble wobble;
    std::uint32_t tint;
    float phase;
    // Null for a valve that is broken or was never made; KmValveExec clears its entry before the
    // valve is freed.
    Task* valves[2];
};

constexpr CollisionShape KmTankShape = {0, ColliFormCylinder, 0x77, 0, 0, {0, 27.5f, 0}, 15, 29.5f, 0, 0, 0, 0, 0};
// A valve takes the attacks of players (damageable) and is a lock-on target.
constexpr CollisionShape KmValveShape = {0x0C, ColliFormSphere, 0x77, 0, 0x800000u | ColliShapeDamageable,
                                         {0, 0, 0}, 2, 0, 0, 0, 0, 0, 0};

void KmTankDestructor(Task* task);

// The destructor's address serves as a type mark: auxWork is read as a KmTankWork only when it
// matches. Other tasks and null give null, and so does a tank whose record has been released.
KmTankWork* KmTankOf(const Task* task) {
    return task && task->destructor == KmTankDestructor ? reinterpret_cast<KmTankWork*>(task->auxWork) : nullptr;
}

void KmValveExec(Task* valve) {
    TaskWork* w = valve->work;
    Task* tank = valve->parent;
    if (w->flags & 0x0004) {
        // Valve 0 sets bit 1 and valve 1 sets bit 2, so subMode reaches 3 only when both are
        // broken.
        if (tank && tank->work) tank->work->subMode |= static_cast<std::uint8_t>(1u << (w->id & 1));
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        const KwVector still = {0.0f, 0.0f, 0.0f};
        DustPtclCreate(&at, &still, 6.0f);
        FlashManagerCreateEx(at.x, at.y, at.z, 20.0f, 3, 30.0f);
        const float pos[3] = {at.x, at.y, at.z};
        SeRequestAt(0x1011, pos, valve, 1, 100);
        if (KmTankWork* t = KmTankOf(tank)) {
            // The kick goes to the speed, not the offset, so KelmoorTankSpringStep turns it into a
            // swing that dies away.
            t->wobble.speed.y += 1.5f;
            t->valves[w->id & 1] = nullptr;
        }
        valve->exec = TaskFree;
        return;
    }
    ColliRegister(valve);
}

void KmValveCreate(Task* tank, int valve) {
    Task* child = TaskCreateChild(TaskWithWork, KmValveExec, tank);
    if (!child || !child->work) return;
    TaskWork* w = child->work;
    w->id = static_cast<std::uint8_t>(valve);
    KwVector at = {};
    TankValvePoint(tank, valve, &at, nullptr);
    w->position = {at.x, at.y, at.z};
    child->destructor = EnemyWorkRelease;
    ColliInit(child, &KmValveShape, 1, 2);
    EnemyWorkInit(child);
    if (KmTankWork* t = KmTankOf(tank)) t->valves[valve] = child;
}

void KmTankBurst(Task* task) {
    TaskWork* w = task->work;
    const float ground = LandGroundHeight(w->position.x, w->position.y + 1.0f, w->position.z, nullptr);
    ScoreAdd(20);
    EfCrash3DPart parts[6];
    for (int i = 0; i < 6; ++i) {
        // Fragments are stacked up the tank's axis at heights 8, 17, 26 and so on to 53, each
        // turned about 60 degrees further than the one below.
        parts[i] = {KelmoorTexList(), KelmoorModel(KmTankPart),
                    {0.0f, 8.0f + 9.0f * static_cast<float>(i), 0.0f}, {0, static_cast<Angle>(i * 0x2AAA), 0}};
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwVector up = {0.0f, 0.8f, 0.0f};
    EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, parts, 6, 0.9f, 0.5f, ground, &up,
                    0x70u | EfCrashGcModel);
    const float pos[3] = {at.x, at.y, at.z};
    SeRequestAt(0x1022, pos, task, 1, 100);
    // Gone for good: not spawned again (a tank or crate made without a
    // placement status has no flags to clear).
    ObjectDeletePermanent(task);
}

void KmTankExec(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    TaskWork* w = task->work;
    KmTankWork* t = KmTankOf(task);
    if (!t) return;
    // One broken valve leaves 1 or 2, both leave 3. The burst ends the call, so the tank does not
    // register collision again.
    if (w->subMode > 2) {
        KmTankBurst(task);
        return;
    }
    for (int valve = 0; valve < 2; ++valve) {
        if (!(w->subMode & (1u << valve))) continue;
        // Only random draws under 0.07 let a puff through, which makes the leak come in irregular
        // bursts.
        if (static_cast<float>(KelmoorRandom()) >= 0.07f) continue;
        // The drift is given in the valve's own frame and TankValvePoint turns it, so both leaks
        // blow outwards: at yaw 0, valve 1 gets x -0.15.
        KwVector at = {}, drift = {0.15f, 0.24f, 0.0f};
        TankValvePoint(task, valve, &at, &drift);
        DustPtclSink(&at, &drift, 3.0f + KelmoorRandom());
    }
    // The tint stays white until a valve breaks. The spring below runs regardless, as a wobble at
    // rest stays at zero.
    if (w->subMode) KelmoorTankColourStep(w->mode, t->phase, t->tint);
    KelmoorTankSpringStep(t->wobble);
    ColliRegister(task);
}

void KmTankDisplay(Task* task) {
    const TaskWork* w = task->work;
    const KmTankWork* t = KmTankOf(task);
    if (!t) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1]) != 0) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(KelmoorTexList());
    EpDrawModel(KelmoorModel(KmTankBody));
    // The negated absolute value makes the top only sink from its resting height: offsets of 1.5
    // and -1.5 both draw it 1.5 lower. The body has already been drawn, so it neither moves nor
    // changes colour.
    kwTranslateMatrix(m, t->wobble.offset.x, -std::fabs(t->wobble.offset.y), t->wobble.offset.z);
    EpDrawModelColor(KelmoorModel(KmTankTop), t->tint);
    kwPopMatrixStack();
}

void KmTankDestructor(Task* task) {
    // The valves go first, while the record they reach through their parent still exists.
    TaskFreeChildren(task);
    if (task->work) KelmoorSave(task, task->work->subMode);
    if (task->auxWork) MemFree(task->auxWork, KmTankSource, 243);
    // The destructor still matches after this, so the null is what makes KmTankOf answer null.
    task->auxWork = nullptr;
}

} // namespace

// The valves sit on opposite sides at different heights: at yaw 0, valve 0 is at (15, 0, 0) from
// the tank and valve 1 at (-15, 27.5, 0). Either output may be null; vector is both input and
// output.
void TankValvePoint(const Task* tank, int valve, KwVector* out, KwVector* vector) {
    const TaskWork* w = tank->work;
    const Angle turn = static_cast<Angle>(w->rotation[1] + valve * 0x8000);
    // The point (15, valve x 27.5, 0) turned about y, as the matrix turns.
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    if (turn != 0) kwRotateMatrixY(&m, turn);
    const KwVector local = {15.0f, static_cast<float>(valve) * 27.5f, 0.0f};
    if (out) kwTransformPoint(&m, out, &local, 0);
    if (vector) {
        // A second matrix without the translation, since a direction must turn with the tank but
        // not take on its position.
        KwMatrix r = kwIdentityMatrix();
        if (turn != 0) kwRotateMatrixY(&r, turn);
        const KwVector v = *vector;
        kwTransformPoint(&r, vector, &v, 0);
    }
}

// The pointer leads into the tank's own record and is good only until the tank's destructor runs.
KelmoorTankWobble* KelmoorTankWobbleOf(const Task* tank) {
    KmTankWork* t = KmTankOf(tank);
    return t ? &t->wobble : nullptr;
}

std::uint32_t KelmoorTankTint(const Task* tank) {
    const KmTankWork* t = KmTankOf(tank);
    return t ? t->tint : 0xFFFFFFFFu;
}

Task* KelmoorTankValve(const Task* tank, int valve) {
    const KmTankWork* t = KmTankOf(tank);
    return t && valve >= 0 && valve < 2 ? t->valves[valve] : nullptr;
}

// The offset moves by the old speed first, then the speed is damped and pulled back by the new
// offset. After a valve's kick of 1.5 at rest, offset.y becomes 1.5 and speed.y 1.5 x 0.8 - 1.5 x
// 0.62 = 0.27.
void KelmoorTankSpringStep(KelmoorTankWobble& b) {
    b.offset.x += b.speed.x;
    b.offset.y += b.speed.y;
    b.offset.z += b.speed.z;
    b.speed.x = b.speed.x * 0.82f - b.offset.x * 0.63f;
    b.speed.y = b.speed.y * 0.8f - b.offset.y * 0.62f;
    b.speed.z = b.speed.z * 0.82f - b.offset.z * 0.68f;
}

// Fades white to light red once, in about 20 steps, then swings between light and dark, about 30
// steps down and 20 back. Mode 3 returns to 2, so white does not come again. Each end sets the
// exact colour, because the summed phase can pass 1.
void KelmoorTankColourStep(std::uint8_t& mode, float& phase, std::uint32_t& tint) {
    constexpr std::uint32_t White = 0xFFFFFFFFu, Light = 0xFFFF5050u, Dark = 0xFF803838u;
    switch (mode) {
    case 0:
        mode = 1;
        phase = 0.0f;
        tint = White;
        break;
    case 1:
        phase += 0.05f;
        tint = ColorLerp(White, Light, phase);
        if (phase >= 1.0f) {
            tint = Light;
            phase = 0.0f;
            mode = 2;
        }
        break;
    case 2:
        phase += 1.0f / 30.0f;
        tint = ColorLerp(Light, Dark, phase);
        if (phase >= 1.0f) {
            tint = Dark;
            phase = 0.0f;
            mode = 3;
        }
        break;
    default:
        phase += 0.05f;
        tint = ColorLerp(Dark, Light, phase);
        if (phase >= 1.0f) {
            tint = Light;
            phase = 0.0f;
            mode = 2;
        }
        break;
    }
}

void ObjectKmTank(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    TaskWork* w = task->work;
    // The zeroed record gives a wobble at rest and null valve pointers.
    auto* t = static_cast<KmTankWork*>(MemCalloc(1, sizeof(KmTankWork), KmTankSource, 1));
    if (!t) return;
    task->auxWork = reinterpret_cast<AuxWork*>(t);
    task->exec = KmTankExec;
    task->display = KmTankDisplay;
    task->destructor = KmTankDestructor;
    // Comes before the loop so that a valve saved as broken is not made again: a saved 1 creates
    // only valve 1.
    if (task->setStatus) w->subMode = KelmoorSaved(task);
    for (int valve = 0; valve < 2; ++valve)
        if (!(w->subMode & (1u << valve))) KmValveCreate(task, valve);
    ColliInit(task, &KmTankShape, 1, 4);
    // Needed because the zeroed tint would be a fully transparent black.
    t->tint = 0xFFFFFFFFu;
    t->phase = 0.0f;
}
