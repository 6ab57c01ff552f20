// Stage 40's burning rocks: the meteors the background launches, the placed
// rocks that tumble or stand, and the fireball that bursts a second after a
// player comes near, or at once when touched.
#include "src/stg40_Pursane/Stage40.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg40_Pursane/MeteorTumble.h"
#include "src/stg40_Pursane/Stage40Models.h"

#include <algorithm>
#include <cmath>

namespace {

// Drives the burning rocks, whose kinds reuse the same work fields for different things. A falling
// meteor keeps its velocity in scale, its lifetime in rotation[2] and its age in timer, and ends
// by handing its exec to TaskFree. Placed rocks go through RockSetUp, which sizes the collision
// from the model that scale x picks. The fireball's timer is a fuse: zero means idle, and once set
// it counts up to FireBallFuse, where FireBallBurst throws fragments and deletes the object for
// good.
float MeteoRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

int RockVariant(const TaskWork* w) { return static_cast<int>(w->scale.x) & 3; }

const CollisionShape RockMoveShape = {0, ColliFormSphere, 0x77, 0x00, 0, {0, 0, 0}, 35.0f, 0, 0, 0, 0, 0, 0};
const CollisionShape RockSetShape = {0, ColliFormSphere, 0x70, 0x36, 0x400, {0, 0, 0}, 32.0f, 0, 0, 0, 0, 0, 0};
const CollisionShape FireBallShape = {0, ColliFormSphere, 0x70, 0x36, 0x400, {0, 0, 0}, 32.0f, 0, 0, 0, 0, 0, 0};

// False means the range check stopped the setup and nothing was installed, so the caller must
// leave the work alone.
bool RockSetUp(Task* task, TaskFunc exec, const CollisionShape& shape) {
    if (ObjectRangeCheckDefault(task)) return false;
    task->exec = exec;
    task->display = Stage40RockDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &shape, 1, 4);
    CollisionRecord* record = task->work->collision;
    if (record && record->shapeCount > 0) {
        // The radius in the shape tables is only a starting value for rocks. ColliCalcRadius has
        // to follow this write to work from the new size.
        record->shapes[0].a = Stage40RockRadius(RockVariant(task->work));
        ColliCalcRadius(task);
    }
    return true;
}

KwVector MeteoAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

void FireBallBurst(Task* task) {
    TaskWork* w = task->work;
    const float where[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(0xC, where, nullptr, 0, 0);
    w->subMode = 1;
    Stage40ModelSet& models = Stage40Models();
    for (int i = 0; i < FireBallFragments; ++i) {
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
        const Angle z = AngleFromDegrees(MeteoRandom() * 720.0f);
        const Angle x = AngleFromDegrees(MeteoRandom() * 720.0f);
        kwRotateMatrixZ(&m, z);
        kwRotateMatrixX(&m, x);
        // One random number sets both distance and speed, so pieces that start farther out also
        // fly faster: 0 gives 16 units and speed 1, 0.5 gives 24 units and speed 2.
        const float r = MeteoRandom();
        const KwVector local = {0.0f, 0.5f * FireBallShape.a * (1.0f + r), 0.0f};
        KwVector from, direction;
        kwTransformPoint(&m, &from, &local, 0);
        const KwVector up = {0.0f, 1.0f, 0.0f};
        // The vector transform leaves out the translation, so direction is just the turned up
        // axis. Its arguments run input, output, matrix, unlike the point transform above.
        kwTransformVector(&up, &direction, &m);
        const float speed = 2.0f * r + 1.0f;
        const KwVector velocity = {direction.x * speed, direction.y * speed + 0.5f, direction.z * speed};
        const Angle angles[3] = {x, 0, z};
        GcColourModel& piece = models.fragment[i < 5 ? 0 : 1];
        EfCrash3DModelPiece(&from, angles, -100000.0f, &velocity, nullptr, &piece.model, nullptr,
                            0x2000u | EfCrashGcModel);
    }
    // Burst for good: the placement does not bring it back.
    ObjectDeletePermanent(task);
}

} // namespace

// ---- Meteors -----------------------------------------------------------------------------------

std::uint32_t Stage40MeteorPuffColour(int age, int lifetime) {
    // A lifetime of zero or less counts as fully aged, which also avoids the division by zero.
    const float f = lifetime > 0 ? static_cast<float>(age) / static_cast<float>(lifetime) : 1.0f;
    // The first half of the life keeps the starting colour, then the blend runs: age 75 of 100
    // gives f 0.75 and t 0.5.
    const float t = f <= 0.5f ? 0.0f : 2.0f * (f - 0.5f);
    return ColorLerp(0xFFFF7000u, 0xFFFF2030u, t);
}

// Sets only the functions; velocity, lifetime and age must already be in the work when the first
// update runs.
void Stage40MeteorFallInit(Task* task) {
    task->exec = Stage40MeteorFallExec;
    task->display = Stage40MeteorFallDisplay;
    task->destructor = EmptyFunc;
}

