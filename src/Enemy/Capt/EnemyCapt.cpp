// The capturing bullet and its pieces.
#include "src/Enemy/Capt/EnemyCapt.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/EnemyModels.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstring>

// Flies a bubble that either catches a player or bursts, and follows it to its end. The executor
// drives the modes: flying leads to holding through EnemyCaptTryCapture or to bursting through
// EnemyCaptBurst, and a released hold hands position and rotation to eight independent piece tasks
// before the bubble is freed. The meaning of scale depends on the mode: in holding, x is the
// pulsing size; in bursting, x is the shrinking size and y the alpha offset. The display functions
// read these values and share one draw routine and one set of models.
Task* EnemyCapturingBulletTexKeeper = nullptr;

namespace {

const char EnemyCaptSourcePath[] = "..\\..\\src\\Enemy\\Capt\\e_capt.c";
KwTexName EnemyCaptTexNames[1] = {{"ENEMY5", 0, nullptr}};

const CollisionShape EnemyCaptShape = {12, ColliFormSphere, 0x70, 0x20, 0x808000u, {0.0f, 0.0f, 0.0f},
                                       2.0f, 0.0f, 0.0f, 0, 0, 0, 0};

struct EnemyCaptModels {
    EnemyChunkModel flying;
    EnemyChunkModel clinging;
    EnemyChunkModel shell;
};
EnemyCaptModels& EnemyCaptModel() {
    static EnemyCaptModels models;
    if (!models.flying.model.vertexList) {
        EnemyBallModelBuild(models.flying, 2.0f, 5, 8, true);
        EnemyBallModelBuild(models.clinging, 6.0f, 6, 10, true);
        EnemyBallModelBuild(models.shell, 2.5f, 5, 8, true);
    }
    return models;
}

// The pulse angle of a holding bubble (its fourth scratch word).
Angle& EnemyCaptPulse(EnemyWork* e) { return *reinterpret_cast<Angle*>(&e->scratch[3]); }

// Starts the fade at full size with no alpha offset, stops further hits and pushes the bubble 3
// units along its flight: velocity (0, 0, 1.5) gives k = 2 and moves z by 3. A zero velocity
// leaves it in place, which also avoids a division by zero.
void EnemyCaptBurst(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    w->mode = EnemyCaptBursting;
    w->scale.x = 1.0f;
    w->scale.y = 0.0f;
    ColliShapeDisable(task, 0);
    const float speed = EnemyShotSpeed(e->velocity);
    if (speed > 0.0f) {
        const float k = 3.0f / speed;
        w->position.x += e->velocity[0] * k;
        w->position.y += e->velocity[1] * k;
        w->position.z += e->velocity[2] * k;
    }
}

// True when the bubble caught the player it touched this frame.
bool EnemyCaptTryCapture(Task* task) {
    TaskWork* w = task->work;
    const CollisionRecord* rec = w->collision;
    if (!rec || !(rec->flags & ColliRecTouched) || !rec->lastOther || !rec->lastOther->owner) return false;
    Task* other = rec->lastOther->owner;
    if (!other->work) return false;
    const int player = PlayerIndexOfTask(other);
    TaskWork* pw = PlayerTaskWorkAt(player);
    // A touched task without player work is no catch; the false answer lets the executor burst the
    // bubble if a contact flag is set.
    if (!pw) return false;
    PlayerForceAction(player, EnemyCaptForceRequest, 0);
    w->mode = EnemyCaptHolding;
    // Holding finds its player again through this index, so subMode must stay unchanged until
    // release.
    w->subMode = static_cast<std::uint8_t>(player);
    if (task->parent && task->parent->work) task->parent->work->flags |= EnemyCaptCaughtFlag;
    KwVector centre;
    ColliShapeWorldPos(pw, 0, &centre);
    w->position = {centre.x, centre.y, centre.z};
    std::memcpy(w->rotation, pw->rotation, sizeof w->rotation);
    w->scale.x = EnemyCaptSizeFor(PlayerGetCharacter(player));
    VibRequest(player, 0, 7, 3);
    return true;
}

} // namespace

KwTexList EnemyCapturingBulletTexList = {EnemyCaptTexNames, 1};

float EnemyCaptSizeFor(int character) { return character == 6 || character == 7 ? 3.0f : 1.0f; }

void EnemyCapturingBulletTexLoad() {
    EnemyTexKeep(&EnemyCapturingBulletTexKeeper, &EnemyCapturingBulletTexList, "E_CAPTEX");
}

