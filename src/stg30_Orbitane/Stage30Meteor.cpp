// Stage 30's meteors: placed rocks that spin in place or stand, and the burning
// ones the background throws through the sky.
#include "src/stg30_Orbitane/Stage30.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg30_Orbitane/Stage30Models.h"
#include "src/stg40_Pursane/MeteorTumble.h"

namespace {

float MeteorRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// Masked to 0 to 3 to stay inside the four meteor models. Falling meteors must not use this, as
// their scale holds a velocity.
int MeteorKind(const TaskWork* w) { return static_cast<int>(w->scale.x) & 3; }

const CollisionShape MeteorShape = {0, ColliFormSphere, 0x77, 0x00, 0, {0, 0, 0}, 35.0f, 0, 0, 0, 0, 0, 0};

// The set-up both placed kinds share; false when the range check ended the task.
bool MeteorSetUp(Task* task, TaskFunc exec) {
    // Nothing may touch the task once this check has ended it, so callers have to heed the false
    // result.
    if (ObjectRangeCheckDefault(task)) return false;
    task->exec = exec;
    task->display = MeteorDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &MeteorShape, 1, 4);
    const int kind = MeteorKind(task->work);
    CollisionRecord* record = task->work->collision;
    if (record && record->shapeCount > 0) {
        // The sphere is smaller than the model: a model radius of 50 gives 35, or 45 for kinds 0
        // and 3. It replaces the 35 in the shape, and the overall radius is then worked out again.
        float radius = 0.7f * Stage30Models().meteor[kind].model.radius;
        if (kind == 0 || kind == 3) radius += 10.0f;
        record->shapes[0].a = radius;
        ColliCalcRadius(task);
    }
    return true;
}

} // namespace

void MeteorMoveInit(Task* task) {
    if (!MeteorSetUp(task, MeteorSpinExec)) return;
    // Gives each rock its own starting attitude. The two 360s cancel, so a random 0.25 becomes
    // 16384, a quarter turn.
    for (int i = 0; i < 3; ++i)
        task->work->rotation[i] = static_cast<std::int32_t>(MeteorRandom() * 360.0f * 65536.0f / 360.0f);
}

// The result can be ignored because nothing follows; the rock keeps its placed rotation.
void MeteorSetInit(Task* task) { MeteorSetUp(task, ObjectRangeColliExec); }

void MeteorDisplay(Task* task) {
    const TaskWork* w = task->work;
    LightSelect(3);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), kwGetCurrentMatrix());
    kwDrawGcModel(&Stage30Models().meteor[MeteorKind(w)].model);
    kwPopMatrixStack();
    // Puts the object light back so that later draws do not inherit light 3.
    LightSelect(LightObject);
}

// Holds the first colour for half the lifetime, then blends to the second: age 45 of 60 is t =
// 0.75, a blend of 0.5. A lifetime of zero or less gives the second colour at once.
std::uint32_t MeteorFallPuffColour(int age, int lifetime) {
    const float t = lifetime > 0 ? static_cast<float>(age) / static_cast<float>(lifetime) : 1.0f;
    const float f = t <= 0.5f ? 0.0f : (t - 0.5f) * 2.0f;
    return ColorLerp(0xff0070ffu, 0xff3020ffu, f);
}

// The creator has to fill in the work: scale is the velocity per frame, rotation[2] the lifetime
// and timer the age.
void MeteorFallInit(Task* task) {
    task->exec = MeteorFallExec;
    task->display = MeteorFallDisplay;
    task->destructor = EmptyFunc;
}

void MeteorFallExec(Task* task) {
    if (GameFreeze) return;
    TaskWork* w = task->work;
    w->position.x += w->scale.x;
    w->position.y += w->scale.y;
    w->position.z += w->scale.z;
    const int lifetime = w->rotation[2];
    const float r = MeteorRandom();
    if (r < 0.8f) {
        // Half a step ahead of the new position. The puff may fail to be created, hence the test
        // before its colour is set.
        const KwVector at = {w->position.x + w->scale.x * 0.5f, w->position.y + w->scale.y * 0.5f,
                             w->position.z + w->scale.z * 0.5f};
        const KwVector still = {0.0f, 0.0f, 0.0f};
        if (Particle* puff = BombPtclCreateFast(&at, &still, 20.0f + MeteorRandom() * 30.0f, 0.0f))
            puff->colour = MeteorFallPuffColour(w->timer, lifetime);
    }
    // Slow tumble: 65 units a frame is a full turn in about 1008 frames, 81 in about 809.
    w->rotation[0] += 0x41;
    w->rotation[1] += 0x51;
    const int age = w->timer;
    w->timer = static_cast<std::uint16_t>(age + 1);
    // Tests the age before the increment, so a lifetime of 60 counted from 0 ends on the 62nd run.
    if (age > lifetime) {
        if (task->setStatus) task->setStatus->flags &= static_cast<std::uint16_t>(~0x8001u);
        TaskFree(task);
    }
}

void MeteorFallDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    // Only Y and X are turned, because rotation[2] holds the lifetime.
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    kwRotateMatrixXOrCurrent(static_cast<Angle>(w->rotation[0]), nullptr);
    kwDrawGcModel(&Stage30Models().meteorFall.model);
    kwPopMatrixStack();
}
