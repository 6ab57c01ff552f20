// The enemy laser.
#include "src/Enemy/Laser/EnemyLaser.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/EnemyModels.h"
#include "src/c_colli/Collision.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstring>

// Runs a beam shot through the modes charging, growing, flying, spent and done, one executor call
// per frame. scale.x is the charge and later the burst's size, while scale.z is the beam's length,
// which drives both the collision capsule and the stretched model. Both create calls share
// EnemyLaserMake, and the charged one jumps straight to growing. After the spend the beam is no
// longer drawn, and its task lives on until the spent steps finish.
Task* EnemyLaserTexKeeper = nullptr;

namespace {

KwTexName EnemyLaserTexNames[1] = {{"ENEMY5", 0, nullptr}};

// A capsule along the beam; its length follows the beam's.
const CollisionShape EnemyLaserShape = {12, ColliFormCapsule, 0x70, 0xEE, 0x808600u, {0.0f, 0.0f, 0.0f},
                                        0.25f, 0.5f, 0.0f, 0, 0, 0, 0};

struct EnemyLaserModels {
    EnemyChunkModel glow;
    EnemyChunkModel beam;  // 5 units long along z at scale 1
};
EnemyLaserModels& EnemyLaserModel() {
    static EnemyLaserModels models;
    // A null vertex list marks the models as not yet built, so they are built once, on first use.
    if (!models.glow.model.vertexList) {
        EnemyBallModelBuild(models.glow, 1.0f, 4, 8, true);
        EnemyBoxModelBuild(models.beam, {0.4f, 0.4f, 2.5f});
    }
    return models;
}

// Keeps the float's bits in kindData starting at element 5; EnemyLaserMaxLength reads the same
// bytes, so the two must change together.
void EnemyLaserSetMax(EnemyWork* e, float length) { std::memcpy(&e->kindData[5], &length, sizeof length); }

Task* EnemyLaserMake(Task* parent, const float* position, float length, const float* velocity) {
    if (!position || !velocity) return nullptr;
    Task* task = EnemyShotTaskCreate(parent, EnemyLaserExecutor, "EnemyLaserExecutor");
    if (!task) return nullptr;
    TaskWork* w = task->work;
    w->position = {position[0], position[1], position[2]};
    // If the record can't be allocated the task is still returned, already set by EnemyWorkInit to
    // free itself.
    EnemyWork* e = EnemyShotSetup(task, &EnemyLaserShape, 1, velocity);
    ColliSetRadius(task, length);
    if (e) {
        EnemyLaserSetMax(e, length * 0.5f);
        for (int k = 0; k < 3; ++k) e->home[k] = position[k];
    }
    w->scale = {0.02f, 1.0f, 0.0f};
    w->mode = EnemyLaserCharging;
    task->destructor = EnemyDestructor;
    task->displayLate = EnemyLaserDisplay;
    EnemyLaserTexLoad();
    return task;
}

void EnemyLaserFog(bool on) {
    kwFogSettings().enable = on ? 1 : 0;
    if (!kwFogSettings().lock) kwRefreshFog();
}

} // namespace

KwTexList EnemyLaserTexList = {EnemyLaserTexNames, 1};

float EnemyLaserMaxLength(const EnemyWork* e) {
    float f;
    std::memcpy(&f, &e->kindData[5], sizeof f);
    return f;
}

void EnemyLaserTexLoad() { EnemyTexKeep(&EnemyLaserTexKeeper, &EnemyLaserTexList, "E_LASTEX"); }

void EnemyLaserCreate(Task* parent, const float* position, float length, const float* velocity) {
    if (EnemyLaserMake(parent, position, length, velocity)) SeRequestAt(0x4001, position, nullptr, 0, 0);
}

void EnemyLaserCreateCharged(Task* parent, const float* position, float length, const float* velocity) {
    Task* task = EnemyLaserMake(parent, position, length, velocity);
    if (!task) return;
    task->work->mode = EnemyLaserGrowing;
    // The charge is skipped, so its full value is set here, and the firing sound is requested here
    // because the executor requests it only when charging ends.
    task->work->scale.x = 1.0f;
    SeRequestAt(0x4002, position, nullptr, 0, 0);
}