void EnemyCapturingBulletCreate(Task* parent, const float* position, const float* velocity) {
    if (!position || !velocity) return;
    Task* task = EnemyShotTaskCreate(parent, EnemyCapturingBulletExecutor, "EnemyCapturingBulletExecutor");
    if (!task) return;
    TaskWork* w = task->work;
    w->position = {position[0], position[1], position[2]};
    EnemyWork* e = EnemyShotSetup(task, &EnemyCaptShape, 1, velocity);
    ColliSetRadius(task, 40.0f);
    if (e) {
        // No rebound and no turn at a wall: the land ends this shot instead of deflecting it.
        e->wallBounce = e->floorBounce = 0.0f;
        e->wallTurn = 0;
        for (int k = 0; k < 3; ++k) e->home[k] = position[k];
    }
    task->destructor = EnemyDestructor;
    task->display = EnemyCapturingBulletDisplay;
    EnemyCapturingBulletTexLoad();
    SeRequestAt(0x4000, position, nullptr, 0, 15);
}

void EnemyCapturingBulletExecutor(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    if (!e) return;
    switch (w->mode) {
    case EnemyCaptFlying:
        // Touches are ignored while the timer is 0 to 5. The capture is tried before the contact
        // flags are read, so touching a player traps instead of bursting the bubble.
        if (w->timer > 5 && !EnemyCaptTryCapture(task) && (w->flags & EnemyShotContact)) EnemyCaptBurst(task, e);
        // A capture or burst has just placed the bubble; flying on in the same step would move it
        // away again and could turn a capture into a burst on the land.
        if (w->mode != EnemyCaptFlying) break;
        EnemyShotFly(w, e, true);
        // The flags are tested instead of EnemyShotFly's answer, which is also true for a ceiling;
        // here only a floor or wall bursts the bubble.
        if (e->flags & (EW_ON_FLOOR | EW_HIT_WALL)) EnemyCaptBurst(task, e);
        if (!GameFreeze) w->rotation[2] += 0x1400;
        break;
    case EnemyCaptHolding: {
        const TaskWork* pw = PlayerTaskWorkAt(w->subMode);
        // The hold lasts as long as the player stays in the captured action. The capture step
        // leaves the switch before reaching this test, so the forced action has until the next
        // step to show in the player's mode.
        if (!pw || pw->mode != EnemyCaptPlayerAction) {
            w->mode = EnemyCaptDone;
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            EnemyCapturingBulletPiecesCreate(at, w->rotation);
            task->exec = TaskFree;
            return;
        }
        KwVector centre;
        ColliShapeWorldPos(pw, 0, &centre);
        w->position = {centre.x, centre.y, centre.z};
        std::memcpy(w->rotation, pw->rotation, sizeof w->rotation);
        Angle& pulse = EnemyCaptPulse(e);
        // The sine is added up, not used as the size itself. With 0x400 a step a cycle takes 64
        // steps, so from pulse 0 a size of 1.0 swells to about 1.41 after 32 steps and then
        // returns.
        w->scale.x += 0.02f * kwGetSine(pulse);
        pulse += 0x400;
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAtTimed(0x4007, at, w, 1, 10, 2);
        break;
    }
    case EnemyCaptBursting:
        if (!GameFreeze) {
            // Size and alpha offset run together: both cover 1.0 in steps of 0.02, so the burst
            // lasts about 50 unfrozen steps.
            w->scale.x = StepFloatToward(w->scale.x, 0.0f, 0.02f);
            w->scale.y = StepFloatToward(w->scale.y, -1.0f, 0.02f);
            if (w->scale.y <= -1.0f) w->mode = EnemyCaptDone;
        }
        if (w->mode != EnemyCaptBursting) {
            task->exec = TaskFree;
            return;
        }
        break;
    default:
        task->exec = TaskFree;
        return;
    }
    // Holding and bursting steps come here too; the burst has its shape disabled, and the paths
    // that free the task return earlier.
    ColliRegister(task);
    if (!GameFreeze) ++w->timer;
}

