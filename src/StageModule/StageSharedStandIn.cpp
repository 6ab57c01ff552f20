// STAND-IN until the stages that own these shared objects land: each keeps its
// placement by the range check and does nothing else yet.
#include "src/StageModule/StageShared.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/set/SetStatus.h"
#include "src/set/SetObject.h"

void LandNearActiveExec(Task* task) { ObjectRangeCheckDefault(task); }
void DrawChildrenWithModel(KwObject*, KwModel*) {}
void DrawChildrenWithTexture(KwObject*, int) {}
void FogtaskKeepAlive() {}
void RandomSpherePoint(KwVector* out, float, int) {
    if (out) *out = KwVector{0.0f, 0.0f, 0.0f};
}
void MeteorSpinExec(Task* task) { ObjectRangeCheckDefault(task); }

// STAND-IN until stage 28's objects land (first version of their exec).
// The holdable placed object: it turns with the player carrying it; the first
// lift of its placement may free a small animal (the release byte in the id
// byte: high nibble n gives the chance n x 0.1 + 0.05, the low nibble mod 3 the
// animal); then one physics step, carried or not.
void PyramidExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (!(w->flags & ComObjCarried)) {
        ComObjPhysMove(task);
        return;
    }
    const int p = ComObjHeldByPlayer(task);
    if ((p == 0 || p == 1) && PlayerTaskWorks[p]) {
        const TaskWork* holder = PlayerTaskWorks[p];
        w->rotation[0] = holder->rotation[0];
        w->rotation[1] = 0x4000 - holder->rotation[1];
        w->rotation[2] = holder->rotation[2];
    }
    if (task->setStatus && task->setStatus->state == 0) {
        task->setStatus->state = 1;
        const int n = w->id >> 4;
        if (n != 0 && static_cast<float>(n) * 0.1f + 0.05f > static_cast<float>(GameRand()) / 32768.0f)
            MinimalPopOut((w->id & 0xF) % 3, w->position.x, w->position.y + 3.0f, w->position.z);
    }
    ComObjPhysMove(task);
}

// STAND-IN until the stage model-draw helpers land (first version).
// Scales the current matrix and draws with the model's culling radius scaled
// the same; the radius is put back afterwards.
void DrawChunkModelScaled(KwModel* model, float factor) {
    if (!model) return;
    kwScaleCurrentMatrix(factor, factor, factor);
    const float radius = model->radius;
    model->radius = radius * factor;
    kwDrawChunkModel(model);
    model->radius = radius;
}