void EnemyLaserAim(Task* parent, const float* position, const float* velocity) {
    if (!parent || !parent->child) return;
    Task* const first = parent->child;
    // The children form a ring, so the walk ends on coming back to the first. Only the first
    // charging laser found is re-aimed; one already growing keeps its course.
    for (Task* t = first; t; t = t->next == first ? nullptr : t->next) {
        if (t->exec != EnemyLaserExecutor || !t->work || t->work->mode != EnemyLaserCharging) continue;
        EnemyWork* e = EnemyWorkOf(t);
        if (!e) return;
        if (position) t->work->position = {position[0], position[1], position[2]};
        if (velocity) {
            for (int k = 0; k < 3; ++k) e->velocity[k] = velocity[k];
            // The angles have to follow the velocity, since the model and capsule are turned by
            // them and not by the velocity.
            t->work->rotation[0] = EnemyShotPitch(velocity);
            t->work->rotation[1] = EnemyShotHeading(velocity);
        }
        return;
    }
}

void EnemyLaserExecutor(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    if (!e) return;
    CollisionShape* shape = w->collision ? w->collision->shapes : nullptr;
    switch (w->mode) {
    case EnemyLaserCharging:
        if (w->scale.x >= 1.0f) {
            w->scale.x = 1.0f;
            w->mode = EnemyLaserGrowing;
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAt(0x4002, at, nullptr, 0, 0);
        } else if (!GameFreeze) {
            // From 0.02 to 1 takes about 49 unfrozen frames.
            w->scale.x += 0.02f;
        }
        if (task->parent && task->parent->work) task->parent->work->flags |= EnemyLaserChargeFlag;
        break;
    case EnemyLaserGrowing: {
        const float most = EnemyLaserMaxLength(e);
        if (w->scale.z >= most) {
            w->mode = EnemyLaserFlying;
            w->scale.z = most;
        } else if (!GameFreeze) {
            // Centre and length both advance by half the speed. With a create length of 60 and
            // speed 4, the beam gains 2 a frame and reaches its limit of 30 after 15 steps; the
            // next call starts the flight.
            w->position.x += 0.5f * e->velocity[0];
            w->position.y += 0.5f * e->velocity[1];
            w->position.z += 0.5f * e->velocity[2];
            w->scale.z += 0.5f * EnemyShotSpeed(e->velocity);
        }
        if (shape) shape->b = w->scale.z;
        // The bounding radius depends on the shape's length, so it is worked out again after the
        // change.
        ColliCalcRadius(task);
        break;
    }
    case EnemyLaserFlying: {
        const bool touched = w->collision && (w->collision->flags & ColliRecTouched);
        // The timer runs from creation, so a laser that charged fully is already past 20; the wait
        // matters for one created charged, which could otherwise burst on contact near its muzzle.
        bool spent = w->timer > 20 && ((w->flags & EnemyShotContact) || touched);
        // Hitting the land ends the flight without regard to the timer.
        if (EnemyShotFly(w, e, true)) spent = true;
        if (!GameFreeze) w->rotation[2] += 0x1400;
        if (spent) {
            w->mode = EnemyLaserSpent;
            EnemyShotSpend(task);
            task->displayLate = nullptr;
        }
        break;
    }
    case EnemyLaserSpent:
        if (EnemyShotSpentStep(w)) {
            w->mode = EnemyLaserDone;
            task->exec = TaskFree;
            return;
        }
        break;
    default:
        task->exec = TaskFree;
        return;
    }
    if (shape) {
        // The added 0x4000 lays the capsule along the beam, whose model runs along z.
        shape->angX = w->rotation[0] + 0x4000;
        shape->angY = w->rotation[1];
    }
    // Registered after the move and the turn, so that collision sees this frame's place. The
    // returns above skip it for a laser that is ending.
    ColliRegister(task);
    if (!GameFreeze) ++w->timer;
}

void EnemyLaserDisplay(Task* task) {
    const TaskWork* w = task->work;
    EnemyLaserModels& models = EnemyLaserModel();
    EnemyLaserFog(false);
    // Relies on the enum's order: charging, growing and flying come before spent.
    if (w->mode <= EnemyLaserFlying) {
        kwSetTextureList(&EnemyLaserTexList);
        if (kwPushMatrixStack()) {
            KwMatrix* m = kwGetCurrentMatrix();
            kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
            kwRotateMatrixY(m, w->rotation[1]);
            if (w->mode == EnemyLaserCharging) {
                // The glow shrinks onto the muzzle while it charges.
                const float s = 2.0f / std::sqrt(w->scale.x > 0.0f ? w->scale.x : 0.02f);
                kwScaleCurrentMatrix(s, s, 5.0f);
                kwDrawChunkModel(&models.glow.model);
            } else {
                kwRotateMatrixX(m, w->rotation[0]);
                // The model is 5 units long, so the factor 0.2 makes the drawn length equal
                // scale.z.
                kwScaleCurrentMatrix(1.0f, 1.0f, w->scale.z * 0.2f);
                kwDrawChunkModel(&models.beam.model);
            }
            kwPopMatrixStack();
        }
    }
    EnemyLaserFog(true);
}
