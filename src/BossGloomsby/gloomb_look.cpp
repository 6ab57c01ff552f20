// How the ghost boss is drawn: its model (a tree of coloured boxes made by
// the program: the body with its head, two hands, the mouth, two eyes and
// two tails) with its wobble, tumble, fade and hit flash, and the capture of
// its node points as world points for the attacks and the eyes.
#include "src/BossGloomsby/BossGloomsby.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDisplayList.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "src/boss/BossWork.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>
#include <new>

KwVector GloomsbyNodePoints[GloombNodeCount] = {};

namespace {
constexpr float GloombSilhouetteFit = 0.3f;
} // namespace

namespace {

// The face looks along the model's -x (the tails trail along +x).
// Colours as red, green, blue, alpha.
constexpr std::uint32_t BodyColour = 0xE4ECFFFFu;
// The mouth's blue is the glowing channel, at rest 64.
constexpr std::uint32_t MouthColour = 0x5A0840FFu;
constexpr std::uint32_t EyeColour = 0x101020FFu;
constexpr std::uint32_t TailColour = 0xC8D4F0FFu;

struct GloomsbyModelSet {
    GcColourModel body, head, hand, mouth, eye, tail;
    KwObject nodes[GloombModelNodes]{};

    GloomsbyModelSet() {
        body.Box(-40.0f, 15.0f, -38.0f, 40.0f, 95.0f, 38.0f, BodyColour);
        head.Box(-30.0f, 0.0f, -30.0f, 30.0f, 25.0f, 30.0f, BodyColour);
        hand.Box(-10.0f, -8.0f, -8.0f, 10.0f, 8.0f, 8.0f, BodyColour);
        mouth.Box(-6.0f, -10.0f, -22.0f, 0.0f, 10.0f, 22.0f, MouthColour);
        eye.Box(-4.0f, -7.0f, -7.0f, 0.0f, 7.0f, 7.0f, EyeColour);
        tail.Box(0.0f, -8.0f, -8.0f, 60.0f, 8.0f, 8.0f, TailColour);
        struct Place {
            KwGcModel* model;
            KwVector at;
        };
        // In node order: body, head, N1, N2, N3, E1, E2, tail 1, tail 2.
        const Place places[GloombModelNodes] = {
            {&body.model, {0.0f, 0.0f, 0.0f}},       {&head.model, {0.0f, 95.0f, 0.0f}},
            {&hand.model, {-10.0f, 45.0f, -48.0f}},  {&hand.model, {-10.0f, 45.0f, 48.0f}},
            {&mouth.model, {-40.0f, 40.0f, 0.0f}},   {&eye.model, {-40.0f, 75.0f, -16.0f}},
            {&eye.model, {-40.0f, 75.0f, 16.0f}},    {&tail.model, {40.0f, 35.0f, -14.0f}},
            {&tail.model, {40.0f, 35.0f, 14.0f}},
        };
        for (int i = 0; i < GloombModelNodes; ++i) {
            nodes[i] = KwObject{0u, places[i].model, places[i].at, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        }
        // The body holds the head, and the rest as the head's siblings.
        nodes[0].child = &nodes[1];
        for (int i = 1; i + 1 < GloombModelNodes; ++i) nodes[i].sibling = &nodes[i + 1];
    }
};

GloomsbyModelSet& GloomsbyModel() {
    static GloomsbyModelSet set;
    return set;
}

struct CaptureWalk {
    KwMatrix inverseView;
    int number = 0;
    std::int32_t pose[GloombModelNodes][3] = {}; // the motion's angles on each node
};

// Draws the tree; the node points become world points on the way.
void GloomsbyDrawNode(KwObject* node, CaptureWalk& walk, KwMatrix* base, int depth) {
    for (; node && depth < 64; node = node->sibling, ++depth) {
        const int number = walk.number++;
        // The node's own angles (the eyes write theirs) turned by the motion's.
        std::int32_t rest[3] = {node->angles[0], node->angles[1], node->angles[2]};
        if (number < GloombModelNodes)
            for (int i = 0; i < 3; ++i) node->angles[i] = rest[i] + walk.pose[number][i];
        const bool pushed = kwPushObjectNodeTransform(node, base);
        for (int i = 0; i < 3; ++i) node->angles[i] = rest[i];
        const int point = number - GloombFirstPointNode;
        if (point >= 0 && point < GloombNodeCount) {
            const KwVector origin = {0.0f, 0.0f, 0.0f};
            KwVector inView;
            kwTransformPointCurrent(nullptr, &inView, &origin);
            kwTransformPoint(&walk.inverseView, &GloomsbyNodePoints[point], &inView, 0);
        }
        if (node->model && !(node->flags & kKwObjectHidden) && node->form == KwModelForm::ChunkOrGc) {
            kwDrawGcModel(static_cast<KwGcModel*>(node->model));
        }
        if (!(node->flags & kKwObjectSkipChildren)) GloomsbyDrawNode(node->child, walk, base, depth + 1);
        if (pushed) kwPopMatrixStack();
    }
}

Angle Degrees(float sine, float degrees) { return static_cast<Angle>(static_cast<std::int32_t>(sine * degrees * 182.044f)); }

} // namespace

KwObject* GloomsbyModelRoot() { return &GloomsbyModel().nodes[0]; }

void GloomsbyDisplay(Task* task) {
    GloomsbyWork* w = GloomsbyWorkOf(task);
    TaskWork* tw = task ? task->work : nullptr;
    // The hidden boss shows only as its silhouette.
    if (!w || !tw || w->moveMode == 2) return;
    if (!kwPushMatrixStack()) return;
    CaptureWalk walk;
    if (BossWork* bw = BossWorkOf(task)) GloomsbyMotionPose(bw->motion, walk.pose);
    KwMatrix view = *kwGetCurrentMatrix();
    kwInvertMatrix(&view, &walk.inverseView);
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, tw->position.x, tw->position.y, tw->position.z);
    kwScaleCurrentMatrix(tw->scale.x, tw->scale.y, tw->scale.z);
    kwTranslateMatrix(m, 0.0f, 55.0f + 0.9f * kwGetSine(static_cast<Angle>(w->wobble[1])), 0.0f);
    if (tw->rotation[2]) kwRotateMatrixZ(m, tw->rotation[2]);
    if (tw->rotation[0]) kwRotateMatrixX(m, tw->rotation[0]);
    kwRotateMatrixY(m, tw->rotation[1]);
    if (w->spin) kwRotateMatrixX(m, w->spin);
    kwRotateMatrixX(m, Degrees(kwGetSine(static_cast<Angle>(w->wobble[0])), 3.0f));
    kwTranslateMatrix(m, 0.0f, -55.0f, 0.0f);
    kwRotateMatrixZ(m, Degrees(kwGetSine(static_cast<Angle>(w->wobble[2])), 5.5f));
    kwRotateMatrixY(m, 0x4000);
    const bool fading = (tw->flags & GloombFlagFade) != 0;
    const std::uint8_t forcedBlend = kwChunkForceBlend;
    SaveDrawControlFlags();
    if (fading) {
        SetDrawControlFlags(0x820);
        SetConstantMaterialColor(w->fade, 0.0f, 0.0f, 0.0f);
        kwChunkForceBlend = 1;
    }
    // After a hit the model flashes under the reddish light every 10 frames.
    const bool flash = tw->mode == 11 && tw->subMode == 5 && GameFrameCount % 20 < 10;
    LightSelect(flash ? 4 : 3);
    KwTexList* previous = kwCurrentTextureList();
    kwSetTextureList(&GloomsbyModelTexList);
    KwMatrix base = kwIdentityMatrix();
    GloomsbyDrawNode(GloomsbyModelRoot(), walk, &base, 0);
    kwSetTextureList(previous);
    LightSelect(LightObject);
    if (fading) SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    RestoreDrawControlFlags();
    kwChunkForceBlend = forcedBlend;
    kwPopMatrixStack();
}

