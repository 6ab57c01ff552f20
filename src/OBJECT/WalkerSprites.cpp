// The walkers' small effects: drifting sprites (gun and bazooka smoke, launch
// puffs, hover dust, landing puffs), the explosion sprite and the boosters'
// jet flames; and the task makers every walker effect is built with.
#include "src/OBJECT/WalkerFx.h"

#include "graphics/kw/KwObjectTree.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"

#include <cstring>

namespace {

constexpr const char* WalkerSpritesFile = "WalkerSprites.cpp";

// The record hung in the task's fourth work slot (the task frees it).
bool WalkerEffWorkAttach(Task* task, int line) {
    // The record is zero-filled, so fields a caller leaves unset start at 0. When the allocation
    // fails the task is freed here, so on false the caller must drop its pointer and must not free
    // it again. The line argument just tells the three makers' allocations apart.
    if (!task) return false;
    auto* work = static_cast<WalkerEffWork*>(MemCalloc(1, sizeof(WalkerEffWork), WalkerSpritesFile, line));
    if (!work) {
        TaskFree(task);
        return false;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(work);
    return true;
}

// ---- Sprites ----

void WalkerSpriteDraw(Task* task) {
    // The textures are looked up on every draw from the player number, so a sprite stops drawing
    // as soon as that player has no walker work. The timer picks the frame, one step every four
    // updates: kind 21 at timer 13 shows 21 + 13 / 4 = 24.
    const WalkerEffWork* w = WalkerEffOf(task);
    KwTexList* list = w ? WalkerFxEffectTextures(w->player) : nullptr;
    if (!list) return;
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 5);
    kwSetTextureList(list);
    kwSetTextureIndex(w->kind + w->timer / 4);
    WalkerFxBillboard(w->position, w->scale);
    EffFogSwitch(true);
}

// Moves first and slows afterwards, so the first step uses the full starting velocity. Over its 32
// moves the sprite travels about 16 times that velocity, since 1 + 0.95 + 0.95² and so on sums to
// 16.1.
void WalkerSpriteExec(Task* task) {
    WalkerEffWork* w = WalkerEffOf(task);
    if (!w || WalkerFxStageOver()) {
        // The draw callback goes before the task is marked, so nothing is drawn for it between the
        // marking and the actual release.
        task->displayLate = nullptr;
        return TaskMarkFree(task);
    }
    w->position = EffAdd(w->position, w->velocity);
    if (++w->timer < 32) w->velocity = EffScale(w->velocity, 0.95f);
    else TaskMarkFree(task);
}

// Fills the whole record before the draw callback is set. If no task can be had the puff is simply
// left out, and callers are not told. The player number serves just to find the textures; the
// sprite is not tied to the player's task.
void WalkerSprite(int player, int base, const KwVector& position, const KwVector& velocity, float scale) {
    Task* task = WalkerEffSpriteTaskCreate(WalkerSpriteExec);
    if (!task) return;
    WalkerEffWork* w = WalkerEffOf(task);
    w->kind = static_cast<std::uint8_t>(base);
    w->player = static_cast<std::uint8_t>(player);
    w->timer = 0;
    w->position = position;
    w->velocity = velocity;
    w->scale = scale;
    task->displayLate = WalkerSpriteDraw;
}

KwVector WalkerUnit(const KwVector& v) { return EffToLength(v, 1.0f); }
// Read afresh on every call, so puffs follow the gravity in force at the moment they are made.
KwVector WalkerGravity() { return {Gravity.direction.x, Gravity.direction.y, Gravity.direction.z}; }

void WalkerBazookaSmokeEffect(int player, const KwVector* velocity, const KwVector* muzzle) {
    if (!velocity || !muzzle) return;
    // The first puff uses the unit direction, so its place and drift do not depend on the shot's
    // speed, while the second takes a fifth of the real velocity. With velocity (0, 0, 3) the
    // first starts 15 units behind the muzzle and drifts at z -0.7, and the second starts at the
    // muzzle and moves at z 0.6.
    const KwVector n = WalkerUnit(*velocity);
    const KwVector at = EffSub(*muzzle, EffScale(n, 15.0f));
    const KwVector back = EffScale(n, -0.7f);
    WalkerSprite(player, 21, at, back, 0.3f);
    PowderCreate(8, &at, &back, player);
    WalkerSprite(player, 13, *muzzle, EffScale(*velocity, 0.2f), 0.2f);
}

void WalkerGunSmokeEffect(int player, const KwVector* direction, const KwVector* position) {
    if (!direction || !position) return;
    // The direction is used at its given length, so a longer vector gives faster smoke. The last
    // two sprites share the forward drift but part along the gravity line, one against it and one
    // with it.
    const KwVector d = *direction;
    const KwVector g = WalkerGravity();
    const KwVector drift = EffScale(d, 0.2f);
    WalkerSprite(player, 21, *position, drift, 0.2f);
    PowderCreate(8, position, &drift, player);
    WalkerSprite(player, 13, *position, EffSub(EffScale(d, 0.05f), EffScale(g, 0.08f)), 0.3f);
    WalkerSprite(player, 13, *position, EffAdd(EffScale(d, 0.05f), EffScale(g, 0.08f)), 0.3f);
}

void WalkerLaunchPuffEffect(int player, const KwVector* velocity, const KwVector* position) {
    if (!velocity || !position) return;
    // Taking away a little gravity makes the puff rise relative to the shot's own velocity.
    WalkerSprite(player, 5, *position, EffSub(*velocity, EffScale(WalkerGravity(), 0.08f)), 0.15f);
}

void WalkerLandingPuffsEffect(const KwVector* foot, int player, const KwVector* direction) {
    if (!foot || !direction) return;
    // Each puff draws its own speed, between 0.35 and 0.5 of the direction, so the two separate
    // instead of lying on top of each other.
    for (int i = 0; i < 2; ++i) WalkerSprite(player, 5, *foot, EffScale(*direction, 0.35f + 0.15f * EffRandom()), 0.2f);
}

void WalkerHoverDustEffect(const GroundProbe* probe, const KwVector* position, int player) {
    if (!probe || !position) return;
    // This point differs from the position in y alone, so the length below is plain height over
    // the ground. At y 50 over ground at 15 the height is 35, which gives one small puff; up to 30
    // gives two larger ones, and above 40 none.
    const KwVector ground = {position->x, probe->heightBelow, position->z};
    const float h = EffLength(EffSub(*position, ground));
    if (h > 40.0f) return;
    const int puffs = h <= 30.0f ? 2 : 1;
    const float scale = h <= 30.0f ? 0.3f : 0.2f;
    // The matrix stack serves as scratch space here and nothing is drawn with it. Past this push
    // the code must reach the pop at the end.
    if (!kwPushMatrixStack()) return;
    EffMatrixIdentity();
    KwMatrix* m = kwGetCurrentMatrix();
    // The ground's tilt goes in before the turn about y, so every outward direction found below
    // lies in the plane of the slope and the dust spreads along it.
    if (probe->angleZ) kwRotateMatrixZ(m, probe->angleZ);
    if (probe->angleX) kwRotateMatrixX(m, probe->angleX);
    for (int i = 0; i < puffs; ++i) {
        // The matrix is not reset between puffs, so the second random turn adds to the first. The
        // heading is still random.
        const auto turn = static_cast<Angle>(65536.0f * EffRandom());
        if (turn) kwRotateMatrixY(m, turn);
        const KwVector out = EffMatrixDirection({1.0f, 0.0f, 0.0f});
        // The puff starts 6 units out and moves on in the same direction at 1 unit per update,
        // away from the point under the walker.
        WalkerSprite(player, 5, EffAdd(ground, EffScale(out, 6.0f)), out, scale);
    }
    kwPopMatrixStack();
}

// ---- Explosion sprite ----

void WalkerExplosionDraw(Task* task) {
    const WalkerEffWork* w = WalkerEffOf(task);
    KwTexList* list = w ? WalkerFxEffectTextures(w->player) : nullptr;
    if (!list) return;
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 1);
    kwSetTextureList(list);
    // The picture advances on every update. The step ends the task once the timer passes 15, so
    // the frames run from 33 to 48.
    kwSetTextureIndex(w->kind + w->timer);
    // With the scale of 0.25 the half side comes to 16 * 0.5 * 0.25 = 2 units. The roll was drawn
    // at creation and holds for the sprite's whole life.
    WalkerFxBillboard(w->position, 0.5f * w->scale, 16.0f, 0xFFFFFFFFu, w->extra);
    kwSetAlphaBlend(1, 4, 5);
    EffFogSwitch(true);
}

