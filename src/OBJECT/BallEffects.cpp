// The speed family's ball effects: after-images around the spinning body, the
// jump flash and the homing burst, the stretched dash trail between the
// body's last and current place, and the small fire sprites.
#include "src/OBJECT/SpeedFx.h"

#include "graphics/kw/KwObjectTree.h"
#include "src/figure/tavik/Tavik.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"

#include <cstring>

namespace {

constexpr const char* BallEffectsFile = "BallEffects.cpp";

Angle BallRandomTurn() { return static_cast<Angle>(static_cast<std::int32_t>(65536.0f * EffRandom())); }

// The ball model and a one-texture window on the first or the second ball texture.
void BallWorkSetUp(SpeedEffWork* e) {
    const SpeedChoice c = SpeedChoiceFor(e->player);
    e->model = SpeedModel(c.ballModel);
    KwTexList* list = SpeedList(c.list);
    e->window = {list->textures + SpeedTexBall + (EffRandom() < 0.5f ? 0 : 1), 1};
}

void BallDrawStart(const SpeedEffWork* e) {
    EffFogSwitch(false);
    kwSetTextureList(const_cast<KwTexList*>(&e->window));
}

void BallDrawEnd() {
    kwPopMatrixStack();
    EffFogSwitch(true);
}

void BallTurnLikePlayer(KwMatrix* m, const TaskWork* w) {
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixY(m, static_cast<Angle>(-w->rotation[1]));
}

// The spin charge's after-image: tilted and stretched like the spinning body.
void BallAfterimageSpinDraw(Task* task) {
    const SpeedEffWork* e = SpeedEffOf(task);
    const TaskWork* w = PlayerTaskWorkAt(e->player);
    if (!e->model || !w || !kwPushMatrixStack()) return;
    BallDrawStart(e);
    KwMatrix* m = kwGetCurrentMatrix();
    const KwVector at = EffAdd(SpeedEffectPoint(e->player), e->point);
    kwTranslateMatrix(m, at.x, at.y, at.z);
    BallTurnLikePlayer(m, w);
    kwTranslateMatrix(m, 0.0f, -1.0f, 0.0f);
    kwRotateMatrixZ(m, static_cast<Angle>(-0x2000));
    kwRotateMatrixY(m, static_cast<Angle>(0x8000));
    kwScaleCurrentMatrix(0.7f, 1.1f, 0.8f);
    kwScaleCurrentMatrix(e->scale, e->scale, e->scale);
    SpeedDrawModel(e->model);
    BallDrawEnd();
}

// The running after-image: random Z and X turns and the player's heading.
void BallAfterimageDraw(Task* task) {
    const SpeedEffWork* e = SpeedEffOf(task);
    const TaskWork* w = PlayerTaskWorkAt(e->player);
    if (!e->model || !w || !kwPushMatrixStack()) return;
    BallDrawStart(e);
    KwMatrix* m = kwGetCurrentMatrix();
    const KwVector at = EffAdd(SpeedEffectPoint(e->player), e->point);
    kwTranslateMatrix(m, at.x, at.y, at.z);
    kwRotateMatrixZ(m, static_cast<Angle>(e->life & 0xFFFF));
    kwRotateMatrixX(m, static_cast<Angle>(e->life >> 16));
    kwRotateMatrixY(m, static_cast<Angle>(-w->rotation[1]));
    kwScaleCurrentMatrix(e->scale, e->scale, e->scale);
    SpeedDrawModel(e->model);
    BallDrawEnd();
}

// The flash and the burst: at their point, unturned.
void BallFlashDraw(Task* task) {
    const SpeedEffWork* e = SpeedEffOf(task);
    if (!e->model || !kwPushMatrixStack()) return;
    BallDrawStart(e);
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, e->point.x, e->point.y, e->point.z);
    kwScaleCurrentMatrix(e->scale, e->scale, e->scale);
    SpeedDrawModel(e->model);
    BallDrawEnd();
}

// Scale falls by `step`; the task ends at zero or below (within the
// rounding of the steps, so that 3.0 in steps of 0.3 ends at the tenth).
void BallShrink(Task* task, float step) {
    SpeedEffWork* e = SpeedEffOf(task);
    e->scale -= step;
    if (e->scale <= 1e-4f) {
        task->displayLate = nullptr;
        TaskMarkFree(task);
    }
}

