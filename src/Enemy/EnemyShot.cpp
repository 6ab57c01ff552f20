// What the straight shots share: their set-up, their flight over the land,
// the spent burst that lingers while their trails fade, and their draw.
#include "src/Enemy/Enemy.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "src/c_colli/Collision.h"
#include "src/score/Score.h"

#include <cmath>

// Gives straight-flying shots their common steps, which a shot's own code calls in order: set-up
// once, flight per frame, then the spend and its spent steps. Position, angles and burst scale
// live in the TaskWork; velocity and the land probe's settings live in the EnemyWork. Speed is the
// velocity vector's length, so (3, 0, 4) gives 5.
float EnemyShotSpeed(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

EnemyWork* EnemyShotSetup(Task* task, const CollisionShape* shapes, int shapeCount, const float* velocity) {
    TaskWork* w = task->work;
    ColliInit(task, shapes, shapeCount, 3);
    if (w->collision) w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    EnemyWork* e = EnemyWorkInit(task);
    if (!e) return nullptr;
    for (int k = 0; k < 3; ++k) {
        e->velocity[k] = velocity[k];
        e->probeOffset[k] = 0.0f;
    }
    // Replaces the walking-size probe from EnemyWorkInit (offset 5, top 10, bottom -1, radius 15)
    // with one reaching 3 units around the shot's centre.
    e->probeTop = 3.0f;
    e->wallRadius = 3.0f;
    e->probeBottom = -3.0f;
    w->rotation[0] = EnemyShotPitch(velocity);
    w->rotation[1] = EnemyShotHeading(velocity);
    w->scale.x = w->scale.y = 1.0f;
    return e;
}

bool EnemyShotFly(TaskWork* work, EnemyWork* e, bool land) {
    if (!GameFreeze) {
        work->position.x += e->velocity[0];
        work->position.y += e->velocity[1];
        work->position.z += e->velocity[2];
        e->scratch[0] = e->scratch[1] = e->scratch[2] = 0;
    }
    if (!land) return false;
    // The probe must follow the move so that the three hit tests judge the new position; they
    // still run while the game is frozen.
    EnemyLandProbe(work, e);
    EnemyHitCeiling(e, work);
    EnemyHitFloor(e, work);
    EnemyHitWall(e, work);
    return (e->flags & (EW_HIT_CEILING | EW_ON_FLOOR | EW_HIT_WALL)) != 0;
}

void EnemyShotSpend(Task* task) {
    TaskWork* w = task->work;
    w->scale.x = 5.0f;
    w->scale.y = 0.0f;
    w->timer = 0;
    ColliShapeDisable(task, 0);
}

bool EnemyShotSpentStep(TaskWork* work) {
    if (GameFreeze) return false;
    bool done = false;
    // Growing from 5 to 25 takes 20 unfrozen steps; scale.y then falls from 0 to below -1 in about
    // 20 more.
    if (work->scale.x < 25.0f) {
        work->scale.x += 1.0f;
    } else {
        work->scale.y -= 0.05f;
        done = work->scale.y < -1.0f;
    }
    work->rotation[1] += 0x100;
    return done;
}

void EnemyShotDraw(const TaskWork* work, KwTexList* list, KwModel* model) {
    if (!kwPushMatrixStack()) return;
    kwSetTextureList(list);
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, work->position.x, work->position.y, work->position.z);
    kwRotateMatrixY(m, work->rotation[1]);
    kwRotateMatrixX(m, work->rotation[0]);
    kwRotateMatrixZ(m, work->rotation[2]);
    kwDrawChunkModel(model);
    kwPopMatrixStack();
}
