// The conveyor container TBCONT.
#include "src/stg24_Turbane/o_tb_tbcont.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"

#include <algorithm>

namespace {

const char TbContSource[] = "..\\..\\src\\stg24_Turbane\\o_tb_tbcont.c";

CollisionShape TbContShape = {0, ColliFormOrientedCylinder, 0x77, 0, 0, {0, 0, 0}, 50.0f, 85.0f, 0, 0x4000, 0, 0, 0};

// The container (rolling about x) and its fading copy, data of the program.
struct TbContModels {
    GcColourModel body, fading;
    TbContModels() {
        body.Box(-45.0f, -45.0f, -80.0f, 45.0f, 45.0f, 80.0f, 0x8C6440FFu);
        fading.Box(-45.0f, -45.0f, -80.0f, 45.0f, 45.0f, 80.0f, 0x8C6440FFu);
    }
};
TbContModels& Models() {
    static TbContModels m;
    return m;
}

// The first float of the velocityWork block is the distance travelled, so this may be called only
// while that block exists.
float& Travelled(Task* t) { return *reinterpret_cast<float*>(t->velocityWork); }
// The opacity is kept as float bits in the task's own user word: exec writes it and display reads
// it.
float& Opacity(Task* t) { return *reinterpret_cast<float*>(&t->userData.word); }

// The task's position is the middle of the run, with scale.x the fade length f and scale.y the
// visible length v. For f = 100 and v = 400, local x goes from 300 at distance 0 to -300 at
// distance 600.
float LocalX(Task* t) {
    const TaskWork* w = t->work;
    return 0.5f * w->scale.y + w->scale.x - Travelled(t);
}

void ChildPlace(Task* task, float localX) {
    Task* c = task->child;
    // The collision child may be absent, since its creation can fail; the container then still
    // moves and draws.
    if (!c || !c->work) return;
    const TaskWork* w = task->work;
    KwMatrix m = kwIdentityMatrix();
    if (w->rotation[1]) kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    const KwVector local = {localX, 0.0f, 0.0f};
    KwVector d;
    kwTransformPoint(&m, &d, &local, 1);
    c->work->position = {w->position.x + d.x, w->position.y + d.y, w->position.z + d.z};
    // Only the heading is copied, so the collision shape does not take part in the roll that the
    // display adds.
    c->work->rotation[0] = c->work->rotation[2] = 0;
    c->work->rotation[1] = w->rotation[1];
}

void TbContExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    // The distance is advanced first, so that opacity and child place both belong to the new
    // distance.
    Travelled(task) = TbContAdvance(Travelled(task), w->scale.z, w->scale.x, w->scale.y);
    Opacity(task) = TbContOpacity(Travelled(task), w->scale.x, w->scale.y);
    ChildPlace(task, LocalX(task));
}

void TbContDisplay(Task* task) {
    const TaskWork* w = task->work;
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwTranslateMatrix(m, LocalX(task), 0.0f, 0.0f);
    // The roll comes from the shared frame clock, not from the distance, so all containers roll in
    // step.
    kwRotateMatrixX(m, static_cast<Angle>(256u * ClockFrameCount));
    const float a = Opacity(task);
    if (a <= 0.99f) EpDrawModelColor(&Models().fading.model, ColorLerp(0x00FFFFFFu, 0xFFFFFFFFu, a));
    else EpDrawModel(&Models().body.model);
    kwPopMatrixStack();
    fog.enable = 1;
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
}

void TbContDestruct(Task* task) {
    if (task->velocityWork) MemFree(task->velocityWork, TbContSource, 2);
    task->velocityWork = nullptr;
}

} // namespace

float TbContAdvance(float d, float s, float f, float v) {
    d += s;
    const float run = 2.0f * f + v;
    // The overshoot is dropped: with f = 100, v = 400 and s = 5, distance 600 is kept and 605
    // becomes 0.
    if (d < 0.0f) d = run;
    else if (d > run) d = 0.0f;
    return d;
}

float TbContOpacity(float d, float f, float v) {
    // Written as a negated test so that a NaN is caught too; it also keeps the divisions below
    // from dividing by zero.
    if (!(f > 0.0f)) return 1.0f;
    if (d < f) return std::clamp(d / f, 0.0f, 1.0f);
    if (d <= f + v) return 1.0f;
    // With f = 100 and v = 400, distance 550 is 50 into the closing fade and gives 0.5.
    return std::clamp(1.0f - (d - (f + v)) / f, 0.0f, 1.0f);
}

void ObjectTbCont(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* block = static_cast<float*>(MemCalloc(1, sizeof(VelocityWork), TbContSource, 1));
    if (!block) return;
    task->velocityWork = reinterpret_cast<VelocityWork*>(block);
    task->exec = TbContExec;
    task->display = TbContDisplay;
    task->destructor = TbContDestruct;
    Opacity(task) = TbContOpacity(0.0f, task->work->scale.x, task->work->scale.y);
    if (ComObjColliChildCreate(task, &TbContShape, 1, 0)) ChildPlace(task, -Travelled(task));
}
