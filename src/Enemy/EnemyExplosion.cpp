// The explosion: three translucent shells that grow and fade at a point, with
// rings of dust at fixed moments, in five sizes (each drawn lifted or not).
#include "src/Enemy/Enemy.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/EnemyModels.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/main_gc/DataRecords.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/texture/TexArchive.h"

#include <vector>

namespace {

// Starting values and rates for one shell. Scale gains the current growth each step, growth moves
// toward growthTarget, and alpha loses fade on each step whose age is past fadeStart.
struct ExplosionShellRow {
    float scale, growth, alpha, growthTarget, growthStep;
    int fadeStart;
    float fade;
};
// One ring of dust, released on the single step whose age matches; speed is its upward velocity.
struct ExplosionDustRow {
    int age;
    float radius, size;
    int count;
    float speed;
};
struct ExplosionKindRow {
    int endAge;
    ExplosionShellRow shells[3];
    float lift;  // of shells 0 and 1, for the even kind of the pair
    // Rows may fill fewer than four entries. The rest are zero, and their age of 0 would match the
    // first step, so dustCount must hold the number really filled.
    ExplosionDustRow dust[4];
    int dustCount;
};

// One row per pair of kinds; the odd kind draws without the lift.
const ExplosionKindRow ExplosionKinds[5] = {
    {180,
     {{1.5f, 0.5f, 0.7f, 0.05f, 0.012f, 10, 0.05f},
      {0.0f, 0.5f, 0.7f, 0.024f, 0.01f, 30, 0.01f},
      {1.0f, 0.4f, 0.7f, 0.04f, 0.003f, 0, 0.02f}},
     10.0f,
     {{10, 10.0f, 8.0f, 3, 0.15f}, {30, 13.0f, 10.0f, 4, 0.2f}, {50, 14.0f, 12.0f, 5, 0.25f}},
     3},
    {180,
     {{1.5f, 0.6f, 0.7f, 0.05f, 0.012f, 12, 0.05f},
      {0.0f, 0.6f, 0.7f, 0.04f, 0.0025f, 30, 0.007f},
      {1.0f, 0.5f, 0.7f, 0.05f, 0.003f, 0, 0.014f}},
     10.0f,
     {{10, 11.0f, 10.0f, 3, 0.15f}, {30, 15.0f, 12.0f, 4, 0.2f}, {50, 18.0f, 14.0f, 5, 0.25f}, {70, 20.0f, 15.0f, 7, 0.3f}},
     4},
    {60,
     {{0.5f, 0.3f, 0.7f, 0.02f, 0.015f, 5, 0.1f},
      {0.0f, 0.2f, 0.6f, 0.02f, 0.012f, 20, 0.022f},
      {0.4f, 0.25f, 0.7f, 0.015f, 0.01f, 0, 0.035f}},
     3.0f,
     {{6, 3.0f, 3.5f, 3, 0.1f}, {30, 4.0f, 5.0f, 4, 0.15f}},
     2},
    {60,
     {{1.0f, 0.4f, 0.7f, 0.04f, 0.01f, 5, 0.1f},
      {0.65f, 0.28f, 0.6f, 0.025f, 0.004f, 20, 0.022f},
      {0.5f, 0.25f, 0.7f, 0.015f, 0.01f, 0, 0.035f}},
     5.0f,
     {{30, 14.0f, 5.5f, 9, 0.2f}},
     1},
    {45,
     {{0.5f, 0.3f, 0.7f, 0.02f, 0.015f, 5, 0.1f},
      {0.0f, 0.1f, 0.5f, 0.015f, 0.005f, 20, 0.025f},
      {0.4f, 0.25f, 0.7f, 0.015f, 0.01f, 0, 0.035f}},
     3.0f,
     {},
     0},
};

// The explosion textures: the shells' fire and its second frame.
KwTexName ExplosionTexNames[2] = {{"exp_fire0", 0, nullptr}, {"exp_fire1", 0, nullptr}};
KwTexList ExplosionTexList = {ExplosionTexNames, 2};

struct ExplosionShells {
    EnemyChunkModel shell[3];
    // Shell 1 flips between the two fire frames, back and forth every 5 steps.
    std::int16_t flipTable[4];
    UvAnim flip;
};

// Built on the first call, with shell 0's vertex list as the mark that it is done. All explosions
// share these models, so anything set on them for one explosion must be set again for the next.
ExplosionShells& ExplosionModels() {
    // Built in place: the models point into their own lists.
    static ExplosionShells models;
    if (!models.shell[0].model.vertexList) {
        EnemyBallModelBuild(models.shell[0], 10.0f, 6, 10, true);
        EnemyBallModelBuild(models.shell[1], 9.0f, 6, 10, true);
        EnemyBallModelBuild(models.shell[2], 11.0f, 6, 10, true);
        const std::int16_t table[4] = {1, EnemyBallTextureWord, 0, 2};
        for (int i = 0; i < 4; ++i) models.flipTable[i] = table[i];
        models.flip = {1, 2, 5, nullptr, nullptr, nullptr, models.flipTable};
    }
    return models;
}

// Advances one explosion by one step. Dividing the kind by 2 picks the row, so kinds 6 and 7 both
// use row 3 and differ only in how they are drawn.
void ExplosionKindStep(Explosion* x) {
    const ExplosionKindRow& row = ExplosionKinds[x->kind / 2];
    const int t = x->age;
    // The test is strict: with endAge 60, ages 0 to 60 are stepped and age 61 sets done.
    // ExplosionExec acts on done at its next call.
    if (t > row.endAge) {
        x->done = 1;
        return;
    }
    for (int s = 0; s < 3; ++s) {
        const ExplosionShellRow& shell = row.shells[s];
        // Age 0 replaces the values ExplosionCreate put in, then carries on with the same step. A
        // shell starting at scale 1.5 with growth 0.5 therefore ends its first step at 2.0.
        if (t == 0) {
            x->layerScale[s] = shell.scale;
            x->layerGrowth[s] = shell.growth;
            x->layerAlpha[s] = shell.alpha;
        }
        // The step is multiplied by the age, so growth drops faster and faster. In the first row
        // shell 0 loses 0.012, then 0.024, then 0.036, and goes from 0.5 to its floor of 0.05 at
        // age 9.
        x->layerGrowth[s] = StepFloatToward(x->layerGrowth[s], shell.growthTarget, static_cast<float>(t) * shell.growthStep);
        x->layerScale[s] += x->layerGrowth[s];
        // Alpha is not clamped and may go below zero; ExplosionDisplay skips such shells. Shell 0
        // of the first row fades from age 11 and is gone around age 24, after 14 steps of 0.05.
        if (t > shell.fadeStart) x->layerAlpha[s] -= shell.fade;
    }
    for (int d = 0; d < row.dustCount; ++d) {
        const ExplosionDustRow& dust = row.dust[d];
        // An exact match, which works because the age rises by one per step; skipping an age would
        // lose its ring.
        if (t != dust.age) continue;
        const KwVector v{0.0f, dust.speed, 0.0f};
        DustPtclPuffRing(&x->position, &v, dust.radius, dust.size, dust.count);
    }
}

} // namespace

