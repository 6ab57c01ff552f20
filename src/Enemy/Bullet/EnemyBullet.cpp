// The enemy bullet and its trail puffs.
#include "src/Enemy/Bullet/EnemyBullet.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Spark/EnemySpark.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <algorithm>

// Fires a straight shot, flies it step by step and ends it on a contact, on the land or when its
// parent dies. Creation hangs the flight record and collision sphere on a task and throws dust,
// sparks and a sound at the muzzle. The executor goes from flying to spent to done, shedding puffs
// as child tasks in flight. A puff fades on its own timer, but its display reads the bullet's
// child ring to share texture and fog set-up.
Task* EnemyBulletTexKeeper = nullptr;

namespace {

KwTexName EnemyBulletTexNames[1] = {{"ENEMY5", 0, nullptr}};

// Attribute code 12, a sphere of radius 2 that hurts players.
const CollisionShape EnemyBulletShape = {12, ColliFormSphere, 0x70, 0xE2, 0x808400u, {0.0f, 0.0f, 0.0f},
                                         2.0f, 0.0f, 0.0f, 0, 0, 0, 0};

struct EnemyBulletModels {
    EnemyChunkModel bullet;
    EnemyChunkModel puff;
};
// Both balls are built on the first call; a null vertex list in the first one marks the pair as
// not built.
EnemyBulletModels& EnemyBulletModel() {
    static EnemyBulletModels models;
    if (!models.bullet.model.vertexList) {
        EnemyBallModelBuild(models.bullet, 1.5f, 4, 6, true);
        EnemyBallModelBuild(models.puff, 1.2f, 3, 6, true);
    }
    return models;
}

void EnemyBulletPuffCreate(Task* bullet, float speed) {
    Task* puff = TaskCreateChild(TaskWithWork, EnemyBulletPuffExec, bullet);
    if (!puff) return;
    // A puff's scale.x is an alpha offset, not a size. Faster bullets start a denser trail: speed
    // 1 gives -0.7, while speed 2 would give -0.4 and is held at -0.5.
    puff->work->scale.x = std::min(speed * 0.3f - 1.0f, -0.5f);
    puff->displayLate = EnemyBulletPuffDisplay;
}

} // namespace

KwTexList EnemyBulletTexList = {EnemyBulletTexNames, 1};

void EnemyBulletTexLoad() { EnemyTexKeep(&EnemyBulletTexKeeper, &EnemyBulletTexList, "E_BULTEX"); }

void EnemyBulletCreate(Task* parent, std::uint8_t land, const float* position, const float* velocity) {
    if (!position || !velocity) return;
    Task* task = EnemyShotTaskCreate(parent, EnemyBulletExecutor, "EnemyBulletExecutor");
    if (!task) return;
    TaskWork* w = task->work;
    w->subMode = land;
    w->position = {position[0], position[1], position[2]};
    EnemyWork* e = EnemyShotSetup(task, &EnemyBulletShape, 1, velocity);
    // The radius covers the sphere of 2 plus the distance flown in one step: a speed of 3 gives 5.
    ColliSetRadius(task, EnemyShotSpeed(velocity) + 2.0f);
    if (e) {
        e->bounceSpeed = 2.0f;
        for (int k = 0; k < 3; ++k) e->home[k] = position[k];
    }
    task->destructor = EnemyDestructor;
    task->displayLate = EnemyBulletDisplay;
    EnemyBulletTexLoad();
    // The muzzle flash.
    const KwVector at = {position[0], position[1], position[2]};
    const KwVector dust = {velocity[0] * 0.2f, velocity[1] * 0.2f, velocity[2] * 0.2f};
    DustPtclCreate(&at, &dust, 2.0f);
    const float sparks[3] = {velocity[0] * 0.1f, velocity[1] * 0.1f, velocity[2] * 0.1f};
    SparkCreate(8, position, sparks);
    SeRequestAt(0x4000, position, nullptr, 0, 127);
}

void EnemyBulletExecutor(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    // A dying parent takes its shot along. Drawing and hits stop now, because TaskFree runs only
    // as the next exec.
    if (task->parent && TaskIsDying(task->parent)) {
        task->displayLate = nullptr;
        ColliShapeDisable(task, 0);
        task->exec = TaskFree;
        return;
    }
    if (!e) return;
    if (w->mode == EnemyBulletFlying) {
        // Contacts count only after the timer passes 20, so a touch near the muzzle does not end
        // the shot; a land hit does at any age.
        bool spent = w->timer > 20 && (w->flags & EnemyShotContact);
        if (EnemyShotFly(w, e, w->subMode != 0)) {
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            const float sparks[3] = {e->velocity[0] * 0.1f, e->velocity[1] * 0.1f, e->velocity[2] * 0.1f};
            SparkCreate(16, at, sparks);
            spent = true;
        }
        if (spent) {
            w->mode = EnemyBulletSpent;
            EnemyShotSpend(task);
            // The spent steps run undrawn; the task stays until EnemyShotSpentStep reports the end
            // of the fade.
            task->displayLate = nullptr;
        } else {
            if (!GameFreeze) {
                w->rotation[2] += 0x1400;
                if (!(ClockFrameCount & 1)) EnemyBulletPuffCreate(task, EnemyShotSpeed(e->velocity));
            }
            ColliRegister(task);
        }
    } else if (w->mode == EnemyBulletSpent) {
        if (EnemyShotSpentStep(w)) {
            w->mode = EnemyBulletDone;
            w->timer = 0;
            task->exec = TaskFree;
            return;
        }
    }
    if (!GameFreeze) ++w->timer;
}

void EnemyBulletPuffExec(Task* task) {
    if (ObjectRangeCheckDefault(task) || GameFreeze) return;
    TaskWork* w = task->work;
    // Ten steps take 0.04 each, so a puff from -0.5 reaches -0.9 and the eleventh step frees it.
    if (w->timer++ >= 10)
        task->exec = TaskFree;
    else
        w->scale.x -= 0.04f;
}

void EnemyBulletDisplay(Task* task) { EnemyShotDraw(task->work, &EnemyBulletTexList, &EnemyBulletModel().bullet.model); }

void EnemyBulletPuffDisplay(Task* task) {
    const Task* bullet = task->parent;
    const TaskWork* w = task->work;
    if (!bullet) return;
    // One run for the puffs of a bullet: the texture once, the fog and offsets back once.
    if (bullet->child == task) kwSetTextureList(&EnemyBulletTexList);
    if (w->scale.x > -1.0f) {
        const std::uint32_t control = kwDrawControlFlags;
        kwDrawControlFlags |= 0x20u;
        SetConstantMaterialColor(w->scale.x, 0.0f, 0.0f, 0.0f);
        EnemyShotDraw(w, &EnemyBulletTexList, &EnemyBulletModel().puff.model);
        kwDrawControlFlags = control;
    }
    // The last puff's next is the first child again. This stands outside the alpha test so that
    // fog and offsets are put back even when the last puff is too faint to draw.
    if (task->next == bullet->child) {
        kwFogSettings().enable = 1;
        kwRefreshFog();
        SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
}
