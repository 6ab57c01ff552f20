// Stage 27's small objects: the turning container CONT, the fog zone FOGCOL
// that brightens the stage while the camera is inside it, the blinking lamps
// REDLA and REDLB, and the looping spark SPARK.
#include "src/stg27_Driftel/Stage27.h"
#include "src/stg27_Driftel/Stage27Internal.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/set/SetObject.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg27_Driftel/PlacementInt.h"

#include <cmath>
#include <cstring>

namespace {

// Sets up and runs five small placed objects, each with its own update and display functions. A
// placement function installs these only once the range check passes, and from then on the update
// repeats that check before it does anything else. Per-object progress sits in general task
// fields: the container's angle and the fog zone's count in timer, the spark's frame as float bits
// in userData.word. The fog zone reaches the rest of the stage through DriftelGlowAdd.
const CollisionShape ContShape = {0, ColliFormOrientedCylinder, 0x77, 0, 0, {0, 0, 0}, 50.0f, 85.0f, 0, 0x4000, 0, 0, 0};

float LastWordFloat(const Task* task) {
    float f;
    // The word holds the bits of a float and not a converted number: 1.0 is kept as 0x3F800000.
    // Copying the bytes avoids reading one type through a pointer to another.
    const auto bits = static_cast<std::uint32_t>(task->userData.word);
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
void LastWordFloatSet(Task* task, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    task->userData.word = static_cast<std::intptr_t>(bits);
}

void ContExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    ColliRegister(task);
    // timer is the angle, and its 16 bits wrap exactly at a full turn, so the spin has no jump. At
    // 2 degrees the step is 364; at -2 a timer of 100 becomes 65272.
    w->timer = static_cast<std::uint16_t>(w->timer + ContSpinStep(w->scale.x));
}

void ContDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(DriftelObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (w->timer) kwRotateMatrixX(m, static_cast<Angle>(w->timer));
    EpDrawModel(DriftelModel(DfContainer));
    kwPopMatrixStack();
}

void FogColExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (const CameraView* camera = CameraViews[0]) FogColStep(task, camera->pos);
}

void RedLampDisplay(Task* task, bool turnAll) {
    const TaskWork* w = task->work;
    KwVector view;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    kwTransformPoint(kwGetCurrentMatrix(), &view, &at, 0);
    if (-view.z < -80.0f) return;  // well behind the camera
    kwSetTextureList(DriftelObjTexList());
    // Turned off only after the early return above, so each path that disables fog also enables it
    // again.
    kwSetFogEnable(0);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    if (turnAll && w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (turnAll && w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    EpDrawModel(DriftelModel(DfLampHousing));
    EpDrawModelColor(DriftelModel(DfLamp), ColorLerp(0xFF000000u, 0xFFFFFFFFu, BlinkFadeRatio(80, 8, 40)));
    kwPopMatrixStack();
    kwSetFogEnable(1);
}
void RedLampADisplay(Task* task) { RedLampDisplay(task, false); }
void RedLampBDisplay(Task* task) { RedLampDisplay(task, true); }

void SparkExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    LastWordFloatSet(task, SparkFrameStep(LastWordFloat(task), task->work->scale.x));
}

void SparkDisplay(Task* task) {
    const TaskWork* w = task->work;
    // Replaces the top six bits and keeps the lower 26. The closing write puts in fixed bits too,
    // not a saved copy of what was there.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    const std::int32_t n = std::min(PlacementTrunc(LastWordFloat(task)), 11);
    kwSetTextureList(DriftelObjTexList());
    kwSetFogEnable(0);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const float size = w->scale.y + 1.0f;
    SpriteDrawTex(std::max(n, 0), &at, static_cast<Angle>(w->rotation[2]), size, size, 0xFFFFFFFFu, 0, 0.0f);
    kwSetFogEnable(1);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
}

bool Placed(Task* task) { return !ObjectRangeCheckDefault(task); }

} // namespace

std::int32_t ContSpinStep(float degrees) { return PlacementTrunc(degrees * 65536.0f / 360.0f); }

float SparkFrameStep(float frame, float speed) {
    frame += speed;
    // Written as a negated range test so that NaN also goes back to 0. At speed 0.5, frame 11.8
    // becomes 12.3 and restarts at 0 without the remainder; a negative speed stays on frame 0.
    if (!(frame >= 0.0f && frame < 12.0f)) frame = 0.0f;
    return frame;
}

void FogColStep(Task* task, const KwVector& camera) {
    TaskWork* w = task->work;
    const auto n = static_cast<std::uint16_t>(task->userData.word < 1 ? 1 : task->userData.word);
    const KwVector d = {camera.x - w->position.x, camera.y - w->position.y, camera.z - w->position.z};
    // Turning the offset back by the yaw lets the zone be tested as a plain box, with scale as its
    // half sizes.
    const KwVector l = DriftelTurnY(d, -w->rotation[1]);
    const bool inside =
        std::fabs(l.x) < w->scale.x && std::fabs(l.z) < w->scale.z && std::fabs(l.y) < w->scale.y;
    // The count climbs by one per update up to n but drops to 0 the moment the camera leaves. With
    // n 60, the 15th update inside adds 0.25.
    if (!inside) w->timer = 0;
    else if (w->timer < n) ++w->timer;
    DriftelGlowAdd += static_cast<float>(w->timer) / static_cast<float>(n);
}

void ObjectDfCont(Task* task) {
    if (!Placed(task)) return;
    task->exec = ContExec;
    task->display = ContDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &ContShape, 1, 4);
}

void ObjectDfFogCol(Task* task) {
    if (!Placed(task)) return;
    task->exec = FogColExec;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    task->work->mode = 0;
    // The low 12 bits give the length of the fade, 1 to 4095 updates; at least 1, because the step
    // divides by it.
    task->userData.word = std::max(task->work->rotation[0] & 0xFFF, 1);
}

void ObjectDfRedLampA(Task* task) {
    if (!Placed(task)) return;
    task->exec = RangeCheckOnlyObject;
    task->display = RedLampADisplay;
    task->destructor = EmptyFunc;
}

void ObjectDfRedLampB(Task* task) {
    if (!Placed(task)) return;
    task->exec = RangeCheckOnlyObject;
    task->display = RedLampBDisplay;
    task->destructor = EmptyFunc;
}

void ObjectDfSpark(Task* task) {
    if (!Placed(task)) return;
    task->exec = SparkExec;
    task->display = SparkDisplay;
    task->destructor = EmptyFunc;
}
