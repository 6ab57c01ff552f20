// The energy gun at a guard robot's muzzle and the 3D target cursor it fires
// at: the cursor chases player 1 over the floor and spins up while it hunts,
// lights player 1 red while it stands inside, and stands still while a shot
// aimed at it flies; the gun holds the current charge and fires it as a
// homing shot.
#include "src/boss/Wmech.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "src/Enemy/EnemyModels.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/boss/WmechInternal.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

// The cursor created last. Handles are resolved through this pointer alone, so shots aimed at an
// earlier cursor no longer match.
Task* WmechTargetTask = nullptr;

namespace {

constexpr const char* TargetSource = "b_wmech_3dcur";
constexpr const char* EgunSource = "b_wmech_egun";

const CollisionShape TargetShape = {0, ColliFormSphere, 0x10, 0xAC, 0, {0.0f, 0.0f, 0.0f}, 12.0f, 0.0f, 0.0f, 0, 0, 0, 0};

// Counts cursors so that each new one gets a fresh handle; 0 is kept to mean no cursor.
std::uint32_t TargetSerial = 0;

struct EgunWork {
    const KwVector* muzzle;
    const std::int32_t* angles;
    // Null between WmechEgunFire and the next reload, which is what stops the gun from firing
    // twice on one charge.
    Task* charge;
};
EgunWork* EgunOf(Task* task) { return reinterpret_cast<EgunWork*>(task->velocityWork); }

// The marker (a diamond of two crossed plates) and the floor ring (a flat
// square frame), red; their turn follows the animation frame.
struct TargetModels {
    EnemyChunkModel marker, ringX, ringZ;
    TargetModels() {
        // The marker is built 13 above its origin; WmechTargetDisp takes the same 13 off again, so
        // the two numbers must change together.
        EnemyBoxModelBuild(marker, {4.0f, 4.0f, 0.6f}, {0.0f, 13.0f, 0.0f});
        EnemyBoxModelBuild(ringX, {12.0f, 0.2f, 1.0f});
        EnemyBoxModelBuild(ringZ, {1.0f, 0.2f, 12.0f});
    }
};
TargetModels& TargetModelSet() {
    static TargetModels models;
    return models;
}

void DrawTargetModel(KwModel* model) {
    kwResetChunkDrawState();
    kwDrawChunkModel(model);
}

} // namespace

// ---- The target cursor ----

WmechTargetWork* WmechTargetWorkOf(Task* cursor) {
    return cursor && cursor->velocityWork ? reinterpret_cast<WmechTargetWork*>(cursor->velocityWork) : nullptr;
}

Task* WmechTargetCreate(Task* robot, const TaskVector* target, float speed) {
    if (!robot || !target) return nullptr;
    Task* task = WmechChildWithRecord(robot, WmechTargetExec, sizeof(WmechTargetWork), TargetSource, 123);
    if (!task) return nullptr;
    WmechTargetWork* t = WmechTargetWorkOf(task);
    t->target = target;
    t->speed = speed;
    t->rate = 0.05f;
    t->previous = *target;
    // The second increment runs only when the count wraps round to 0, so that 0 is not given out
    // as a serial.
    t->serial = ++TargetSerial == 0 ? ++TargetSerial : TargetSerial;
    TaskWork* w = task->work;
    w->position = *target;
    w->scale = {1.0f, 1.0f, 1.0f};
    w->objectClass = 6;
    if (ColliInit(task, &TargetShape, 1, 4) && w->collision)
        w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    task->display = WmechTargetDisp;
    task->destructor = WmechTargetDestruct;
    WmechTargetTask = task;
    return task;
}

int WmechTargetClose(Task* cursor) {
    WmechTargetWork* t = WmechTargetWorkOf(cursor);
    // Refuses while a shot is on its way and returns 0, so the caller can try again later. On
    // success the flag only hides the drawing; WmechTargetExec does not look at it.
    if (!t || t->inFlight == 1) return 0;
    cursor->work->flags |= WmechTargetClosed;
    return 1;
}

void WmechTargetExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    WmechTargetWork* t = WmechTargetWorkOf(task);
    if (t->inFlight == 0) {
        const KwVector d = {t->previous.x - w->position.x, t->previous.y - w->position.y, t->previous.z - w->position.z};
        const float length = EffLength(d);
        // Within one step the cursor is put exactly on the point, which avoids trembling around
        // it.
        if (length <= t->speed) {
            w->position = t->previous;
        } else {
            // Beyond a distance of 80 it moves a little slower, at 0.97 of its speed: 1.94 instead
            // of 2.
            const KwVector step = EffToLength(d, length > 80.0f ? 0.97f * t->speed : t->speed);
            w->position = {w->position.x + step.x, w->position.y + step.y, w->position.z + step.z};
        }
        // Stored after the move, so the cursor heads for where the target was one run earlier.
        // Moving this line up would remove that lag and make the cursor harder to outrun.
        t->previous = *t->target;
        t->frame += t->rate;
        // On each 61st hunting run the spin gains 0.01 per frame. A shot in flight sets the rate
        // back to 0.05, so the build-up starts over after it.
        if (t->frames == 60) {
            t->frames = 0;
            t->rate += 0.01f;
        } else {
            ++t->frames;
        }
    } else {
        t->frame += 0.6f;
        t->frames = 0;
        t->rate = 0.05f;
    }
    // Wrapping at 3 hardly shows: 3 times 0x5555 is one unit short of a full turn for the marker,
    // and 3 times 0x1555 is one short of a quarter turn, after which the floor ring looks the
    // same.
    if (t->frame > 3.0f) t->frame -= 3.0f;
    // Each axis turns by a random amount between half and all of its figure, here 288 to 576 units
    // backward, so the tumbling does not look regular.
    t->turn[0] += static_cast<std::int32_t>(-576.0f * (0.5f + 0.5f * WmechRandUnit()));
    t->turn[1] += static_cast<std::int32_t>(32.0f * (0.5f + 0.5f * WmechRandUnit()));
    t->turn[2] += static_cast<std::int32_t>(1616.0f * (0.5f + 0.5f * WmechRandUnit()));
    LightPlayer[0] = ColliFindPlayerHit(task) ? 4 : 0;
    ColliRegister(task);
}

void WmechTargetDestruct(Task* task) {
    LightPlayer[0] = 0;
    // Cleared only by the cursor it names; an older cursor that ends after a new one was created
    // must not wipe out the new one's entry.
    if (WmechTargetTask == task) WmechTargetTask = nullptr;
}

void WmechTargetDisp(Task* task) {
    const TaskWork* w = task->work;
    const WmechTargetWork* t = WmechTargetWorkOf(task);
    // The push stands last in the test, so it is not made when the cursor is hidden and no pop is
    // owed on return.
    if ((w->flags & WmechTargetClosed) || !t || !kwPushMatrixStack()) return;
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x800u;
    kwSetTextureList(&WmechEff2TexList);
    KwMatrix* m = kwGetCurrentMatrix();
    // The marker hovers at least 7 above the floor, tilted and spinning.
    kwTranslateMatrix(m, w->position.x, std::fmax(w->position.y, 7.0f), w->position.z);
    kwRotateMatrixY(m, 0x800);
    kwRotateMatrixX(m, 0x2000);
    kwRotateMatrixZ(m, -0x3200);
    kwRotateMatrixY(m, t->turn[1] + static_cast<std::int32_t>(t->frame * 0x5555));
    kwRotateMatrixX(m, t->turn[0]);
    kwRotateMatrixZ(m, t->turn[2]);
    kwScaleCurrentMatrix(w->scale.x, w->scale.y, w->scale.z);
    // Cancels the 13 built into the model, so that the marker tumbles about its own centre and not
    // on a long arm.
    kwTranslateMatrix(m, 0.0f, -13.0f, 0.0f);
    DrawTargetModel(&TargetModelSet().marker.model);
    kwPopMatrixStack();
    // The ring starts again from the caller's matrix, since it must lie flat on the floor without
    // the marker's tilt and spin.
    if (kwPushMatrixStack()) {
        m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, w->position.x, 0.05f, w->position.z);
        kwRotateMatrixY(m, static_cast<std::int32_t>(t->frame * 0x1555));
        DrawTargetModel(&TargetModelSet().ringX.model);
        DrawTargetModel(&TargetModelSet().ringZ.model);
        kwPopMatrixStack();
    }
    kwDrawControlFlags = control;
}

