// Splashes and ripples: droplet rings, the splash effect (a column with flying
// drops and three spreading ripples) and the water ripple.
#include "src/OBJECT/EffectCommon.h"

#include "graphics/kw/KwChunkDraw.h"
#include "src/misc/GameGlobals.h"

#include <algorithm>

// Throws droplets and runs splash columns and water ripples as tasks. SplashEffect starts a column
// task when size is positive, then, when strength is positive, sends out a ring of water drops and
// asks the stage's ripple hook for three ripples. Columns and ripples keep their state in the
// TaskWork and the fourth work record: an exec advances it and marks the task for freeing once it
// has faded, and a sorted display only reads it. The texture lists start null, so the particle
// makers copy them into their shared kinds before each spawn.
KwTexList* SplashDropletTexList = nullptr;
KwTexList* SplashTexList = nullptr;
std::uint32_t SplashColour = 0xFF8080A0u;

namespace {

ParticleTemplate SplashDropletTint = {0, 1.0f, {0, 0, 0}, 0xFF8080A0u, 0.0f, 0x4000, {0, 0, 0}, 0, nullptr, 0, 0.0f};
ParticleKind SplashDropletKind = {ParticleModeAdditive, nullptr, 0, 8, 0.25f, 0.99f, -0.015f, 0.02f, EffUpdatePlain,
                                  75000.0f, &SplashDropletTint, 0, nullptr, nullptr};
ParticleKind WaterDropKind = {ParticleModeAlpha, nullptr, 0, 8, 0.16f, 0.96f, -0.025f, -0.04f, EffUpdatePlain,
                              75000.0f, nullptr, 0, nullptr, nullptr};

// The height of a splash column, in its fourth work record.
struct SplashColumnWork {
    float height;
};
SplashColumnWork* SplashColumnOf(Task* task) { return TaskWorkView<SplashColumnWork>(task->auxWork); }

// The ripple's growth, largest scale and alpha, in its fourth work record.
struct RippleWork {
    float growth, largest, alpha;
};
RippleWork* RippleOf(Task* task) { return TaskWorkView<RippleWork>(task->auxWork); }

// Declared ahead because SplashEffect hands both to its task before their bodies appear.
void SplashColumnExec(Task* task);
void SplashColumnDisplay(Task* task);

} // namespace

// Refreshes the shared kind and tint first, so a changed list or stage colour counts from the next
// droplet on. For a random between 0 and 1 the roll lies between -40 and 40 and the turn between
// -0.25 and 0.25.
Particle* SplashPtclCreate(const KwVector* position, const KwVector* velocity, float size) {
    SplashDropletKind.texList = SplashDropletTexList;
    SplashDropletTint.colour = SplashColour;
    const float roll = 80.0f * EffRandom() - 40.0f;
    const float turn = 0.5f * EffRandom() - 0.25f;
    return EffSpawn(&SplashDropletKind, position, velocity, size, roll, turn, 0.0f);
}

// Draws from the column's texture list and has no tint, so SplashColour does not reach these
// drops.
Particle* WaterDropCreate(const KwVector* position, const KwVector* velocity, float size) {
    WaterDropKind.texList = SplashTexList;
    const float roll = 80.0f * EffRandom() - 40.0f;
    const float turn = 0.5f * EffRandom() - 0.25f;
    return EffSpawn(&WaterDropKind, position, velocity, size, roll, turn, 0.0f);
}

void SplashRing(const KwVector* centre, const KwVector* baseVelocity, float radius, float size, int count) {
    EffJitterRing(SplashPtclCreate, count, centre, baseVelocity, radius, size, false, 0.07f);
}

// Only stores the colour; SplashPtclCreate applies it. A stage other than 3 and 7 brings the
// default back.
void SplashColourForStage(int stage) {
    SplashColour = stage == 3 ? 0xFF182928u : stage == 7 ? 0xFF404458u : 0xFF8080A0u;
}

