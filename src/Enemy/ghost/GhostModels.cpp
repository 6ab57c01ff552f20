// The ghost's model data (built once in memory: part sets A to D of three
// wobbling parts, the big ghost's one part, the scare, grab and wave models
// with their motions) and its display in the pass after the depth-sorted one.
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/ghost/GhostInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Kwutil/KwMotion.h"
#include "src/land/Land.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws both ghost kinds from one lazily built model set and steps the expression animation that
// the drawing reads. GhostModel fills a static set on its first call and hands out the same one
// afterwards. GhostAdvanceExpression moves the frame in the enemy record by expression first and
// mode second; GhostDisplay makes the same choice to pick node and motion, so a new expression or
// animated mode must be added to both. The ordinary parts come from the task's own record, while
// the scare, grab and wave nodes are shared by all ghosts.
KwTexName GhostTexNames[3][2] = {
    {{"ghost_body", 0, nullptr}, {"ghost_eye", 0, nullptr}},
    {{"ghost_body", 0, nullptr}, {"ghost_eye", 0, nullptr}},
    {{"ghost_body", 0, nullptr}, {"ghost_eye", 0, nullptr}},
};
KwTexList GhostTextures[3] = {{GhostTexNames[0], 2}, {GhostTexNames[1], 2}, {GhostTexNames[2], 2}};

enum : int { GhostMotionChase = 0, GhostMotionMedium, GhostMotionScare, GhostMotionGrab, GhostMotionWave, GhostMotionCount };

// The nodes point at models inside the same struct, so a copy would still refer to the original.
// It therefore lives as a function static and is passed on by reference.
struct GhostModelSet {
    EnemyChunkModel parts[GhostSetCount][3];
    KwObject nodes[GhostSetCount][3]{};
    EnemyChunkModel scare, grab, wave;
    KwObject scareNode{}, grabNode{}, waveNode{};
    KwMotion motions[GhostMotionCount]{};
    KwMotion grabShape{};
};

GhostModelSet& GhostModel() {
    static GhostModelSet m;
    // The grab model's vertex list doubles as the "already built" mark, so later calls return here
    // without rebuilding.
    if (m.grab.model.vertexList) return m;
    // Body, then two small hands; the sets shrink from the big ghost's medium
    // form (D) to the common size (A to C).
    const float sizes[GhostSetCount] = {5.0f, 5.0f, 5.5f, 12.0f, 22.0f};
    for (int s = 0; s < GhostSetCount; ++s) {
        for (int p = 0; p < 3; ++p) {
            const float r = p == 0 ? sizes[s] : sizes[s] * 0.3f;
            EnemyBallModelBuild(m.parts[s][p], r, 4, 8, true);
            KwObject& n = m.nodes[s][p];
            n.model = &m.parts[s][p].model;
            n.scale = {1.0f, 1.0f, 1.0f};
            // The body is raised by its own size; the hands sit a fifth higher and one body size
            // out to either side. Set D (12) gets a body at height 12 and hands of size 3.6 at
            // height 14.4, z +12 and -12. The nodes are not linked to each other here.
            n.position = {0.0f, sizes[s] + (p == 0 ? 0.0f : 0.2f * sizes[s]), p == 0 ? 0.0f : (p == 1 ? 1.0f : -1.0f) * sizes[s]};
        }
    }
    EnemyBallModelBuild(m.scare, 7.0f, 4, 8, true);
    EnemyBallModelBuild(m.grab, 6.0f, 4, 8, true);
    EnemyBallModelBuild(m.wave, 5.0f, 4, 8, true);
    for (auto [node, model] : {std::pair{&m.scareNode, &m.scare}, std::pair{&m.grabNode, &m.grab}, std::pair{&m.waveNode, &m.wave}}) {
        node->model = &model->model;
        node->scale = {1.0f, 1.0f, 1.0f};
        node->position = {0.0f, 6.0f, 0.0f};
    }
    const std::uint32_t frames[GhostMotionCount] = {30, 30, 20, 20, 20};
    for (int i = 0; i < GhostMotionCount; ++i) m.motions[i] = EnemyStillMotion(frames[i]);
    m.grabShape = EnemyStillMotion(20);
    return m;
}

float GhostMotionFrames(int which) { return static_cast<float>(GhostModel().motions[which].frameCount); }

// Wraps a frame into 0 up to, but not including, the length. With 30 frames, 30.1 becomes 0.1 and
// -0.5 becomes 29.5, because fmod keeps the sign of its input. A zero, negative or NaN length
// gives 0 instead of reaching fmod.
float GhostLoop(float frame, float frames) {
    if (!(frames > 0.0f)) return 0.0f;
    frame = std::fmod(frame, frames);
    return frame < 0.0f ? frame + frames : frame;
}

// The part objects chained for drawing (the big ghost has one).
KwObject* GhostPartsRoot(Task* task) {
    const GhostWork* g = GhostWorkOf(task);
    return g ? g->parts[0].object : nullptr;
}

} // namespace

KwObject* GhostPartNode(int set, int part) {
    if (set < 0 || set >= GhostSetCount || part < 0 || part > 2) return nullptr;
    return &GhostModel().nodes[set][part];
}

KwTexList* GhostTexList(int which) { return &GhostTextures[std::clamp(which, 0, 2)]; }

float GhostGrabLastFrame() { return GhostMotionFrames(GhostMotionGrab) - 1.0f; }