std::uint32_t WmechTargetHandle(const std::int32_t* flag) {
    WmechTargetWork* t = WmechTargetWorkOf(WmechTargetTask);
    // The flag is recognised by its address, not by its value; a null or foreign pointer gives
    // handle 0.
    return t && flag == &t->inFlight ? t->serial : 0;
}

std::int32_t* WmechTargetFlag(std::uint32_t handle) {
    WmechTargetWork* t = WmechTargetWorkOf(WmechTargetTask);
    return t && handle != 0 && t->serial == handle ? &t->inFlight : nullptr;
}

// ---- The energy gun ----

Task* WmechEgunCreate(Task* robot, const KwVector* muzzle, const std::int32_t* robotAngles) {
    if (!robot || !muzzle || !robotAngles) return nullptr;
    Task* task = WmechChildWithRecord(robot, WmechEgunExec, sizeof(EgunWork), EgunSource, 65);
    if (!task) return nullptr;
    EgunWork* g = EgunOf(task);
    g->muzzle = muzzle;
    g->angles = robotAngles;
    TaskWork* w = task->work;
    w->position = WmechTv(*muzzle);
    for (int i = 0; i < 3; ++i) w->rotation[i] = robotAngles[i];
    // Comes last because the reload reads the muzzle from the record, and the charge starts from
    // the gun's position and angles.
    WmechEgunReload(task);
    return task;
}

void WmechEgunReload(Task* gun) {
    if (!gun || !gun->work || !EgunOf(gun)) return;
    gun->work->position = WmechTv(*EgunOf(gun)->muzzle);
    // The charge receives pointers into the gun's own work and so follows it. The old pointer is
    // overwritten without ending that charge, so reload after firing.
    EgunOf(gun)->charge = WmechEChargeCreate(gun, &gun->work->position, &WmechMuzzleOffset, gun->work->rotation);
}

void WmechEgunFire(Task* gun, std::int32_t* inFlight, const TaskVector* target) {
    EgunWork* g = gun ? EgunOf(gun) : nullptr;
    if (!g || !g->charge || !target) return;
    // Stops the cursor's hunt. The flag returns to 0 in WmechEBombDestruct, after the shot has
    // burst and the bomb has gone.
    if (inFlight) *inFlight = 1;
    Task* charge = g->charge;
    WmechEShotCreate(gun, &charge->work->position, target, inFlight);
    SeRequest(13, nullptr, 1, 0);
    SeSetVolume(nullptr, 13, 120);
    // The charge is not removed at once: mode 2 lets it shrink away at the muzzle while the shot
    // leaves from its position.
    charge->work->mode = 2;
    charge->work->subMode = 0;
    charge->work->timer = 60;
    g->charge = nullptr;
}

void WmechEgunExec(Task* task) {
    if (GameFreeze) return;
    EgunWork* g = EgunOf(task);
    // Copied on each run from the muzzle and the robot, because the charge and a new shot read the
    // gun's work and not the robot.
    task->work->position = WmechTv(*g->muzzle);
    for (int i = 0; i < 3; ++i) task->work->rotation[i] = g->angles[i];
}

Task* WmechEgunCharge(Task* gun) { return gun && EgunOf(gun) ? EgunOf(gun)->charge : nullptr; }