void Stage40MeteorFallExec(Task* task) {
    // A frozen game holds the meteor where it is, its age kept.
    if (GameFreeze) return;
    TaskWork* w = task->work;
    w->position.x += w->scale.x;
    w->position.y += w->scale.y;
    w->position.z += w->scale.z;
    const int lifetime = w->rotation[2];
    if (MeteoRandom() < 0.8f) {
        const KwVector at = {w->position.x + 0.5f * w->scale.x, w->position.y + 0.5f * w->scale.y,
                             w->position.z + 0.5f * w->scale.z};
        const KwVector velocity = {w->scale.x, w->scale.y, w->scale.z};
        if (Particle* puff = BombPtclCreateFast(&at, &velocity, 38.0f + 70.0f * MeteoRandom(), 0.0f))
            puff->colour = Stage40MeteorPuffColour(w->timer, lifetime);
    }
    w->rotation[0] += 0x41;
    w->rotation[1] += 0x51;
    // The age from before the increment is tested, so a lifetime of 60 lets ages 0 to 60 pass and
    // ends on the update that reads 61.
    const int age = w->timer;
    w->timer = static_cast<std::uint16_t>(age + 1);
    if (lifetime < age) {
        if (task->setStatus) task->setStatus->flags &= static_cast<std::uint16_t>(~0x8001u);
        // The task is freed on its next update rather than here, so its work stays valid for the
        // rest of this frame.
        task->exec = TaskFree;
    }
}

void Stage40MeteorFallDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    // Only Y and X are turned, because rotation[2] holds the lifetime and not an angle.
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    kwRotateMatrixXOrCurrent(static_cast<Angle>(w->rotation[0]), nullptr);
    kwDrawGcModel(&Stage40Models().meteorFall.model);
    kwPopMatrixStack();
}

// ---- Placed rocks ------------------------------------------------------------------------------

float Stage40RockRadius(int variant) {
    const int v = variant & 3;
    float radius = 0.7f * Stage40Models().rock[v].model.radius;
    // With a model radius of 50, variants 1 and 2 get 35 and variants 0 and 3 get 45.
    if (v == 0 || v == 3) radius += 10.0f;
    return radius;
}

void Stage40MeteorMoveInit(Task* task) {
    if (!RockSetUp(task, MeteorSpinExec, RockMoveShape)) return;
    // The random start angles replace the placed ones, so neighbouring rocks do not tumble in
    // step.
    for (int i = 0; i < 3; ++i) task->work->rotation[i] = AngleFromDegrees(MeteoRandom() * 360.0f);
}

void Stage40MeteorSetInit(Task* task) { RockSetUp(task, ObjectRangeColliExec, RockSetShape); }

void Stage40RockDisplay(Task* task) {
    const TaskWork* w = task->work;
    LightSelect(3);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), kwGetCurrentMatrix());
    kwDrawGcModel(&Stage40Models().rock[RockVariant(w)].model);
    kwPopMatrixStack();
    // The light choice outlasts this call, so it is put back for whatever is drawn next.
    LightSelect(LightObject);
}

// ---- Fireball ----------------------------------------------------------------------------------

void FireBallInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = FireBallExec;
    task->display = FireBallDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &FireBallShape, 1, 4);
}

void FireBallExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const CollisionHit* hit = ColliFindPlayerHit(task);
    // Tested before the freeze check, so a touch bursts the ball even in a frozen game. The return
    // matters: after the burst the task must not be registered or animated again.
    if ((hit && hit->other) || w->timer >= FireBallFuse) {
        FireBallBurst(task);
        return;
    }
    ColliRegister(task);
    if (GameFreeze) return;
    const KwVector at = MeteoAt(w);
    if (w->timer == 0) {
        // Scale x widens the trigger: 50 arms the fuse within 80 units. Once armed, it keeps
        // counting even if the player leaves.
        if (PlayerInSphere(&at, w->scale.x + 30.0f)) w->timer = 1;
    } else {
        w->timer = static_cast<std::uint16_t>(w->timer + 1);
    }
    w->rotation[0] += 0x41;
    w->rotation[1] += 0x51;
    if (MeteoRandom() < 0.2f) {
        const KwVector velocity = {2.0f * (MeteoRandom() - 0.5f), MeteoRandom() - 0.2f, 2.0f * (MeteoRandom() - 0.5f)};
        if (Particle* puff = BombPtclCreateFast(&at, &velocity, 20.0f + 30.0f * MeteoRandom(), 0.0f))
            puff->colour = 0xFF3020FFu;
    }
}

void FireBallDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), kwGetCurrentMatrix());
    std::uint32_t colour = 0xFFFFFFFFu;
    if (w->timer) {
        // The clamp drops the sine's negative half, so the ball alternates between a flash and
        // plain white, about 26 updates each. At timer 13 the angle is 16640, just past a quarter
        // turn, where the tint is near its strongest.
        const float t = std::max(0.0f, kwGetSine(static_cast<Angle>(1280u * w->timer)));
        colour = ColorLerp(0xFFFFFFFFu, 0xFFFF2020u, t);
    }
    // The flash tints the ball's own colours; plain white draws it as it is.
    CnkModelDrawTint(colour, &Stage40Models().fireball.model);
    kwPopMatrixStack();
}