void SplashEffect(const KwVector* position, const Angle* angles, float size, float strength) {
    if (size > 0.0f) {
        if (Task* task = EffTaskNew(3, "Exec", SplashColumnExec, TaskWithWork | TaskWithAuxWork)) {
            TaskWork* w = task->work;
            w->position = {position->x, position->y, position->z};
            for (int k = 0; k < 3; ++k) w->rotation[k] = angles ? angles[k] : 0;
            // The scale doubles as state: x is the width, y the alpha and z the phase that
            // SplashColumnExec advances.
            w->scale = {size, 1.0f, 0.0f};
            w->timer = 0;
            SplashColumnOf(task)->height = strength * 0.8f;
            task->displaySorted = SplashColumnDisplay;
        }
    }
    if (!(strength > 0.0f) || !kwPushMatrixStack()) return;
    const int n = static_cast<int>(size * 16.0f);
    const float speed = std::sqrt(strength) * 1.7f;
    // Size 1 gives 16 drops 4096 units apart. A size below 1/16 gives no drops, and the test keeps
    // n = 0 out of the division.
    const Angle step = n > 0 ? 65536 / n : 65536;
    Angle a = static_cast<Angle>(65536.0f * EffRandom());
    EffMatrixIdentity();
    // This push leaves an identity matrix beneath the working one. The pop and push ending each
    // pass return to it; without them the rotations would add up from drop to drop.
    if (kwPushMatrixStack()) {
        for (int i = 0; i < n; ++i) {
            // The shift is at most half a step either way, so each drop keeps to its own sector.
            kwRotateMatrixY(kwGetCurrentMatrix(), AngleFromUnits((0.5f - EffRandom()) * step + a));
            // Tilts by 10240 to 13312 of 65536 units, about 56 to 73 degrees off the vertical, so
            // drops fly outward more than up.
            kwRotateMatrixX(kwGetCurrentMatrix(), AngleFromUnits(3072.0f * EffRandom() + 10240.0f));
            const KwVector velocity = EffMatrixDirection({0.0f, speed, 0.0f});
            WaterDropCreate(position, &velocity, 0.9f + 0.3f * EffRandom());
            a += step;
            kwPopMatrixStack();
            kwPushMatrixStack();
        }
        kwPopMatrixStack();
    }
    if (StageHooks.waterRipple) {
        const struct {
            float base, random, scale;
        } rings[3] = {{0.03f, 0.02f, 1.1f}, {0.035f, 0.03f, 1.2f}, {0.04f, 0.02f, 1.3f}};
        for (const auto& r : rings) {
            // Laid out as ObjectWaterrippleCreate reads it: x is the growth per update, z the
            // largest scale, and y is not read.
            const KwVector parameters = {0.03f + r.base * strength + r.random * EffRandom(), 0.0f, 3.0f};
            StageHooks.waterRipple(position, &parameters, r.scale * size);
        }
    }
    kwPopMatrixStack();
}