void WalkerExplosionExec(Task* task) {
    WalkerEffWork* w = WalkerEffOf(task);
    // The order of the tests matters: the record must be known to exist before its timer is
    // raised.
    if (!w || ++w->timer > 15 || WalkerFxStageOver()) {
        task->displayLate = nullptr;
        TaskMarkFree(task);
    }
}

void WalkerExplosionSpriteEffect(const KwVector* position, int player) {
    if (!position) return;
    Task* task = WalkerEffSpriteTaskCreate(WalkerExplosionExec);
    if (!task) return;
    WalkerEffWork* w = WalkerEffOf(task);
    w->kind = 33;
    w->player = static_cast<std::uint8_t>(player);
    w->timer = 0;
    w->position = *position;
    // The explosion's step does not read the velocity, so the sprite stays where it was made.
    w->velocity = {0.0f, 0.0f, 0.0f};
    w->scale = 0.25f;
    w->extra = static_cast<std::int32_t>(65536.0f * EffRandom());
    task->displayLate = WalkerExplosionDraw;
}

// ---- Jet flames ----
// TaskWork: mode the kind, subMode the player, id the frame, timer, rotation
// the velocity (three floats), position, scale x intensity, y fade, z size.

KwVector WalkerJetVelocity(const TaskWork* w) {
    // The rotation slots hold the raw bits of three floats here, not angles. They must be copied
    // as bytes, because reading them as Angle values and converting would give nonsense.
    KwVector v;
    std::memcpy(&v, w->rotation, sizeof v);
    return v;
}