// Requests 3 to 6 have their own timing whatever the mode is. Other requests animate only in the
// chase, small chase and medium modes; elsewhere the frame is left as it was, and GhostDisplay
// draws frame 0 instead of reading it.
void GhostAdvanceExpression(TaskWork* w, EnemyWork* e) {
    float& f = e->motion.frame;
    switch (e->motion.request) {
    case 3: {
        // The scare wraps at its last frame, not at its frame count: with 20 frames it loops over
        // 0 to 19 and never runs past the final one.
        const float last = GhostMotionFrames(GhostMotionScare) - 1.0f;
        f += 0.1f;
        if (f >= last) f = GhostLoop(f, last);
        break;
    }
    case 4:
        f += 0.1f;
        // The grab plays once, then hands over to the looping wave, which must start from frame 0.
        // At 0.1 a call, 20 frames take about 190 calls.
        if (f >= GhostMotionFrames(GhostMotionGrab) - 1.0f) {
            e->motion.request = 5;
            f = 0.0f;
        }
        break;
    case 5: f = GhostLoop(f + 0.1f, GhostMotionFrames(GhostMotionWave)); break;
    // Runs the grab motion backwards at half speed and holds at frame 0, so the request stays 6
    // until other code changes it.
    case 6: f = std::max(f - 0.05f, 0.0f); break;
    default:
        if (w->mode == GhostMediumFloat)
            f = GhostLoop(f + 0.2f, GhostMotionFrames(GhostMotionMedium));
        else if (w->mode == GhostChase || w->mode == GhostSmallChase)
            f = GhostLoop(f + 0.2f, GhostMotionFrames(GhostMotionChase));
        break;
    }
}

void GhostDrawParts(const TaskWork* w, float alpha, KwObject* parts, int list, const KwMotion* motion, float frame) {
    // Texture list, draw flags and forced blend are global drawing state. They are put back at the
    // end, even when the matrix push fails, so that later objects are not drawn with this ghost's
    // settings.
    KwTexList* previous = kwCurrentTextureList();
    SaveDrawControlFlags();
    ClearDrawControlFlags(0x4);
    SetDrawControlFlags(0x800);
    const std::uint8_t forcedBlend = kwChunkForceBlend;
    // Fading: blended, the alpha offset carried by the forced blend.
    if (alpha < 0.0f) kwChunkForceBlend = 1;
    kwSetTextureList(GhostTexList(list));
    if (kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
        if (w->rotation[2]) kwRotateMatrixZ(mx, w->rotation[2]);
        if (w->rotation[0]) kwRotateMatrixX(mx, w->rotation[0]);
        kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
        // Only three matrix entries are scaled and the translation is left alone, so the ghost
        // stretches about its own position instead of sliding away from it.
        if (w->scale.y != 1.0f) {
            // The vertical stretch of the fade-out.
            mx->m[1] *= w->scale.y;
            mx->m[5] *= w->scale.y;
            mx->m[9] *= w->scale.y;
        }
        kwDrawMotion(motion, parts, frame);
        kwPopMatrixStack();
    }
    kwChunkForceBlend = forcedBlend;
    RestoreDrawControlFlags();
    kwSetTextureList(previous);
}

void GhostDisplay(Task* task) {
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e) return;
    LightSelect(9);
    KwObject* parts = GhostPartsRoot(task);
    if (w->mode != GhostHide && parts) {
        GhostModelSet& m = GhostModel();
        const int expression = e->motion.request;
        int list = 0;
        // The eyes blink over a 16-count cycle: counts 0 to 4 use list 0, 5 to 7 list 2, 8 to 12
        // list 1 and 13 to 15 list 2 again. A count of 11 leaves 3 and has bit 8 set, giving list
        // 1. Other expressions keep list 0.
        if (expression == 0 || expression == 1) list = (e->uvU % 8 >= 5) ? 2 : (e->uvU & 8) ? 1 : 0;
        const float f = e->motion.frame;
        const float alpha = GhostAlpha(e);
        // The expression is tested before the mode, so a scare or grab replaces the chase look.
        // This branch bypasses GhostDrawParts, so tilt, fade and vertical stretch do not apply to
        // it.
        if (expression == 4 || expression == 6) {
            // The grab's own body, posed by its shape motion.
            KwTexList* previous = kwCurrentTextureList();
            kwSetTextureList(GhostTexList(list));
            if (kwPushMatrixStack()) {
                KwMatrix* mx = kwGetCurrentMatrix();
                kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
                kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
                kwDrawChunkShapeMotion(&m.motions[GhostMotionGrab], &m.grabNode, &m.grabShape, f);
                kwPopMatrixStack();
            }
            kwSetTextureList(previous);
        } else if (expression == 5) {
            GhostDrawParts(w, alpha, &m.waveNode, list, &m.motions[GhostMotionWave], f);
        } else if (expression == 3) {
            GhostDrawParts(w, alpha, &m.scareNode, list, &m.motions[GhostMotionScare], f);
        } else if (w->mode == GhostMediumFloat) {
            GhostDrawParts(w, alpha, parts, list, &m.motions[GhostMotionMedium], f);
        } else if (w->mode == GhostChase || w->mode == GhostSmallChase) {
            GhostDrawParts(w, alpha, parts, list, &m.motions[GhostMotionChase], f);
        } else {
            GhostDrawParts(w, alpha, parts, list, &m.motions[GhostMotionChase], 0.0f);
        }
    }
    LightSelect(LightObject);
}

void PathGhostDisplay(Task* task) {
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    const GhostWork* g = PathGhostWorkOf(task);
    if (!w || !e || !g) return;
    LightSelect(9);
    if (w->mode != PathGhostWait && g->parts[0].object)
        GhostDrawParts(w, GhostAlpha(e), g->parts[0].object, 0, &GhostModel().motions[GhostMotionChase], 0.0f);
    LightSelect(LightObject);
}
