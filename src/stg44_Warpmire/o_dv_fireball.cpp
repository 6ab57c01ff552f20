// Stage 44's burning rocks: the floating fireball that lights its fuse when a
// player comes near, flashes red and bursts when the fuse ends or a player
// touches it (never to come back), and the invisible anchor round which a
// meteor circles on a small closed loop, spinning and trailing flames.
#include "src/stg44_Warpmire/Stage44.h"
#include "src/stg44_Warpmire/Stage44Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetStatus.h"
#include "src/stg44_Warpmire/Stage44Models.h"

#include <algorithm>

namespace {

constexpr const char* MeteorSource = "o_dv_meteo";

const CollisionShape FireBallShape = {0, ColliFormSphere, 0x70, 0x36, 0x400, {0, 0, 0}, 32, 0, 0, 0, 0, 0, 0};
// The two meteor shapes differ in their fourth value alone. DvMeteorInit takes the hard one when
// the anchor's scale z is at least 1, else the hot one, which shares that value with the fireball.
const CollisionShape MeteorShapeHard = {0, ColliFormSphere, 0x77, 0x00, 0x400, {0, 0, 0}, 32, 0, 0, 0, 0, 0, 0};
const CollisionShape MeteorShapeHot = {0, ColliFormSphere, 0x77, 0x36, 0x400, {0, 0, 0}, 32, 0, 0, 0, 0, 0, 0};

void Flame(const TaskWork* w, bool fireball) {
    // With a roll from 0 to 1, about one update in five leaves a flame.
    if (DvRand() >= 0.2f) return;
    const KwVector at = DvAt(w->position);
    const float r1 = DvRand(), r2 = DvRand(), r3 = DvRand();
    // A fireball's flame gets a vertical speed from -0.2 to 0.8 and so mostly rises. A meteor's
    // spreads evenly from -1 to 1 on each axis.
    const KwVector v = {2.0f * (r1 - 0.5f), fireball ? r2 - 0.2f : 2.0f * (r2 - 0.5f), 2.0f * (r3 - 0.5f)};
    if (Particle* p = BombPtclCreateFast(&at, &v, 20.0f + 30.0f * DvRand(), 0.0f)) p->colour = 0xFF3020FFu;
}

void Burst(Task* task) {
    TaskWork* w = task->work;
    Stage44ModelSet& m = Stage44Models();
    w->subMode = 1;
    const Angle zero[3] = {0, 0, 0};
    const std::int32_t noSpin[3] = {0, 0, 0};
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    for (int n = 0; n < 20; ++n) {
        const float r = DvRand();
        KwMatrix turn = kwIdentityMatrix();
        // 182.04 is 65536 / 360, angle units per degree. A roll of 0.5 gives 360 degrees, or 65534
        // units, so each axis turns up to twice round.
        kwRotateMatrixZ(&turn, static_cast<Angle>(static_cast<std::int32_t>(DvRand() * 720.0f * 182.04f)));
        kwRotateMatrixX(&turn, static_cast<Angle>(static_cast<std::int32_t>(DvRand() * 720.0f * 182.04f)));
        const KwVector up = {0.0f, 1.0f, 0.0f};
        KwVector d{};
        kwTransformPoint(&turn, &d, &up, 1);
        // One roll sets both the start distance and the speed. At 0 a fragment starts 16 out at
        // speed 1, at 1 it starts 32 out at speed 3, so the outer ones lead and the cloud keeps
        // spreading.
        const float out = 16.0f * (1.0f + r);
        const KwVector from = {at[0] + d.x * out, at[1] + d.y * out, at[2] + d.z * out};
        const float speed = 1.0f + 2.0f * r;
        const KwVector v = {d.x * speed, d.y * speed + 0.5f, d.z * speed};
        EfCrash3DModelPiece(&from, zero, -100000.0f, &v, noSpin, &m.fireChip[n < 5 ? 0 : 1].model, nullptr, 0x2000u | EfCrashGcModel);
        SeRequestAt(9, at, nullptr, 0, -45);
    }
    // Gone for the rest of the stage (a task placed without a status has none to mark).
    if (task->setStatus) task->setStatus->flags &= static_cast<std::uint16_t>(~0x8001u);
    task->exec = TaskFree;
}

void FireBallDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage44ModelSet& m = Stage44Models();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZOrCurrent(static_cast<Angle>(w->rotation[2]), nullptr);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    kwRotateMatrixXOrCurrent(static_cast<Angle>(w->rotation[0]), nullptr);
    std::uint32_t c = 0xFFFFFFFFu;
    if (w->timer > 0) {
        // The flash cycle lasts 65536 / 1280, about 51 updates. The negative half of the sine is
        // cut to 0, so the rock turns red and back in the first half (full red near timer 13) and
        // stays white for the second.
        const float t = std::max(0.0f, kwGetSine(static_cast<Angle>(w->timer * 1280u)));
        c = ColorLerp(0xFFFFFFFFu, 0xFFFF2020u, t);
    }
    if (c != 0xFFFFFFFFu) CnkModelDrawTint(c, &m.fireball.model);
    else kwDrawChunkModel(&m.fireball.model);
    kwPopMatrixStack();
}

// ---- Meteor ----

void DvMeteorExec(Task* task);
void DvMeteorDisplay(Task* task);

void DvMeteorDestructor(Task* task) {
    // The block comes from DvMeteorInit. Clearing the slot afterwards makes DvMeteorWorkOf return
    // null instead of a freed block.
    if (DvMeteorWork* mw = DvMeteorWorkOf(task)) MemFree(mw, MeteorSource, 140);
    task->velocityWork = nullptr;
}