// The hidden boss: its model flattened and seen from high above into a small
// texture, which is thrown as a projected light onto the floor, or onto the
// column's wall when the boss clings to it.
void GloomsbySilhouettePass(Task* task) {
    GloomsbyWork* w = GloomsbyWorkOf(task);
    TaskWork* tw = task ? task->work : nullptr;
    if (!w || !tw || w->moveMode != 2 || !w->silhouette.target) return;
    const KwVector at = {tw->position.x, tw->position.y, tw->position.z};
    const float side = static_cast<float>(w->silhouette.size);
    kwSetViewport(0, 0, side, side, 0.0f, 1.0f);
    kwSetScissorRect(0, 0, side, side);
    kwPushMatrixStack();
    *kwGetCurrentMatrix() = kwIdentityMatrix();
    const KwVector eye = {at.x, at.y + 2500.0f, at.z};
    const KwVector below = {at.x, eye.y - 3000.0f, at.z};
    const KwVector north = {0.0f, 0.0f, 1.0f};
    kwSetLookAtMatrix(&below, &eye, &north);
    KwMatrix44 frustum;
    kwMakeFrustumMatrix(&frustum, 1.0f, -1.0f, -1.0f, 1.0f, 50.0f, 10000.0f);
    kwUploadProjectionMatrix(&frustum);
    kwBeginRenderToTexture(w->silhouette.target);
    // The picture's outermost texels stay clear: the land reads the picture
    // clamped to its edge, so a shape touching the edge would be smeared
    // across the floor round it.
    kwSetScissorRect(1, 1, side - 2.0f, side - 2.0f);
    if (kwPushMatrixStack()) {
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, at.x, at.y, at.z);
        if (tw->rotation[0] == 0 && tw->rotation[2]) kwRotateMatrixY(m, tw->rotation[2]);
        // The picture covers 100 units about the boss; the program's model
        // (its tails reach 100 out) is drawn at 0.3 of the silhouette size so
        // its outline stays inside the picture: at the full size of 1.5 the
        // body spans the 20-unit touch sphere the lead has to find.
        const float size = tw->scale.x * GloombSilhouetteFit;
        kwScaleCurrentMatrix(size, 0.1f, size);
        kwRotateMatrixY(m, tw->rotation[1] + 0x4000);
        CaptureWalk walk;
        walk.inverseView = kwIdentityMatrix();
        // The silhouette's own motion: the small body's swim at the silhouette's frame.
        MotionCtrl still{};
        still.motion = const_cast<KwMotion*>(GloomsbyMotion(8));
        still.frame = w->silhouetteFrame;
        GloomsbyMotionPose(&still, walk.pose);
        KwMatrix base = kwIdentityMatrix();
        GloomsbyDrawNode(GloomsbyModelRoot(), walk, &base, 0);
        kwPopMatrixStack();
    }
    kwEndRenderToTexture();
    // The projection: straight down on the floor, or in from the arena's
    // edge onto the column's wall.
    *kwGetCurrentMatrix() = kwIdentityMatrix();
    if (tw->rotation[0] == 0) {
        kwSetLookAtMatrix(&below, &eye, &north);
    } else {
        KwVector off;
        GloombArenaOffset(&at, &off);
        const KwVector out = GloombArenaRayPoint(&off, 2500.0f);
        const KwVector from = {out.x, at.y, out.z};
        const KwVector toward = {GloombCentreX, at.y, GloombCentreZ};
        const KwVector down = {0.0f, -1.0f, 0.0f};
        kwSetLookAtMatrix(&toward, &from, &down);
    }
    KwMatrix toTexture;
    kwMakeScreenFrustumMatrix(&toTexture, -1.0f, 1.0f, -1.0f, 1.0f, 50.0f, 0.5f, 0.5f, 0.5f, 0.5f);
    kwMultiplyMatrix(&toTexture, &w->silhouette.projection, kwGetCurrentMatrix());
    kwPopMatrixStack();
    // The light's texture coordinates reach the land without a divide by
    // depth, so the projection is taken at the boss's depth: the floor (and
    // the wall) lie at that depth across the 100 units the picture covers,
    // and the silhouette lands where it stands, at its size.
    KwMatrix& m = w->silhouette.projection;
    KwVector q;
    kwTransformPoint(&m, &q, &at, 0);
    if (q.z > 1.0f) {
        for (int i = 0; i < 8; ++i) m.m[i] /= q.z;
        m.m[8] = m.m[9] = m.m[10] = 0.0f;
        m.m[11] = 1.0f;
    }
    PointLightAdd(&at, 1, 30.0f, &w->silhouette.light, 0, &w->silhouette.projection);
}

