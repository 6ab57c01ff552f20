// "MUJINGUN": a floating turret that bobs, turns toward player 1 while he is
// inside its watch circle and fires glowing shots at random. A shot homes on
// the nearest player, trails a ribbon, blinks before it expires and bursts
// into a puff when it touches something.
#include "src/stg34_BastrelTavik/BastrelFinal.h"
#include "src/stg34_BastrelTavik/BastrelInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/Trail.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// GunExec steers the turret and now and then hands a start, a velocity and its watch circle to
// DrrTamaCreate; from there the shot is a task of its own. Generic task fields carry private
// values: the turret keeps its aim in timer and its bob in userData, while a shot keeps its
// velocity in scale and its age in timer. The shot's remaining data sits in a GunShotWork that
// GunShotFree releases together with the trail. A shot ends by making TaskFree its exec.
constexpr const char* GunSource = "o_bz_drr";

const CollisionShape GunShape = {0, ColliFormSphere, 0x77, 0x00, 0, {0, 0, 0}, 10.0f, 0, 0, 0, 0, 0, 0};
const CollisionShape GunShotShape = {0, ColliFormSphere, 0x77, 0x00, 0x00800000u, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0};
const ComObjTrailStyle GunShotTrail = {0, 2.0f, 0.2f, 0xC0FF80FFu, 0x00FF40C0u, nullptr, 0};

struct GunShotWork {
    // Strength of the pull toward a player, from 0 to 1. It also sets the spin and the size of the
    // glow.
    float homing;
    // The turret's watch circle as it was at firing; player 1 leaving it shortens the shot's life.
    KwVector centre;
    float radius;
    ComObjTrail* trail;
};
static_assert(sizeof(GunShotWork) <= sizeof(AuxWork) * 2);

GunShotWork* GunShotOf(const Task* task) { return reinterpret_cast<GunShotWork*>(task->auxWork); }

// Reads back the float bits that GunExec stores in the integer word. A plain conversion would drop
// the fraction.
float GunBob(const Task* task) { return std::bit_cast<float>(static_cast<std::uint32_t>(task->userData.word)); }

// The watch circle: radius and centre from scale z.
void GunWatch(const TaskWork* w, KwVector& centre, float& radius) {
    // The whole part of scale z is the radius and the fraction times 1000 is the distance to the
    // centre: 200.05 gives radius 200 and a centre about 50 away. The direction comes from the
    // placed yaw, so the circle does not turn with the aim.
    radius = std::trunc(w->scale.z);
    const float q = w->scale.z - radius;
    const KwVector off = BzTurnY({-1000.0f * q, 0.0f, 0.0f}, w->rotation[1]);
    centre = {w->position.x + off.x, w->position.y, w->position.z + off.z};
}

// Height is ignored, so the circle acts as an endless upright cylinder.
bool GunInside(const KwVector& centre, float radius) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return false;
    const float dx = p->position.x - centre.x, dz = p->position.z - centre.z;
    return dx * dx + dz * dz < radius * radius;
}