void DvMeteorExec(Task* task) {
    TaskWork* w = task->work;
    ColliRegister(task);
    Flame(w, false);
    // 182 units are about one degree, so the X turn takes some 360 updates. The Y and Z turns run
    // slower, which keeps the tumble from looking regular.
    w->rotation[0] += 182;
    w->rotation[1] += 127;
    w->rotation[2] += 18;
    const Task* anchor = task->parent;
    // The anchor's scale x adds to a base step of 0.5 path units. With scale x 0, a lap of the
    // 323.5 unit loop takes about 647 updates. The step is measured before the loop is widened, so
    // a wider loop is flown faster but in the same time.
    MeteorPathPlace(task, (anchor && anchor->work ? anchor->work->scale.x : 0.0f) + 0.5f);
}

void DvMeteorDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZOrCurrent(static_cast<Angle>(w->rotation[2]), nullptr);
    kwRotateMatrixXOrCurrent(static_cast<Angle>(w->rotation[0]), nullptr);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    kwDrawChunkModel(&Stage44Models().meteor.model);
    kwPopMatrixStack();
}

} // namespace

// Zero means unlit. Once lit, the fuse counts on even if the player leaves.
std::uint16_t DvFuseStep(std::uint16_t fuse, bool playerNear) {
    if (fuse == 0) return playerNear ? 1 : 0;
    return static_cast<std::uint16_t>(fuse + 1);
}

void DvFireBallInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // A failed ColliInit leaves this init as the exec, so it is tried again on the next update.
    if (!task->work->collision && !ColliInit(task, &FireBallShape, 1, 4)) return;
    task->exec = DvFireBallExec;
    task->display = FireBallDisplay;
    task->destructor = EmptyFunc;
}

void DvFireBallExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const CollisionHit* hit = ColliFindPlayerHit(task);
    const bool touched = hit && hit->other;
    // A touch bursts the rock whether or not the fuse is lit. Otherwise the burst comes on the
    // first update that finds the timer above DvFuseBurst, not equal to it.
    if (!touched && w->timer <= DvFuseBurst) {
        ColliRegister(task);
    } else {
        Burst(task);
        return;
    }
    const KwVector at = DvAt(w->position);
    // The distance is tested only while the fuse is unlit. Scale x widens the trigger: 50 lights
    // it within 80 units.
    w->timer = DvFuseStep(w->timer, w->timer != 0 || PlayerInSphere(&at, w->scale.x + 30.0f));
    Flame(w, true);
}

// velocityWork is a shared slot with no type mark: land pieces and platforms keep their own blocks
// there. Call this only on a task set up by DvMeteorInit.
DvMeteorWork* DvMeteorWorkOf(const Task* task) {
    return task ? reinterpret_cast<DvMeteorWork*>(task->velocityWork) : nullptr;
}

void DvFb2Init(Task* task) {
    // The init stays the anchor's exec: a meteor that is gone comes back.
    if (ObjectRangeCheckDefault(task)) return;
    task->display = EmptyFunc;
    // Set before the child is created, because DvMeteorInit copies the path from its parent.
    task->userData.pointer = const_cast<PathData*>(WarpmireMeteorPath());
    if (!task->child) TaskCreateChild(TaskWithWork | TaskWithExtraWork, DvMeteorInit, task);
}

void DvMeteorInit(Task* task) {
    auto* mw = static_cast<DvMeteorWork*>(MemCalloc(1, sizeof(DvMeteorWork), MeteorSource, 92));
    if (!mw) return;
    task->velocityWork = reinterpret_cast<VelocityWork*>(mw);
    task->exec = DvMeteorExec;
    task->display = DvMeteorDisplay;
    task->destructor = DvMeteorDestructor;
    const Task* anchor = task->parent;
    task->userData.pointer = anchor ? anchor->userData.pointer : nullptr;
    // A step of 0 puts the meteor on the loop before it is first drawn or registered.
    MeteorPathPlace(task, 0.0f);
    const bool hard = anchor && anchor->work && anchor->work->scale.z >= 1.0f;
    if (!task->work->collision) ColliInit(task, hard ? &MeteorShapeHard : &MeteorShapeHot, 1, 4);
}

void MeteorPathPlace(Task* task, float d) {
    DvMeteorWork* mw = DvMeteorWorkOf(task);
    const Task* anchor = task->parent;
    // Without its work block or anchor the meteor keeps its last position.
    if (!mw || !anchor || !anchor->work) return;
    KwVector p{};
    PathAdvance(static_cast<const PathData*>(task->userData.pointer), &mw->index, &mw->fraction, d, &p, nullptr,
                nullptr, nullptr);
    const TaskWork* a = anchor->work;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, a->position.x, a->position.y, a->position.z);
    kwRotateMatrixZ(&m, static_cast<Angle>(a->rotation[2]));
    kwRotateMatrixY(&m, static_cast<Angle>(a->rotation[1]));
    kwRotateMatrixX(&m, static_cast<Angle>(a->rotation[0]));
    // The anchor's scale y widens the loop (a uniform scale under its turns).
    const float s = a->scale.y + 1.0f;
    // The scaling comes before the anchor's turns and offset, so the loop grows about the anchor.
    // Scale y 0 keeps the radius of about 51.5, and 1 doubles it.
    p = {p.x * s, p.y * s, p.z * s};
    KwVector at{};
    kwTransformPoint(&m, &at, &p, 0);
    task->work->position = {at.x, at.y, at.z};
}