// Doubles as the loaded mark: while it is set, ExplosionTexLoad does nothing.
Task* ExplosionTexKeeper = nullptr;

// Makes the task with its Explosion record in the auxWork slot, or returns null with nothing left
// behind. The caller still has to set the kind, position and display.
Task* ExplosionTaskCreate() {
    Task* task = TaskCreate(3, ExplosionExec, "exec");
    if (!task) return nullptr;
    auto* x = static_cast<Explosion*>(MemCalloc(1, sizeof(Explosion), "e_explosion", 64));
    if (!x) {
        TaskFree(task);
        return nullptr;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(x);
    return task;
}

// A null position or a kind out of range makes no explosion. The position is copied, so the effect
// stays where it began even if the caller's point moves.
void ExplosionCreate(const KwVector* position, int kind) {
    if (!position || kind < 0 || kind >= ExplosionKindCount) return;
    Task* task = ExplosionTaskCreate();
    if (!task) return;
    Explosion* x = ExplosionOf(task);
    x->kind = static_cast<std::uint8_t>(kind);
    x->position = *position;
    // These hold until the first step overwrites them. With scale 0, shell 0 is not drawn if
    // display comes before that step.
    x->layerAlpha[0] = 1.0f;
    x->layerScale[0] = 0.0f;
    x->layerGrowth[0] = 0.34f;
    task->display = ExplosionDisplay;
    task->destructor = EmptyFunc;
    ExplosionTexLoad();
}

// Loads the textures once for all explosions and ties them to a keeper task that does nothing but
// release them in its destructor. If the keeper can't be made they are released at once, so a
// later call can try again.
void ExplosionTexLoad() {
    if (ExplosionTexKeeper) return;
    TexArchiveLoad("E_EXPTEX", &ExplosionTexList);
    Task* keeper = TaskCreate(0, EmptyFunc, "ManTex");
    if (!keeper) {
        TexListRelease(&ExplosionTexList);
        return;
    }
    keeper->destructor = ExplosionTexRelease;
    ExplosionTexKeeper = keeper;
}

KwTexList* ExplosionTextures() { return &ExplosionTexList; }

namespace {

struct ExplosionSphere {
    EnemyChunkModel ball;
    // One group per strip: its first u word, its pairs, and their (u, v) as built.
    std::vector<std::int16_t> keys;
    UvAnim scroll{};
};

// Builds the sphere on first use, then walks its polygon words to record where each strip's
// texture coordinates lie and what they were at the start.
ExplosionSphere& ExplosionSphereData() {
    // Built in place: the record points into its own key table.
    static ExplosionSphere sphere;
    if (sphere.ball.model.vertexList) return sphere;
    EnemyBallModelBuild(sphere.ball, 5.0f, 6, 10, true);
    const std::vector<std::uint16_t>& p = sphere.ball.polygons;
    // Texture chunk (2 words), then the strip chunk's head (3 words).
    const std::size_t strips = p.size() > 4 ? p[4] : 0;
    sphere.keys = {static_cast<std::int16_t>(strips), 1};
    std::size_t at = 5;
    for (std::size_t s = 0; s < strips && at < p.size(); ++s) {
        // A strip is a count word followed by three words per vertex. With the strip at word 5 and
        // a count of 4, the keys get 7 and 4, then the pairs from words 7-8, 10-11, 13-14 and
        // 16-17; the next strip starts at 18.
        const std::size_t n = p[at];
        sphere.keys.push_back(static_cast<std::int16_t>(at + 2));
        sphere.keys.push_back(static_cast<std::int16_t>(n));
        for (std::size_t j = 0; j < n && at + 3 + 3 * j < p.size(); ++j) {
            sphere.keys.push_back(static_cast<std::int16_t>(p[at + 2 + 3 * j]));
            sphere.keys.push_back(static_cast<std::int16_t>(p[at + 3 + 3 * j]));
        }
        at += 1 + 3 * n;
    }
    // Must come after the last push_back, since a growing vector may move its storage and leave
    // this pointer stale.
    sphere.scroll = {2u, 1u | (2u << 16), 1u, nullptr, sphere.keys.data(), nullptr, nullptr};
    return sphere;
}

} // namespace

// Both accessors go through the same builder, so either may be called first.
KwModel* ExplosionSphereModel() { return &ExplosionSphereData().ball.model; }
const UvAnim* ExplosionSphereUv() { return &ExplosionSphereData().scroll; }

void ExplosionTexRelease(Task* task) {
    TexListRelease(&ExplosionTexList);
    // Clearing the mark lets the next explosion load the textures again. The comparison keeps a
    // task that is not the current keeper from clearing it.
    if (ExplosionTexKeeper == task) ExplosionTexKeeper = nullptr;
}

void ExplosionExec(Task* task) {
    Explosion* x = ExplosionOf(task);
    // A freeze stops the age as well as the shells, so the explosion resumes exactly where it
    // paused.
    if (!x || GameFreeze) return;
    if (x->done) {
        task->exec = TaskFree;
        return;
    }
    if (x->kind < ExplosionKindCount) ExplosionKindStep(x);
    // Raised after the step, so the first step sees age 0, on which the starting values depend.
    ++x->age;
}

// Draws with altered control flags and constant colour masks, and puts both back at the end. Past
// the first test there must be no early return, or later drawing would inherit them.
void ExplosionDisplay(Task* task) {
    Explosion* x = ExplosionOf(task);
    if (!x) return;
    ExplosionShells& models = ExplosionModels();
    const std::uint32_t savedControl = kwDrawControlFlags;
    SaveConstantAttrMasks();
    kwDrawControlFlags = (kwDrawControlFlags & ~(0x200u | 0x4u)) | 0x10u;
    kwSetTextureList(&ExplosionTexList);
    if (kwPushMatrixStack()) {
        kwTranslateMatrix(kwGetCurrentMatrix(), x->position.x, x->position.y, x->position.z);
        // Shell 1's model is shared, so its texture frame is set from this explosion's own age
        // just before drawing.
        ModelUvAnimate(&models.flip, &models.shell[1].model, static_cast<std::uint32_t>(x->age));
        const float lift = (x->kind & 1) ? 0.0f : ExplosionKinds[x->kind / 2].lift;
        for (int s = 0; s < 3; ++s) {
            // Skips shells that have no size yet or have faded out.
            if (!(x->layerScale[s] > 0.0f) || !(x->layerAlpha[s] > 0.0f)) continue;
            SetConstantMaterialColor(x->layerAlpha[s], 1.0f, 1.0f, 1.0f);
            // Leaves the loop rather than the function, so the outer matrix is still popped and
            // the draw state restored.
            if (!kwPushMatrixStack()) break;
            KwMatrix* m = kwGetCurrentMatrix();
            // Applied before the scale, so the lift stays the same height while the shell grows.
            // Shell 2 stays at the explosion's point.
            if (s < 2 && lift != 0.0f) kwTranslateMatrix(m, 0.0f, lift, 0.0f);
            if (s == 1) kwRotateMatrixX(m, -4096);
            const float k = x->layerScale[s];
            kwScaleCurrentMatrix(k, k, k);
            kwDrawChunkModel(&models.shell[s].model);
            kwPopMatrixStack();
        }
        kwPopMatrixStack();
    }
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    RestoreConstantAttrMasks();
    kwDrawControlFlags = savedControl;
}