// A small random offset from the body point: a unit step turned at random.
KwVector BallRandomOffset() {
    const float a = 6.2831853f * EffRandom(), b = 3.1415927f * (EffRandom() - 0.5f);
    return {std::cos(b) * std::sin(a), std::sin(b), std::cos(b) * std::cos(a)};
}

void BallStart(Task* task, TaskFunc exec, TaskFunc draw, float scale) {
    SpeedEffWork* e = SpeedEffOf(task);
    if (!e) return;
    BallWorkSetUp(e);
    e->scale = scale;
    task->exec = exec;
    task->displayLate = draw;
}

void BallAfterimageStart(Task* task) {
    if (!SpeedEffOf(task)) return;
    SpeedEffOf(task)->point = BallRandomOffset();
    BallStart(task, BallAfterimageExec, BallAfterimageSpinDraw, 1.4f);
}

// A plain jump's caller clears the counter: that flash counts its three updates;
// any other runs until its slower shrink ends it.
void BallFlashStart(Task* task) {
    SpeedEffWork* e = SpeedEffOf(task);
    if (!e) return;
    const bool counted = e->counter == 0;
    e->point = SpeedBodyCentre(e->player);
    BallStart(task, counted ? BallFlashShortExec : BallFlashLongExec, BallFlashDraw, 1.2f);
}

void BallBurstStart(Task* task) {
    SpeedEffWork* e = SpeedEffOf(task);
    if (!e) return;
    e->point = SpeedBodyCentre(e->player);
    BallStart(task, BallBurstExec, BallFlashDraw, 3.0f);
}

void BallAfterimageEffect(int player) {
    Task* task = SpeedEffTaskCreate(BallAfterimageExec);
    if (!task) return;
    SpeedEffWork* e = SpeedEffOf(task);
    e->player = static_cast<std::uint8_t>(player);
    e->point = BallRandomOffset();
    e->life = static_cast<std::int32_t>(static_cast<std::uint32_t>(BallRandomTurn()) |
                                        (static_cast<std::uint32_t>(BallRandomTurn()) << 16));
    BallStart(task, BallAfterimageExec, BallAfterimageDraw, 1.2f);
}

// ---- Dash trail ----

// The trail's own copy of the dash object: node, model, vertex and polygon lists.
struct DashCopy {
    KwObject node;
    KwModel model;
};

void DashTrailFree(Task* task) {
    SpeedEffWork* e = SpeedEffOf(task);
    if (!e || !e->model) return;
    auto* copy = reinterpret_cast<DashCopy*>(e->model);
    MemFree(copy->model.vertexList, BallEffectsFile, 190);
    MemFree(copy->model.polygonList, BallEffectsFile, 191);
    MemFree(copy, BallEffectsFile, 192);
    e->model = nullptr;
}

// A copy of the dash object's first node that the trail may rewrite; null when
// the object is missing or its lists' lengths are not known.
DashCopy* DashCopyMake(int modelNumber) {
    const KwObject* source = SpeedModel(modelNumber);
    const auto* model = source ? static_cast<const KwModel*>(kwNodeConsoleModel(source)) : nullptr;
    if (!model || !model->vertexList || !model->polygonList || model->vertexWords < 3 || !model->polygonWords)
        return nullptr;
    auto* copy = static_cast<DashCopy*>(MemCalloc(1, sizeof(DashCopy), BallEffectsFile, 200));
    auto* vertices = static_cast<std::uint32_t*>(MemAlloc(model->vertexWords * 4u, BallEffectsFile, 201));
    auto* polygons = static_cast<std::uint16_t*>(MemAlloc(model->polygonWords * 2u, BallEffectsFile, 202));
    if (!copy || !vertices || !polygons) {
        MemFree(copy, BallEffectsFile, 204);
        MemFree(vertices, BallEffectsFile, 205);
        MemFree(polygons, BallEffectsFile, 206);
        return nullptr;
    }
    std::memcpy(vertices, model->vertexList, model->vertexWords * 4u);
    std::memcpy(polygons, model->polygonList, model->polygonWords * 2u);
    copy->model = *model;
    copy->model.vertexList = vertices;
    copy->model.polygonList = polygons;
    // The rewritten vertices are in the world: the node adds no move of its own.
    copy->node = KwObject{};
    copy->node.flags = source->flags;
    copy->node.model = &copy->model;
    copy->node.scale = {1.0f, 1.0f, 1.0f};
    copy->node.form = source->form;
    return copy;
}