// ---- Tails -----------------------------------------------------------------------------------

namespace {

constexpr const char* TailSource = "gloomb_tail";

// One vertex of the tail: whether it sways, its phase offset, its amplitude
// base and its rest position in the node's own frame.
struct GloombTailSway {
    std::uint8_t sways;
    std::int32_t offset;
    float a;
    KwVector rest;
};

// A tail works on its own copy of the node's model, so the shared model is
// never written; the node is pointed back at its own model when it ends.
struct GloombTailWork {
    std::uint16_t count;
    std::int32_t phase;
    GloombTailSway* sway;
    KwObject* node;
    void* own;
    GcColourModel* copy;
    KwMatrix m, inverse;
};

GloombTailWork* TailOf(Task* tail) { return tail ? static_cast<GloombTailWork*>(tail->userData.pointer) : nullptr; }

// The copy's lists and attributes point at its own arrays.
void TailRebind(GcColourModel& c, const GcColourModel& original) {
    c.attributes[0].data = c.positions.data();
    c.attributes[1].data = c.colours.data();
    c.mesh.params = c.params;
    c.mesh.displayList = c.list.data();
    c.mesh.displayListId = 0;
    c.model.attributes = c.attributes;
    if (original.model.opaqueMeshes) c.model.opaqueMeshes = &c.mesh;
    if (original.model.translucentMeshes) c.model.translucentMeshes = &c.mesh;
}

void TailExec(Task* tail) {
    GloombTailWork* t = TailOf(tail);
    if (!t || !t->copy || GameFreeze) return;
    float* positions = t->copy->positions.data();
    for (int i = 0; i < t->count; ++i) {
        const GloombTailSway& v = t->sway[i];
        if (!v.sways) continue;
        KwVector p;
        kwTransformPoint(&t->m, &p, &v.rest, 0);
        p.z += kwGetSine(static_cast<Angle>(v.offset + t->phase)) * std::max(80.0f - v.a, 0.0f) * 0.08f;
        KwVector back;
        kwTransformPoint(&t->inverse, &back, &p, 0);
        positions[3 * i] = back.x;
        positions[3 * i + 1] = back.y;
        positions[3 * i + 2] = back.z;
    }
    t->phase += 896;
    // The moved vertices are drawn anew: what was kept of the last draw goes.
    if (t->copy->mesh.displayListId) kwReleaseDisplayList(t->copy->mesh.displayListId);
    t->copy->mesh.displayListId = 0;
}

void TailDestroy(Task* tail) {
    GloombTailWork* t = TailOf(tail);
    if (!t) return;
    if (t->node && t->node->model == &t->copy->model) t->node->model = t->own;
    if (t->copy->mesh.displayListId) kwReleaseDisplayList(t->copy->mesh.displayListId);
    delete t->copy;
    if (t->sway) MemFree(t->sway, TailSource, 353);
    MemFree(t, TailSource, 357);
    tail->userData.pointer = nullptr;
}

} // namespace