void WalkerJetDraw(Task* task) {
    const TaskWork* w = task->work;
    KwTexList* list = w ? WalkerFxEffectTextures(w->subMode) : nullptr;
    if (!list) return;
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 1);
    kwSetTextureList(list);
    kwSetTextureIndex(29 + w->id);
    // The remaining intensity goes into all four bytes, so colour and alpha fade together: 0.5
    // gives 127, or 0x7F7F7F7F.
    const auto c = static_cast<std::uint32_t>(std::clamp(w->scale.x, 0.0f, 1.0f) * 255.0f);
    WalkerFxBillboard({w->position.x, w->position.y, w->position.z}, w->scale.z, 16.0f,
                      (c << 24) | (c << 16) | (c << 8) | c);
    kwSetAlphaBlend(1, 4, 5);
    EffFogSwitch(true);
}

} // namespace

void WalkerJetExecutor(Task* task) {
    TaskWork* w = task->work;
    if (!w) return TaskMarkFree(task);
    // A flame that hangs under a player's task skips the range check; one without a parent is
    // tested and stops here when the check reports true.
    if (!task->parent && ObjectRangeCheck(task, 168100.0f)) return;
    if (WalkerFxStageOver() || w->scale.x <= 0.05f) {
        task->displayLate = nullptr;
        return TaskMarkFree(task);
    }
    // Tested after the end conditions, so a frozen player's flame hangs still and keeps its
    // brightness, yet still goes when the stage is over.
    if (WalkerFxFrozen(w->subMode)) return;
    // At kind 0's fade of 0.17 the intensity runs 0.83, 0.66, 0.49, 0.32, 0.15, 0, and the seventh
    // update ends the flame.
    w->scale.x = std::max(0.0f, w->scale.x - w->scale.y);
    const KwVector v = WalkerJetVelocity(w);
    w->position = {w->position.x + v.x, w->position.y + v.y, w->position.z + v.z};
    ++w->timer;
}

namespace {

void WalkerJetEffect(const KwVector* position, int player, int kind, const KwVector* velocity, float size) {
    if (!position || !velocity) return;
    // With a player task the flame becomes its child; without one it runs as a task of its own,
    // which is what the step's range check looks for.
    Task* owner = PlayerTaskAt(player);
    Task* task = owner ? TaskCreateChild(TaskWithWork, WalkerJetExecutor, owner)
                       : EffTaskNew(3, "WalkerJetExecutor", WalkerJetExecutor);
    if (!task) return;
    if (!task->work) return TaskFree(task);
    TaskWork* w = task->work;
    w->mode = static_cast<std::uint8_t>(kind);
    w->subMode = static_cast<std::uint8_t>(player);
    // The factor just under 4 keeps the result within 0 to 3 even at the top of the random range.
    // The frame is then fixed for this flame.
    w->id = static_cast<std::uint8_t>(3.99f * EffRandom());
    w->timer = 0;
    std::memcpy(w->rotation, velocity, sizeof *velocity);
    w->position = {position->x, position->y, position->z};
    w->scale.x = 1.0f;
    // Per kind, y is the intensity lost on each update and z the billboard scale. The size
    // argument counts for kind 3 alone.
    switch (kind) {
    case 0: w->scale.y = 0.17f, w->scale.z = 0.12f + 0.03f * EffRandom(); break;
    case 1: w->scale.y = 0.12f, w->scale.z = 0.27f + 0.05f * EffRandom(); break;
    case 3: w->scale.y = 0.25f, w->scale.z = (0.12f + 0.03f * EffRandom()) * size; break;
    default: w->scale.y = 0.1f, w->scale.z = 0.15f + 0.04f * EffRandom(); break;
    }
    task->destructor = EmptyFunc;
    task->displayLate = WalkerJetDraw;
}

} // namespace