// The first vertex chunk's positions: the first half of its vertices is the
// trail's first ring, the second half the second. Rewritten from model space
// into the world: stretched along X by the scale, X turned onto the heading
// and elevation of `along`, moved to `at`.
void DashRingPlace(DashCopy* copy, int ring, const KwVector& at, const KwVector& along, float scale) {
    std::uint32_t* words = copy->model.vertexList;
    const std::uint32_t size = copy->model.vertexWords;
    const std::uint32_t chunkWords = words[0] >> 16;
    const std::uint32_t count = words[1] >> 16;
    if (count < 2 || chunkWords < 1 || chunkWords + 1 > size) return;
    const std::uint32_t stride = (chunkWords - 1) / count;
    if (stride < 3) return;
    const KwVector ex = EffToLength(along, 1.0f);
    KwVector up = {0.0f, 1.0f, 0.0f};
    if (std::fabs(ex.y) > 0.999f) up = {1.0f, 0.0f, 0.0f};
    const float k = ex.x * up.x + ex.y * up.y + ex.z * up.z;
    const KwVector ey = EffToLength(EffSub(up, EffScale(ex, k)), 1.0f);
    const KwVector ez = {ex.y * ey.z - ex.z * ey.y, ex.z * ey.x - ex.x * ey.z, ex.x * ey.y - ex.y * ey.x};
    const std::uint32_t first = ring == 0 ? 0 : count / 2, last = ring == 0 ? count / 2 : count;
    for (std::uint32_t i = first; i < last; ++i) {
        float* v = reinterpret_cast<float*>(words + 2 + i * stride);
        const KwVector local = {v[0] * scale, v[1], v[2]};
        const KwVector world =
            EffAdd(at, EffAdd(EffScale(ex, local.x), EffAdd(EffScale(ey, local.y), EffScale(ez, local.z))));
        v[0] = world.x, v[1] = world.y, v[2] = world.z;
    }
}

// The speed family's effect bits: an after-image was shown in the last two updates.
bool DashBallShownLately(int player) {
    const CharacterWork* cw = SpeedCharacter(player);
    if (!cw || (cw->characterId != 0 && cw->characterId != 1)) return false;
    const auto* tw = static_cast<const TavikWork*>(cw);
    return (tw->effectHistory & 6) == 6;
}

void DashTrailDraw(Task* task) {
    SpeedEffWork* e = SpeedEffOf(task);
    if (!e || !e->model || e->counter < 1) return;
    KwTexList* list = SpeedList(SpeedChoiceFor(e->player).list);
    e->window = {list->textures + SpeedTexDash + DashTrailTexture(e->mode, e->counter) - 1, 1};
    EffFogSwitch(false);
    kwSetTextureList(&e->window);
    SpeedDrawModel(&reinterpret_cast<DashCopy*>(e->model)->node);
    EffFogSwitch(true);
}

void DashTrailEnd(Task* task) {
    task->displayLate = nullptr;
    TaskMarkFree(task);
}

void DashTrailEffect(int player) {
    Task* task = SpeedEffTaskCreate(DashTrailExec);
    if (!task) return;
    SpeedEffWork* e = SpeedEffOf(task);
    e->player = static_cast<std::uint8_t>(player);
    e->counter = 0;
    e->mode = 0;
    DashCopy* copy = DashCopyMake(SpeedChoiceFor(player).dashModel);
    if (!copy) return TaskFree(task);
    e->model = &copy->node;
    e->point = SpeedBodyCentre(player);
    task->destructor = DashTrailFree;
    task->displayLate = DashTrailDraw;
}

// ---- Fire sprites ----