KwObject* GloomsbyModelNode(int number) {
    return number >= 0 && number < GloombModelNodes ? &GloomsbyModel().nodes[number] : nullptr;
}

Task* GloombTailCreate(Task* boss, int number) {
    GloomsbyModelSet& set = GloomsbyModel();
    KwObject* node = GloomsbyModelNode(number);
    if (!boss || !node || node->model != &set.tail.model) return nullptr;
    Task* tail = TaskCreateChild(TaskWithWork, TailExec, boss);
    if (!tail) return nullptr;
    auto* t = static_cast<GloombTailWork*>(MemCalloc(1, sizeof(GloombTailWork), TailSource, 179));
    const std::size_t count = set.tail.positions.size() / 3;
    auto* sway = t ? static_cast<GloombTailSway*>(MemCalloc(count, sizeof(GloombTailSway), TailSource, 183)) : nullptr;
    auto* copy = sway ? new (std::nothrow) GcColourModel(set.tail) : nullptr;
    if (!copy) {
        if (sway) MemFree(sway, TailSource, 183);
        if (t) MemFree(t, TailSource, 179);
        TaskFree(tail);
        return nullptr;
    }
    TailRebind(*copy, set.tail);
    *t = GloombTailWork{};
    t->count = static_cast<std::uint16_t>(count);
    t->sway = sway;
    t->node = node;
    t->own = node->model;
    t->copy = copy;
    // The node's place in the model (under the body at the root, unturned).
    t->m = kwIdentityMatrix();
    kwTranslateMatrix(&t->m, node->position.x, node->position.y, node->position.z);
    if (node->angles[2]) kwRotateMatrixZ(&t->m, node->angles[2]);
    if (node->angles[1]) kwRotateMatrixY(&t->m, node->angles[1]);
    if (node->angles[0]) kwRotateMatrixX(&t->m, node->angles[0]);
    kwInvertMatrix(&t->m, &t->inverse);
    // The vertices out along the tail, low enough, sway; the farther out,
    // the stiffer, each a little later than the one before.
    for (std::size_t i = 0; i < count; ++i) {
        const KwVector rest = {set.tail.positions[3 * i], set.tail.positions[3 * i + 1], set.tail.positions[3 * i + 2]};
        KwVector p;
        kwTransformPoint(&t->m, &p, &rest, 0);
        GloombTailSway& v = sway[i];
        v.rest = rest;
        v.sways = p.y <= 50.0f && p.x >= 40.0f && p.x > p.y / 3.0f + 40.0f ? 1 : 0;
        v.a = std::min(std::max(p.x - 40.0f, 0.0f), 80.0f);
        v.offset = (static_cast<std::int32_t>(p.x - 40.0f) % 8) * 8192;
    }
    node->model = &copy->model;
    tail->name = "GloombTail";
    tail->userData.pointer = t;
    tail->destructor = TailDestroy;
    return tail;
}

