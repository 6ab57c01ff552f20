// STAND-IN until the stages that own these shared objects land: first versions
// built to the behaviour those stages give them, kept here meanwhile.
#include "src/StageModule/StageShared.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"

namespace {

float SharedRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// Each child of the node (its first child, then that child's siblings) at its
// own place and turn, drawn by `draw`.
template <class Draw>
void ForEachChildPlaced(KwObject* node, Draw&& draw) {
    if (!node) return;
    for (KwObject* child = node->child; child; child = child->sibling) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), child->position.x, child->position.y, child->position.z);
        kwRotateMatrixZYX(child->angles[2], child->angles[1], child->angles[0], kwGetCurrentMatrix());
        draw(child);
        kwPopMatrixStack();
    }
}

// The texture word of a chunk model's first texture chunk (the eighth word of its
// polygon list); null when the list is missing or known to be shorter.
std::uint16_t* ChunkTextureWord(KwModel* model) {
    if (!model || !model->polygonList) return nullptr;
    if (model->polygonWords != 0 && model->polygonWords <= 7) return nullptr;
    return &model->polygonList[7];
}

} // namespace

void LandNearActiveExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, 80.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void DrawChildrenWithModel(KwObject* node, KwModel* model) {
    if (!model) return;
    ForEachChildPlaced(node, [&](KwObject*) { kwDrawChunkModel(model); });
}

void ChunkModelSetTexture(KwModel* model, int textureNumber) {
    if (std::uint16_t* word = ChunkTextureWord(model))
        *word = static_cast<std::uint16_t>((*word & 0xC000u) | (static_cast<unsigned>(textureNumber) & 0x3FFFu));
}

void DrawChildrenWithTexture(KwObject* node, int textureNumber) {
    ForEachChildPlaced(node, [&](KwObject* child) {
        auto* model = static_cast<KwModel*>(kwNodeConsoleModel(child));
        if (!model) return;
        ChunkModelSetTexture(model, textureNumber);
        kwDrawChunkModel(model);
    });
}

void FogtaskKeepAlive() { FogtaskManCreateEmpty(); }

void RandomSpherePoint(KwVector* out, float range, int mode) {
    if (!out) return;
    const float length = mode == 0 ? SharedRandom() * range : range - SharedRandom() * 5.0f;
    const Angle a = AngleFromUnits(SharedRandom() * 360.0f * 182.04445f);
    const Angle b = AngleFromUnits(SharedRandom() * 360.0f * 182.04445f);
    KwMatrix m = kwIdentityMatrix();
    if (a) kwRotateMatrixZ(&m, a);
    if (b) kwRotateMatrixX(&m, b);
    const KwVector up = {0.0f, length, 0.0f};
    kwTransformPoint(&m, out, &up, 0);
}

void MeteorSpinExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ColliRegister(task);
    if (GameFreeze) return;
    TaskWork* w = task->work;
    w->rotation[0] += static_cast<std::int32_t>((w->scale.y + 0.36f) * 65536.0f / 360.0f);
    w->rotation[1] += static_cast<std::int32_t>((w->scale.z + 0.45f) * 65536.0f / 360.0f);
}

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