void GunExec(Task* task) {
    if (BzOutOfRange(task)) return;
    TaskWork* w = task->work;
    ColliRegister(task);
    // A full turn is 65536 units, so one bob takes about 124 frames. The phase comes from the
    // shared clock, and the bob is stored before the player test so that the turret floats without
    // a target too.
    const float bob = 3.5f * kwGetSine(static_cast<Angle>((528u * ClockFrameCount) & 0xFFFFu));
    task->userData.word = static_cast<std::intptr_t>(std::bit_cast<std::uint32_t>(bob));
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    KwVector centre;
    float radius = 0.0f;
    GunWatch(w, centre, radius);
    if (!GunInside(centre, radius)) return;
    const std::int32_t a =
        static_cast<std::int32_t>(std::atan2(w->position.x - p->position.x, w->position.z - p->position.z) * -10430.378f);
    const std::int32_t aim = static_cast<std::int16_t>(w->timer);
    w->timer = static_cast<std::uint16_t>(MujinGunAimStep(aim, a));
    // The aim has already been stepped, so a freeze stops the firing but not the turning.
    if (GameFreeze) return;
    // Rolled once a frame while player 1 is inside: scale x 100 gives a chance of 30 percent,
    // scale x 10 gives 3 percent.
    if (100.0f * BzRand01() < 0.3f * w->scale.x) {
        const Angle turn = static_cast<Angle>(static_cast<std::int16_t>(w->timer));
        const KwVector muzzle = BzTurnY({-20.0f, 0.0f, 0.0f}, turn);
        const KwVector start = {w->position.x + muzzle.x, w->position.y + bob + muzzle.y, w->position.z + muzzle.z};
        // The added 0.5 keeps a shot moving even when scale y is 0.
        const KwVector v = BzTurnY({-w->scale.y - 0.5f, 0.0f, 0.0f}, turn);
        DrrTamaCreate(start, v, centre, radius);
    }
}

void GunDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y + GunBob(task), w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(static_cast<std::int16_t>(w->timer)));
    BzModelDraw(BzModel::Gun);
    kwPopMatrixStack();
}

void GunShotDisplay(Task* task) {
    const TaskWork* w = task->work;
    const GunShotWork* s = GunShotOf(task);
    if (!s) return;
    const KwVector at = BzPosition(w);
    // Drawn before the blink test, so the ribbon stays visible while the body blinks.
    if (s->trail) ComObjTrailDrawPoly(&GunShotTrail, s->trail, &at);
    // Near the end of its life the body is hidden for two frames out of every four.
    if (w->timer >= 1081 && (w->timer & 2)) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), w->rotation[1]);
    BzModelDrawTint(BzModel::Shot, (w->timer % 50) <= 30 ? 0xFFFFFFFFu : 0xFFFFA0FFu);
    // The second, half transparent draw grows from 0.1 to 1.1 of the body's size as homing builds
    // up.
    kwScaleCurrentMatrix(s->homing + 0.1f, s->homing + 0.1f, s->homing + 0.1f);
    BzModelDrawTint(BzModel::Shot, 0x80FF60FFu);
    kwPopMatrixStack();
}

void GunShotFree(Task* task) {
    if (GunShotWork* s = GunShotOf(task)) {
        // The trail goes first, since its pointer is lost with the work block.
        if (s->trail) ComObjTrailFree(&GunShotTrail, s->trail);
        MemFree(s, GunSource, 383);
        task->auxWork = nullptr;
    }
    SeStopByOwner(task);
    if (EnemyWorkOf(task)) EnemyDestructor(task);
}

} // namespace

float MujinGunFireChance(float scaleX) { return std::clamp(0.3f * std::min(scaleX, 100.0f) / 100.0f, 0.0f, 0.3f); }

// The 16-bit cast picks the shorter way round. A difference of 1000 would give 300 and is cut to
// 128, 100 gives 30, and 3 or less gives 0, so the aim settles without trembling.
std::int32_t MujinGunAimStep(std::int32_t aim, std::int32_t target) {
    const std::int32_t d = static_cast<std::int16_t>(-16384 - target - aim);
    return aim + std::clamp(static_cast<std::int32_t>(0.3f * static_cast<float>(d)), -128, 128);
}

Task* DrrTamaCreate(const KwVector& start, const KwVector& velocity, const KwVector& centre, float radius) {
    Task* t = TaskCreateWithWork(3, "DrrTamaExec", DrrTamaExec, TaskWithWork);
    if (!t) return nullptr;
    auto* s = static_cast<GunShotWork*>(MemCalloc(1, sizeof(GunShotWork), GunSource, 279));
    // The destructor is not set yet, so whatever was obtained is released by hand here.
    if (!t->work || !s) {
        if (s) MemFree(s, GunSource, 383);
        TaskFree(t);
        return nullptr;
    }
    t->auxWork = reinterpret_cast<AuxWork*>(s);
    TaskWork* w = t->work;
    w->position = {start.x, start.y, start.z};
    w->scale = {velocity.x, velocity.y, velocity.z};
    t->destructor = GunShotFree;
    t->display = GunShotDisplay;
    EnemyWorkInit(t);
    ColliInit(t, &GunShotShape, 1, 2);
    s->trail = ComObjTrailAlloc(12);
    s->centre = centre;
    s->radius = radius;
    return t;
}