namespace {

// The phase gains 0.14 an update. Alpha holds at 1 until update 29 (phase 4.06), falls by 0.04 an
// update to 0.44 at update 42, then collapses by squaring: 0.17, 0.03, and below 0.01 at update
// 45, which ends the task.
void SplashColumnExec(Task* task) {
    TaskWork* w = task->work;
    w->scale.z += 0.14f;
    if (w->scale.z >= 10.0f) {
        w->scale.z = 10.0f;
        TaskMarkFree(task);
        return;
    }
    if (w->scale.z > 1.0f) {
        ++w->timer;
        // The timer runs 0 to 7 once and then cycles through 4 to 7, so timer / 4 never goes back
        // to picture 0.
        if (w->timer >= 8) w->timer = 4;
    }
    float& alpha = w->scale.y;
    if (w->scale.z > 4.0f && w->scale.z <= 6.0f) alpha -= 0.04f;
    else if (w->scale.z > 6.0f) alpha = alpha * 0.9f * alpha;
    if (alpha <= 0.01f) TaskMarkFree(task);
}

// The draws fade through the model's tint: the models are white, so the
// colour adjustment of a fade only ever lowers the alpha.
std::uint32_t SplashFadeTint(float alpha) {
    // Clamped first, since converting a negative float to unsigned is undefined. An alpha of 0.5
    // gives 127, so the tint is 0x7FFFFFFF.
    const auto a = static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    return a << 24 | 0x00FFFFFFu;
}

// The column, then the same lower and wider as its skirt; its texture turns
// from the first splash picture to the second once the phase reaches 4.
void SplashColumnDisplay(Task* task) {
    const TaskWork* w = task->work;
    KwGcModel* column = EffectModel(EffectModelSplashColumn);
    if (!w || !column || !kwPushMatrixStack()) return;
    kwSetTextureList(SplashTexList);
    kwSetTextureIndex(w->timer / 4);
    const std::uint32_t tint = SplashFadeTint(w->timer < 4 ? 0.7f : w->scale.y);
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, w->rotation[2]);
    kwRotateMatrixX(m, w->rotation[0]);
    kwRotateMatrixY(m, w->rotation[1]);
    kwScaleCurrentMatrix(w->scale.x, SplashColumnOf(task)->height, w->scale.x);
    GcModelDrawColorMul(column, tint);
    // Multiplies onto the column's scale, so the skirt is 1.3 times as wide and 0.3 times as high.
    kwScaleCurrentMatrix(1.3f, 0.3f, 1.3f);
    GcModelDrawColorMul(column, tint);
    kwPopMatrixStack();
}

void RippleDisplay(Task* task) {
    const TaskWork* w = task->work;
    KwGcModel* ring = EffectModel(EffectModelRipple);
    if (!w || !ring || !kwPushMatrixStack()) return;
    kwSetTextureList(WaterRippleTexList);
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwScaleCurrentMatrix(w->scale.x, 1.0f, w->scale.x);
    GcModelDrawColorMul(ring, SplashFadeTint(RippleOf(task)->alpha));
    kwPopMatrixStack();
}

// Mode 0 grows the ring at a steady alpha until it passes its largest scale. Mode 1 keeps growing
// while alpha drops from 0.5 by 0.02, about 25 updates, and the update after that frees the task.
// A start already above the largest scale begins fading on the first update; otherwise growth must
// be positive for the ripple to end.
void RippleExec(Task* task) {
    TaskWork* w = task->work;
    RippleWork& r = *RippleOf(task);
    switch (w->mode) {
    case 0:
        w->scale.x += r.growth;
        if (w->scale.x > r.largest) {
            w->mode = 1;
            r.alpha = 0.5f;
        }
        break;
    case 1:
        w->scale.x += r.growth;
        r.alpha -= 0.02f;
        if (r.alpha <= 0.0f) w->mode = 2;
        break;
    default: TaskMarkFree(task); return;
    }
}

} // namespace

float SplashColumnHeight(Task* task) { return SplashColumnOf(task)->height; }
float WaterRippleAlpha(Task* task) { return RippleOf(task)->alpha; }

// Null parameters mean growth 0.025 up to scale 1. The starting scale always comes from the
// argument.
void ObjectWaterrippleCreate(const KwVector* position, const KwVector* parameters, float scale) {
    Task* task = EffTaskNew(3, "ObjectWaterripple", RippleExec, TaskWithWork | TaskWithAuxWork);
    if (!task) return;
    TaskWork* w = task->work;
    w->position = {position->x, position->y, position->z};
    w->scale.x = scale;
    w->mode = 0;
    *RippleOf(task) = parameters ? RippleWork{parameters->x, parameters->z, 0.5f} : RippleWork{0.025f, 1.0f, 0.5f};
    task->displaySorted = RippleDisplay;
}