// ---- Eyes ------------------------------------------------------------------------------------

namespace {

constexpr const char* EyeSource = "gloomb_eye";
enum : std::uint8_t { EyeIdle = 0, EyeFollow = 1, EyeCentred = 2, EyeSpin = 3, EyeTransition = 5 };

struct GloombEyeWork {
    std::uint8_t side, pending;
    std::int32_t a, phase, b, r, targetR, targetA;
    std::int32_t saved[3];
    KwObject* node;
};

GloombEyeWork* EyeOf(Task* eye) { return eye ? static_cast<GloombEyeWork*>(eye->userData.pointer) : nullptr; }

std::int32_t Trunc(float v) { return static_cast<std::int32_t>(v); }

// The eye's yaw toward the lead against the boss's facing, and the pitch down to it.
void EyeAim(Task* boss, const GloombEyeWork* e, std::int32_t* yaw, std::int32_t* pitch) {
    const TaskWork* p = PlayerTaskWorks[0];
    const KwVector& from = GloomsbyNodePoints[e->side ? GloombPointE2 : GloombPointE1];
    *yaw = 0;
    *pitch = 0;
    if (!p || !boss || !boss->work) return;
    const float dx = p->position.x - from.x, dz = p->position.z - from.z, dy = p->position.y - from.y;
    *yaw = GetAngleDifference(static_cast<Angle>(GloombAngleOf(dx, dz)), static_cast<Angle>(boss->work->rotation[1]));
    const double flat = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dz) * dz);
    *pitch = static_cast<std::int32_t>(std::atan2(std::fabs(static_cast<double>(dy)), flat) * 32768.0 / 3.14159265358979);
}

void EyeStart(Task* eye, int mode, Task* boss) {
    GloombEyeWork* e = EyeOf(eye);
    if (!e || mode < 0 || mode > 3 || mode == eye->work->mode) return;
    switch (mode) {
    case EyeIdle: e->targetR = 6144; e->targetA = e->b; e->phase = 0; break;
    case EyeFollow: {
        std::int32_t yaw, pitch;
        EyeAim(boss, e, &yaw, &pitch);
        e->targetR = 8192;
        e->targetA = yaw;
        break;
    }
    case EyeCentred: e->targetR = 0; e->targetA = 0; break;
    default: e->targetR = 4096; e->targetA = 0; e->phase = 0; break;
    }
    e->pending = static_cast<std::uint8_t>(mode);
    eye->work->mode = EyeTransition;
}