void EnemyCapturingBulletPiecesCreate(const float* position, const Angle* rotation) {
    if (!position || !rotation) return;
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, rotation[1]);
    kwRotateMatrixX(&m, rotation[0]);
    kwRotateMatrixZ(&m, rotation[2]);
    for (int i = 0; i < 8; ++i) {
        Task* task = TaskCreate(3, EnemyCapturingBulletPiecesExecutor, "EnemyCapturingBulletPiecesExecutor");
        // Running out of tasks or memory just leaves fewer pieces; those already made carry on.
        if (!task) return;
        auto* p = static_cast<EnemyCaptPiece*>(MemCalloc(1, sizeof(EnemyCaptPiece), EnemyCaptSourcePath, 731));
        if (!p) {
            TaskFree(task);
            return;
        }
        task->auxWork = reinterpret_cast<AuxWork*>(p);
        // The turn adds up over the loop: eight times 0x2000 is a full circle, so the pieces fan
        // out evenly around the bubble's own y axis. Each flies outward at 0.4 to 1.0 and down
        // that axis at 0.2 to 0.6.
        kwRotateMatrixY(&m, 0x2000);
        const float a = 0.4f + 0.6f * EnemyRandomUnit();
        const float b = -0.6f + 0.4f * EnemyRandomUnit();
        const KwVector local = {a, b, 0.0f};
        KwVector v;
        kwTransformVector(&local, &v, &m);
        p->velocity[0] = v.x;
        p->velocity[1] = v.y;
        p->velocity[2] = v.z;
        p->position[0] = position[0] + a;
        p->position[1] = position[1] + b;
        p->position[2] = position[2];
        p->size = 0.8f + 0.4f * EnemyRandomUnit();
        p->alpha = 1.0f;
        task->display = EnemyCapturingBulletPiecesDisplay;
    }
}

void EnemyCapturingBulletPiecesExecutor(Task* task) {
    EnemyCaptPiece* p = EnemyCaptPieceOf(task);
    if (!p || GameFreeze) return;
    const KwVector g = GravityDirection();
    for (int k = 0; k < 3; ++k) p->position[k] += p->velocity[k];
    p->velocity[0] += g.x * 0.04f;
    p->velocity[1] += g.y * 0.04f;
    p->velocity[2] += g.z * 0.04f;
    // The alpha offset goes from 1.0 to -1.0 in about 40 steps and decides when the piece is
    // freed. A piece of size 0.8 has shrunk to nothing by step 32, while one near 1.2 still has
    // about 0.2 left at the end.
    p->size = StepFloatToward(p->size, 0.0f, 0.025f);
    p->alpha = StepFloatToward(p->alpha, -1.0f, 0.05f);
    if (p->alpha <= -1.0f) task->exec = TaskFree;
}

namespace {

// One model at a position, turned y, x, z and scaled, with the alpha offset (0: none).
void EnemyCaptDraw(KwModel* model, const TaskVector& at, const Angle* turn, KwVector scale, float alpha) {
    const std::uint32_t control = kwDrawControlFlags;
    if (alpha != 0.0f) {
        kwDrawControlFlags |= 0x20u;
        SetConstantMaterialColor(alpha, 0.0f, 0.0f, 0.0f);
    }
    kwSetTextureList(&EnemyCapturingBulletTexList);
    if (kwPushMatrixStack()) {
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, at.x, at.y, at.z);
        if (turn) {
            kwRotateMatrixY(m, turn[1]);
            kwRotateMatrixX(m, turn[0]);
            kwRotateMatrixZ(m, turn[2]);
        }
        kwScaleCurrentMatrix(scale.x, scale.y, scale.z);
        kwDrawChunkModel(model);
        kwPopMatrixStack();
    }
    // The offset and control flags are global draw state, so they are put back even if the matrix
    // push failed.
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    kwDrawControlFlags = control;
}

} // namespace

void EnemyCapturingBulletDisplay(Task* task) {
    const TaskWork* w = task->work;
    EnemyCaptModels& models = EnemyCaptModel();
    const float size = w->scale.x;
    switch (w->mode) {
    case EnemyCaptFlying:
        EnemyCaptDraw(&models.flying.model, w->position, w->rotation, {1.0f, 1.0f, 1.0f}, 0.0f);
        break;
    case EnemyCaptHolding:
        // The bubble thins along z as it widens along x: size 1 gives (1, 2, 1), size 3 gives
        // about (3, 2, 0.58). The test keeps the root and the division off zero or negative sizes.
        EnemyCaptDraw(&models.clinging.model, w->position, w->rotation,
                      {size, 2.0f, size > 0.0f ? 1.0f / std::sqrt(size) : 1.0f}, 0.0f);
        break;
    case EnemyCaptBursting:
        EnemyCaptDraw(&models.shell.model, w->position, w->rotation, {size, size, size}, w->scale.y);
        break;
    default:
        break;
    }
}

void EnemyCapturingBulletPiecesDisplay(Task* task) {
    const EnemyCaptPiece* p = EnemyCaptPieceOf(task);
    if (!p) return;
    const TaskVector at = {p->position[0], p->position[1], p->position[2]};
    EnemyCaptDraw(&EnemyCaptModel().shell.model, at, nullptr, {p->size, p->size, p->size}, p->alpha);
}
