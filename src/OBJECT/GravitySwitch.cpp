// The gravity switch, the fence and the light line of the picture stages. The
// switch is an invisible force-field source that bends gravity near it (toward
// a centre, an axis segment, or straight down) and hums while the first player
// stands in a cylinder one; the fence is a solid box whose band scrolls along;
// the light line rises and fades, again and again.
#include "src/OBJECT/StageZones.h"

#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/task/Task.h"

#include <cmath>

namespace {

float GravSwRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

float GravSwLength(const KwVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The switch's frame: turned about z by minus rotation z, then about y by minus rotation y.
KwMatrix GravSwToLocal(const TaskWork* w) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, -w->rotation[2]);
    kwRotateMatrixY(&m, -w->rotation[1]);
    return m;
}
KwMatrix GravSwToWorld(const TaskWork* w) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, w->rotation[1]);
    kwRotateMatrixZ(&m, w->rotation[2]);
    return m;
}

void GravSwRun(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    if (GravSwKind(w->rotation[0]) != 1) return;
    const TaskWork* pw = PlayerTaskWorkAt(0);
    if (!pw) return;
    const KwMatrix toLocal = GravSwToLocal(w);
    const KwVector d = {pw->position.x - w->position.x, pw->position.y - w->position.y,
                        pw->position.z - w->position.z};
    KwVector l;
    kwTransformVector(&d, &l, &toLocal);
    const float h = w->scale.x + w->scale.y;
    bool outside = false;
    if (l.y > h) {
        l.y = h;
        outside = true;
    } else if (l.y < -h) {
        l.y = -h;
        outside = true;
    }
    const float round = l.x * l.x + l.z * l.z;
    if (outside || round > w->scale.x * w->scale.x || round == 0.0f) return;
    const float s = w->scale.x / std::sqrt(round);
    const KwMatrix toWorld = GravSwToWorld(w);
    const auto worldOf = [&](const KwVector& local) {
        KwVector out;
        kwTransformVector(&local, &out, &toWorld);
        return KwVector{out.x + w->position.x, out.y + w->position.y, out.z + w->position.z};
    };
    const KwVector a = worldOf({l.x * s, l.y, l.z * s});
    const float ap[3] = {a.x, a.y, a.z};
    SeRequestAtTimed(10, ap, task, 1, 0, 30);
    const KwVector b = worldOf({l.x * s, (GravSwRandom() - 0.5f) * 2.0f * h, l.z * s});
    if (GravSwRandom() < 0.005f) {
        const float bp[3] = {b.x, b.y, b.z};
        SeRequestAtTimed(11, bp, task, 1, 0, 60);
    }
}

void GravSwDestruct(Task* task) { ForceFieldRemove(task); }

// Stand-in looks: the fence's frame, its band, and the light line.
enum { FenceFrame, FenceBand, LightLineBar, PictureStageModelCount };
GcColourModel PictureStageModels[PictureStageModelCount];
bool PictureStageModelsBuilt = false;
KwGcModel* PictureStageModel(int which) {
    if (!PictureStageModelsBuilt) {
        PictureStageModelsBuilt = true;
        PictureStageModels[FenceFrame].Box(-2, 0, -65, 2, 18, 65, 0x707070FFu);
        PictureStageModels[FenceBand].Box(-2.2f, 6, -64, 2.2f, 12, 64, 0xE0E040FFu);
        PictureStageModels[LightLineBar].Box(-0.5f, 0, -0.5f, 0.5f, 40, 0.5f, 0xFFFFFFFFu);
    }
    return &PictureStageModels[which].model;
}

const CollisionShape FenceShape = {0, ColliFormBox, 0x77, 0, 0, {0, 9, 0}, 2, 5, 65, 0, 0, 0, 0};

} // namespace

int GravSwKind(std::int32_t rotationX) { return (rotationX & 15) % 3; }

void GravSwField(Task* source, const KwVector* point, ForceFieldResult* result) {
    const TaskWork* w = source ? source->work : nullptr;
    if (!w || !point || !result) return;
    const int kind = GravSwKind(w->rotation[0]);
    const float radius = w->scale.x + 10.0f;
    const KwVector d = {w->position.x - point->x, w->position.y - point->y, w->position.z - point->z};
    if (kind == 2) {
        if (GravSwLength(d) < radius) {
            result->flags |= 1;
            result->direction = {0.0f, -1.0f, 0.0f};
        }
        return;
    }
    if (result->flags & 1) return;  // an earlier source gave the direction
    KwVector pull = d;
    if (kind == 1) {
        const KwMatrix toLocal = GravSwToLocal(w);
        KwVector l;
        kwTransformVector(&d, &l, &toLocal);
        // Only what lies beyond the straight part counts along the axis.
        if (std::fabs(l.y) < w->scale.y) l.y = 0.0f;
        else l.y = l.y > 0.0f ? l.y - w->scale.y : l.y + w->scale.y;
        const KwMatrix toWorld = GravSwToWorld(w);
        const float length = GravSwLength(l);
        if (!(length < radius)) return;
        kwTransformVector(&l, &pull, &toWorld);
    }
    const float length = GravSwLength(pull);
    // At the centre or on the axis there is no direction to pull in.
    if (!(length < radius) || length == 0.0f) return;
    result->flags |= 1;
    result->direction.x += pull.x / length;
    result->direction.y += pull.y / length;
    result->direction.z += pull.z / length;
}

void GravSwExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = EmptyFunc;
    task->destructor = GravSwDestruct;
    task->exec = GravSwRun;
    ForceFieldAdd(task, GravSwField);
}

int FenceBandShift(float speed, std::uint32_t frame) {
    // The product is taken in 16 bits, as the band's offset word holds it.
    const double whole = std::trunc(static_cast<double>(speed));
    const auto step = (whole > -2147483648.0 && whole < 2147483648.0)
                          ? static_cast<std::uint16_t>(static_cast<std::int32_t>(whole))
                          : std::uint16_t{0};
    return static_cast<std::uint16_t>(step * frame) & 0x1FF;
}

void FenceDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    EpDrawModel(PictureStageModel(FenceFrame));
    EpDrawModelUV(PictureStageModel(FenceBand), static_cast<std::int16_t>(FenceBandShift(w->scale.x, GameFrameCount)), 0);
    kwPopMatrixStack();
}

void LineDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, w->rotation[2]);
    kwRotateMatrixY(m, w->rotation[1]);
    kwRotateMatrixX(m, w->rotation[0]);
    kwTranslateMatrix(m, 0.0f, 150.0f * w->scale.z, 0.0f);
    EpDrawModelColor(PictureStageModel(LightLineBar), ColorLerp(0xFFFFFFFFu, 0x00FFFFFFu, w->scale.z));
    kwPopMatrixStack();
}

void LineExec(Task* task) {
    TaskWork* w = task->work;
    w->scale.z += w->scale.x * 0.01f;
    if (w->scale.z > 1.0f) w->scale.z = 0.0f;
}

void FenceExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (!task->work->collision && !ColliInit(task, &FenceShape, 1, 4)) return;
    task->work->mode = 0;
    task->display = FenceDisplay;
    task->destructor = EmptyFunc;
    task->exec = ObjectRangeColliExec;
}