int EyeChoice(Task* boss, int current) {
    const int state = boss && boss->work ? boss->work->mode : 2;
    switch (state) {
    case 0: return EyeIdle;
    case 1:
    case 2:
    case 3: {
        const TaskWork* p = PlayerTaskWorks[0];
        if (!p) return EyeIdle;
        const float dx = p->position.x - boss->work->position.x, dz = p->position.z - boss->work->position.z;
        const float hd = std::sqrt(dx * dx + dz * dz);
        const int gap = GetAngleDistance(static_cast<Angle>(GloombAngleOf(dx, dz)), static_cast<Angle>(boss->work->rotation[1]));
        if (current == EyeFollow) return hd <= 300.0f ? EyeFollow : EyeIdle;
        if (current == EyeIdle) return hd < 200.0f && gap < 12288 ? EyeFollow : EyeIdle;
        return EyeIdle;
    }
    case 4: return EyeFollow;
    case 5:
    case 11: return EyeSpin;
    default: return EyeCentred;
    }
}

void EyeExec(Task* eye) {
    GloombEyeWork* e = EyeOf(eye);
    TaskWork* w = eye->work;
    Task* boss = eye->parent;
    if (!e || !w || GameFreeze) return;
    switch (w->mode) {
    case EyeIdle: {
        e->a = e->b + Trunc(kwGetSine(static_cast<Angle>(e->phase)) * 6144.0f);
        w->rotation[0] = Trunc(e->r * kwGetSine(static_cast<Angle>(e->a)));
        w->rotation[2] = Trunc(e->r * kwGetCosine(static_cast<Angle>(e->a)));
        e->phase += 768;
        break;
    }
    case EyeFollow: {
        std::int32_t yaw, pitch;
        EyeAim(boss, e, &yaw, &pitch);
        e->a = StepAngleToward(static_cast<Angle>(yaw), 128, static_cast<Angle>(e->a));
        w->rotation[0] = Trunc(e->r * kwGetSine(static_cast<Angle>(e->a)));
        w->rotation[2] = Trunc(static_cast<float>(std::min(pitch, e->r)) * kwGetCosine(static_cast<Angle>(e->a)));
        break;
    }
    case EyeCentred:
        w->rotation[0] = w->rotation[2] = 0;
        e->a = 0;
        break;
    case EyeSpin:
        e->a = e->phase;
        w->rotation[0] = Trunc(e->r * kwGetSine(static_cast<Angle>(e->a)));
        w->rotation[2] = Trunc(e->r * kwGetCosine(static_cast<Angle>(e->a)));
        e->phase += e->side ? 1024 : -1024;
        break;
    default: {
        e->r = StepAngleToward(static_cast<Angle>(e->targetR), 128, static_cast<Angle>(e->r));
        e->a = StepAngleToward(static_cast<Angle>(e->targetA), 128, static_cast<Angle>(e->a));
        w->rotation[0] = Trunc(e->r * kwGetSine(static_cast<Angle>(e->a)));
        w->rotation[2] = Trunc(e->r * kwGetCosine(static_cast<Angle>(e->a)));
        if (e->r == e->targetR) w->mode = e->pending;
        break;
    }
    }
    if (w->mode != EyeTransition) EyeStart(eye, EyeChoice(boss, w->mode), boss);
    if (e->node) {
        e->node->angles[0] = w->rotation[0];
        e->node->angles[1] = w->rotation[1];
        e->node->angles[2] = w->rotation[2];
    }
}

void EyeDestroy(Task* eye) {
    GloombEyeWork* e = EyeOf(eye);
    if (!e) return;
    // The shared model gets its own angles back.
    if (e->node)
        for (int i = 0; i < 3; ++i) e->node->angles[i] = e->saved[i];
    MemFree(e, EyeSource, 127);
    eye->userData.pointer = nullptr;
}

} // namespace