void DrrTamaExec(Task* task) {
    TaskWork* w = task->work;
    GunShotWork* s = GunShotOf(task);
    if (!s) {
        task->exec = TaskFree;
        return;
    }
    // Full strength is reached after 50 frames, so a fresh shot flies nearly straight.
    s->homing = std::min(1.0f, s->homing + 0.02f);
    w->rotation[1] += static_cast<std::int32_t>(12.0f * s->homing * 182.044f);
    KwVector at = BzPosition(w);
    // The result is a player number counted from 1, with 0 for nobody in reach.
    if (const int n = PlayerInSphere(&at, 500.0f)) {
        if (const TaskWork* p = PlayerTaskWorks[n - 1]) {
            const KwVector d = {p->position.x - at.x, p->position.y + 5.0f - at.y, p->position.z - at.z};
            const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            // Closer than 15 the pull stops, which also keeps the division below away from a
            // length of zero.
            if (len > 15.0f) {
                // Dividing by the length makes the pull equally strong at any distance, at most
                // 0.01 a frame. With the 0.998 damping below, the speed levels off near 5.
                const float k = 0.01f * s->homing / len;
                w->scale = {w->scale.x + d.x * k, w->scale.y + d.y * k, w->scale.z + d.z * k};
            }
        }
    }
    w->scale.y -= 0.0005f;
    w->scale = {w->scale.x * 0.998f, w->scale.y * 0.998f, w->scale.z * 0.998f};
    w->position = {w->position.x + w->scale.x, w->position.y + w->scale.y, w->position.z + w->scale.z};
    const std::uint16_t life = w->timer++;
    if (life <= 1200 && w->subMode == 0) {
        const bool touched = (w->collision && (w->collision->flags & ColliRecTouched)) || (w->flags & 0x4);
        if (touched) {
            const KwVector v = {w->scale.x * 0.05f, w->scale.y * 0.05f, w->scale.z * 0.05f};
            at = BzPosition(w);
            BombPtclCreate(&at, &v, 3.0f);
            task->exec = TaskFree;
            return;
        }
        // Registered after the touch test, so a contact found from this is handled in a later
        // frame.
        ColliRegister(task);
        const TaskWork* p = PlayerTaskWorks[0];
        // Without player 1 the shot has its last 180 frames, counted once:
        // setting the life back every frame would keep it flying for ever.
        if (!p) {
            if (w->timer < 1020) w->timer = 1020;
        } else if (w->timer < 1020) {
            const float dx = p->position.x - s->centre.x, dz = p->position.z - s->centre.z;
            if (dx * dx + dz * dz > s->radius * s->radius) w->timer = 1020;
        }
        return;
    }
    w->scale = {w->scale.x * 0.3f, w->scale.y * 0.3f, w->scale.z * 0.3f};
    task->exec = TaskFree;
}

void MujinGunInit(Task* task) {
    if (BzOutOfRange(task)) return;
    TaskWork* w = task->work;
    task->exec = GunExec;
    task->display = GunDisplay;
    task->destructor = EmptyFunc;
    if (w->scale.x > 100.0f) w->scale.x = 100.0f;
    // The aim starts at the placed yaw; rotation[1] itself stays unchanged because GunWatch needs
    // it.
    w->timer = static_cast<std::uint16_t>(w->rotation[1]);
    ColliInit(task, &GunShape, 1, 4);
}