void FireSpriteDraw(Task* task) {
    const SpeedEffWork* e = SpeedEffOf(task);
    if (!e || !kwPushMatrixStack()) return;
    EffFogSwitch(false);
    SpeedSpriteDraw(SpeedLeadOrRivalList(e->player), SpeedTexFire + 1 + e->counter / 2, e->position, e->scale,
                    e->scale, 0, 0x30);
    kwPopMatrixStack();
    EffFogSwitch(true);
}

void FireSpriteEffect(int player) {
    Task* task = SpeedEffTaskCreate(FireSpriteExec);
    if (!task) return;
    SpeedEffWork* e = SpeedEffOf(task);
    e->player = static_cast<std::uint8_t>(player);
    e->counter = static_cast<std::int16_t>(static_cast<int>(4.0f * EffRandom()) & 3);
    const KwVector jitter = {3.0f * EffRandom() - 1.5f, 3.0f * EffRandom() - 1.5f, 3.0f * EffRandom() - 1.5f};
    e->position = EffAdd(SpeedEffectPoint(player), jitter);
    e->scale = 0.12f + 0.08f * EffRandom();
    const KwVector v = EffScale(SpeedPlayerVelocity(player), -0.3f);
    e->point = {v.x + 0.1f - 0.05f * EffRandom(), v.y + 0.1f - 0.05f * EffRandom(), v.z + 0.1f - 0.05f * EffRandom()};
    task->displayLate = FireSpriteDraw;
}

} // namespace

void BallAfterimageExec(Task* task) { BallShrink(task, 0.2f); }

void BallFlashShortExec(Task* task) {
    SpeedEffWork* e = SpeedEffOf(task);
    if (e->counter > 0) e->scale -= 0.3f;
    if (++e->counter >= 3) {
        task->displayLate = nullptr;
        TaskMarkFree(task);
    }
}

void BallFlashLongExec(Task* task) { BallShrink(task, 0.1f); }
void BallBurstExec(Task* task) { BallShrink(task, 0.3f); }

int DashTrailTexture(int mode, int k) {
    if (mode == 2) {
        if (k <= 1) return 1;
        if (k == 2) return 13;
        if (k <= 10) return 14;
        return std::min(23, k + 4);
    }
    if (k <= 1) return 1;
    if (k == 2) return 2;
    if (k <= 11) return 3;
    return std::min(12, k - 8);
}

void DashTrailExec(Task* task) {
    SpeedEffWork* e = SpeedEffOf(task);
    if (!e) return TaskMarkFree(task);
    if (e->counter >= 20) return DashTrailEnd(task);
    ++e->counter;
    if (e->mode == 2 && e->counter >= 19) return DashTrailEnd(task);
    auto* copy = reinterpret_cast<DashCopy*>(e->model);
    if (e->counter == 1) {
        const KwVector centre = SpeedBodyCentre(e->player);
        const KwVector along = EffSub(centre, e->point);
        const float scale = EffLength(along) * 0.125f;
        // Two places 40 apart or more are no dash but a jump of the body.
        if (scale >= 5.0f) return DashTrailEnd(task);
        DashRingPlace(copy, 0, e->point, along, scale);
        // The heading and the stretch the second ring follows.
        e->position = {along.x, along.y, along.z};
        e->scale = scale;
        e->mode = DashBallShownLately(e->player) ? 0 : 2;
        copy->model.centre = centre;
        copy->model.radius = 12.0f * scale;
    } else if (e->counter == 2) {
        DashRingPlace(copy, 1, SpeedBodyCentre(e->player), e->position, e->scale);
    }
}

void FireSpriteExec(Task* task) {
    SpeedEffWork* e = SpeedEffOf(task);
    if (!e || ++e->counter >= 14) {
        task->displayLate = nullptr;
        return TaskMarkFree(task);
    }
    SpeedDrift(e);
}

void BallEffectsConnect() {
    SpeedEffectHooks.afterimageInit = BallAfterimageStart;
    SpeedEffectHooks.flashInit = BallFlashStart;
    SpeedEffectHooks.burstInit = BallBurstStart;
    SpeedEffectHooks.afterimage = BallAfterimageEffect;
    SpeedEffectHooks.dashTrail = DashTrailEffect;
    SpeedEffectHooks.fireSprite = FireSpriteEffect;
}