// ---- Task makers and shared helpers ----

Task* WalkerEffTaskCreate() {
    Task* task = TaskCreate(3, WalkerTracerStep, "exec");
    // On failure the attach step has already freed the task, so returning null is all that is left
    // to do.
    return WalkerEffWorkAttach(task, 40) ? task : nullptr;
}

Task* WalkerEffSpriteTaskCreate(TaskFunc exec) {
    Task* task = TaskCreate(5, exec, "exec");
    return WalkerEffWorkAttach(task, 41) ? task : nullptr;
}

Task* WalkerEffChildCreate(Task* parent, TaskFunc exec) {
    Task* task = parent ? TaskCreateChild(TaskWithWork, exec, parent) : TaskCreateWithWork(3, "exec", exec, TaskWithWork);
    // Checked before the record is attached, so a caller that gets a task back may use both
    // task->work and the effect record without testing them.
    if (task && !task->work) {
        TaskFree(task);
        return nullptr;
    }
    return WalkerEffWorkAttach(task, 42) ? task : nullptr;
}

WalkerWork* WalkerFxWalkerAt(int player) {
    // The gate for the cast below: the work is treated as a WalkerWork just for character ids 6
    // and 7. Negative and too large player numbers give null, which lets callers pass -1 for
    // nobody.
    if (player < 0 || player >= PlayerArraySize) return nullptr;
    CharacterWork* cw = PlayerCharacterWorks[player];
    if (!cw || (cw->characterId != 6 && cw->characterId != 7)) return nullptr;
    return static_cast<WalkerWork*>(cw);
}

KwTexList* WalkerFxEffectTextures(int player) {
    const WalkerWork* ww = WalkerFxWalkerAt(player);
    return ww ? reinterpret_cast<KwTexList*>(ww->sharedTextures) : nullptr;
}

KwTexList* WalkerFxModelTextures(int player) {
    const WalkerWork* ww = WalkerFxWalkerAt(player);
    return ww ? reinterpret_cast<KwTexList*>(ww->bodyTextures) : nullptr;
}

void WalkerFxBillboard(const KwVector& position, float scale, float half, std::uint32_t colour, Angle roll) {
    if (!kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, position.x, position.y, position.z);
    kwScaleCurrentMatrix(scale, scale, scale);
    // The camera's angles turn the square to face the viewer. The roll comes last, so it spins the
    // picture within its own plane. The half side on screen is half * scale in world units.
    const KwAngles camera = EffCameraAngles();
    if (camera.z) kwRotateMatrixZ(m, camera.z);
    if (camera.y) kwRotateMatrixY(m, camera.y);
    if (camera.x) kwRotateMatrixX(m, camera.x);
    if (roll) kwRotateMatrixZ(m, roll);
    // Strip order: top left, bottom left, top right, bottom right, so that the two triangles share
    // the middle edge.
    const KwTexturedVertex square[4] = {{-half, half, 0.0f, 0.0f, 0.0f, colour},
                                        {-half, -half, 0.0f, 0.0f, 1.0f, colour},
                                        {half, half, 0.0f, 1.0f, 0.0f, colour},
                                        {half, -half, 0.0f, 1.0f, 1.0f, colour}};
    kwDrawTexturedStrip(square, 4);
    kwPopMatrixStack();
}

bool WalkerFxStageOver() { return StageCleared != 0; }

// The bounds come first because shifting by a negative or too large count is undefined. A player
// outside 0 to 7 counts as not frozen.
bool WalkerFxFrozen(int player) { return player >= 0 && player < 8 && (FrozenPlayersMask & (1u << player)); }

KwObject* WalkerFxPlayerModel(int n) { return PlayerSlotModel(n); }

void WalkerFxDrawModel(KwObject* model) {
    if (!model) return;
    kwResetChunkDrawState();
    kwDrawChunkObject(model);
}

void WalkerSpritesConnect() {
    // The effect functions are local to this file, so these hooks are the way in for other code
    // and must be set before a walker effect is asked for.
    WalkerEffectHooks.bazookaSmoke = WalkerBazookaSmokeEffect;
    WalkerEffectHooks.gunSmoke = WalkerGunSmokeEffect;
    WalkerEffectHooks.launchPuff = WalkerLaunchPuffEffect;
    WalkerEffectHooks.hoverDust = WalkerHoverDustEffect;
    WalkerEffectHooks.landingPuffs = WalkerLandingPuffsEffect;
    WalkerEffectHooks.explosionSprite = WalkerExplosionSpriteEffect;
    WalkerEffectHooks.jet = WalkerJetEffect;
}