Task* GloombEyeCreate(Task* boss, int side) {
    if (!boss || side < 0 || side > 1) return nullptr;
    Task* eye = TaskCreateChild(TaskWithWork, EyeExec, boss);
    if (!eye) return nullptr;
    auto* e = static_cast<GloombEyeWork*>(MemCalloc(1, sizeof(GloombEyeWork), EyeSource, 127));
    if (!e || !eye->work) {
        if (e) MemFree(e, EyeSource, 127);
        TaskFree(eye);
        return nullptr;
    }
    *e = GloombEyeWork{};
    eye->name = "GloombEye";
    eye->userData.pointer = e;
    eye->destructor = EyeDestroy;
    e->side = static_cast<std::uint8_t>(side);
    e->node = &GloomsbyModel().nodes[GloombFirstPointNode + (side ? GloombPointE2 : GloombPointE1)];
    for (int i = 0; i < 3; ++i) e->saved[i] = e->node->angles[i];
    eye->work->rotation[0] = e->node->angles[0];
    eye->work->rotation[2] = e->node->angles[2];
    eye->work->mode = EyeIdle;
    e->r = 6144;
    e->b = side ? 2048 : -2048;
    return eye;
}

void GloombEyeCentre(Task* eye) {
    if (!eye || !eye->work || eye->work->mode == EyeCentred || eye->work->mode == EyeTransition) return;
    EyeStart(eye, EyeCentred, eye->parent);
}

int GloombEyeMode(const Task* eye) { return eye && eye->work ? eye->work->mode : -1; }

// ---- Glow ----------------------------------------------------------------------------------------

namespace {

struct GloombGlowWork {
    GloombGlowDesc desc;
    std::int32_t step, phase;
    float value;
};

Task* GloombGlowTask = nullptr;

GloombGlowWork* GlowOf(Task* task) { return task ? static_cast<GloombGlowWork*>(task->userData.pointer) : nullptr; }

// The glowing channel: the third byte of the mouth's colour.
void GlowWrite(std::uint8_t value) {
    std::uint32_t& colour = GloomsbyModel().mouth.colours[0];
    colour = (colour & ~0x0000FF00u) | (static_cast<std::uint32_t>(value) << 8);
}

void GlowExec(Task* task) {
    GloombGlowWork* g = GlowOf(task);
    if (!g || GameFreeze) return;
    g->value = GloombGlowStep(g->desc, g->step, &g->phase);
    GlowWrite(static_cast<std::uint8_t>(g->value));
}

void GlowDestroy(Task* task) {
    GloombGlowWork* g = GlowOf(task);
    if (g) {
        GlowWrite(static_cast<std::uint8_t>(g->desc.rest));
        MemFree(g, "gloomb_glow", 1);
    }
    task->userData.pointer = nullptr;
    if (GloombGlowTask == task) GloombGlowTask = nullptr;
}

} // namespace

float GloombGlowStep(const GloombGlowDesc& d, std::int32_t step, std::int32_t* phase) {
    *phase += step;
    if (*phase > 0x10000) *phase -= 0x10000;
    const float half = (d.high - d.low) * 0.5f;
    const float value = d.low + half + kwGetSine(static_cast<Angle>(*phase)) * half;
    return std::clamp(value, d.low, d.high);
}

Task* GloombGlowCreate(Task* boss, const GloombGlowDesc* desc) {
    if (GloombGlowTask || !boss) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, GlowExec, boss);
    if (!task) return nullptr;
    auto* g = static_cast<GloombGlowWork*>(MemCalloc(1, sizeof(GloombGlowWork), "gloomb_glow", 1));
    if (!g) {
        TaskFree(task);
        return nullptr;
    }
    *g = GloombGlowWork{};
    g->desc = desc ? *desc : GloombGlowDesc{};
    g->step = g->desc.period > 0 ? 65536 / g->desc.period : 0;
    g->phase = -16384;
    g->value = g->desc.low;
    task->name = "GloombGlow";
    task->userData.pointer = g;
    task->destructor = GlowDestroy;
    GloombGlowTask = task;
    return task;
}
