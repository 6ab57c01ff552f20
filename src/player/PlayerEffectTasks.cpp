// Small effect and sound tasks tied to a player: water ripples and splashes,
// the fading afterimage, delayed and looping sound effects.
#include "src/player/PlayerEffectInternal.h"
#include "src/player/PlayerInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/Object.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Scales the draw by 1/32768: a draw of 16384 gives 0.5, and a draw below 32768 stays under 1.
float EffectRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// The record must be the very one registered under its own player number. A null, out-of-range or
// replaced record gives -1, which the range checks of PlayerWaterRipple and PlayerSplash turn into
// no effect.
int EffectPlayerOf(const CharacterWork* cw) {
    const int p = cw ? cw->playerNumber : -1;
    return p >= 0 && p < PlayerArraySize && PlayerCharacterWorks[p] == cw ? p : -1;
}

} // namespace

// ---- Water -------------------------------------------------------------------------------------

void PlayerWaterRipple(int player, const KwVector& surface) {
    if (player < 0 || player >= PlayerArraySize || !StageHooks.waterRipple) return;
    const TaskWork* work = PlayerTaskWorks[player];
    const CharacterWork* cw = PlayerCharacterWorks[player];
    if (!work || !cw) return;
    if (surface.y > work->position.y + cw->physics.height) return;  // over the head: no ripple
    if (VecIsZero(cw->localVelocity)) return;
    // Only a draw above 0.85 goes on (27853 or more out of 32768), so a moving player leaves
    // scattered ripples and not one per call.
    if (EffectRandom() <= 0.85f) return;
    // Downward speed raises the first parameter: a local y velocity of -2 gives 0.04, +2 gives
    // 0.02.
    const KwVector parameters = {0.03f - 0.005f * cw->localVelocity.y, 0.0f, 0.85f};
    StageHooks.waterRipple(&surface, &parameters, 0.1f * cw->physics.collisionRadius);
}

void PlayerSplash(int player, const KwVector& position) {
    if (player < 0 || player >= PlayerArraySize || !StageHooks.splash) return;
    const CharacterWork* cw = PlayerCharacterWorks[player];
    Task* task = PlayerTasks[player];
    if (!cw || !task || !task->velocityWork) return;
    // At a speed of 1 or less there is neither splash nor sound.
    if (VecLength(cw->localVelocity) <= 1.0f) return;
    const float above = position.y - cw->groundHeight;
    float size = 0.0f;
    // With no ground found below (a pit, deep water) there is no height to
    // measure: the "height" against the no-ground mark would make a splash of
    // sixteen million drops. The characters sized by that height then make a
    // low splash.
    const bool groundBelow = cw->groundHeight > LandNoGround;
    // At 8 units or less above the ground, or for an id outside the cases, the size stays 0, yet
    // the hook is still called and the sound still requested.
    if (above > 8.0f) {
        switch (cw->characterId) {
        case 2: size = 0.8f; break;
        case 3: size = 2.0f; break;
        case 6:
        case 7: size = 3.0f; break;
        case 0:
        case 1:
        case 4:
        // A splash at y 30 over ground at 10 has size 20.
        case 5: size = groundBelow ? above : 0.0f; break;
        default: break;
        }
    }
    const float at[3] = {position.x, position.y, position.z};
    // The strength is half the speed in the velocity work, while the threshold above measured the
    // character's local velocity.
    StageHooks.splash(&position, nullptr, size, 0.5f * VecLength(PlayerVelocityOf(task->velocityWork)->velocity));
    SeRequestAt(0x7001, at, nullptr, 0, 0);
}

void PlayerEffectWaterRippleHook(CharacterWork* cw, const KwVector& surface) {
    PlayerWaterRipple(EffectPlayerOf(cw), surface);
}

void PlayerEffectSplashHook(CharacterWork* cw, const KwVector& at) { PlayerSplash(EffectPlayerOf(cw), at); }

// ---- Effect records and faded drawing ------------------------------------------------------------

namespace {

// Runs as the task's destructor. With the pointer cleared, PlayerEffectRecordOf answers null
// afterwards.
void EffectRecordFree(Task* task) {
    MemFree(task->userData.pointer, PlayerSourceFile, 1610);
    task->userData.pointer = nullptr;
}

// The top six bits of the blend word; the other 26 bits keep their value during a fade.
constexpr std::uint32_t EffectBlendFields = 0xFC000000u;

} // namespace

Task* PlayerEffectTaskWithRecord(int level, TaskFunc exec, const char* name, std::size_t bytes, int line) {
    Task* task = TaskCreate(level, exec, name);
    if (!task) return nullptr;
    void* record = MemCalloc(1, bytes, PlayerSourceFile, line);
    if (!record) {
        TaskFree(task);
        return nullptr;
    }
    task->userData.pointer = record;
    // Installed only once the record exists, so the failure path above frees a task that has no
    // record to release.
    task->destructor = EffectRecordFree;
    return task;
}

void* PlayerEffectRecordOf(Task* task) { return task ? task->userData.pointer : nullptr; }

// The draw flags and blend word are saved in the initialisers, before the body changes them, and
// the destructor puts them back. The fade therefore lasts exactly as long as the object's scope.
PlayerEffectFade::PlayerEffectFade(float alpha, float red, float green, float blue, std::uint32_t blend)
    : drawFlags_(kwDrawControlFlags), blendWord_(kwMaterialBlendWord) {
    for (int i = 0; i < 4; ++i) colour_[i] = kwConstantMaterialColour[i];
    // An old word of 0x94000010 with a blend of 0x20000003 becomes 0x20000010: the low bits of the
    // argument are dropped.
    kwMaterialBlendWord = (kwMaterialBlendWord & ~EffectBlendFields) | (blend & EffectBlendFields);
    // Added to the model's own colours, not in their place.
    ClearDrawControlFlags(kKwDrawGlobalColour);
    SetDrawControlFlags(kKwDrawAddColour);
    SetConstantMaterialColor(alpha, red, green, blue);
}

PlayerEffectFade::~PlayerEffectFade() {
    SetConstantMaterialColor(colour_[0], colour_[1], colour_[2], colour_[3]);
    // Writing back the whole word undoes both the cleared and the set flag, whichever of them was
    // on before.
    kwDrawControlFlags = drawFlags_;
    kwMaterialBlendWord = blendWord_;
}

// ---- Afterimage ---------------------------------------------------------------------------------

namespace {

// The record borrows the model, motion and textures: EffectRecordFree releases only the record
// itself, so they must stay valid until the task is gone.
struct AfterimageWork {
    KwMatrix matrix;
    std::int8_t player;
    // A negative offset added to the model's own alpha: -0.2 takes an opaque model to 0.8.
    float alpha;
    KwObject* model;
    const KwMotion* motion;  // null: the plain model
    KwTexList* textures;
    float frame;
};

AfterimageWork* AfterimageOf(Task* task) { return static_cast<AfterimageWork*>(PlayerEffectRecordOf(task)); }

void AfterimageDisplay(Task* task) {
    const AfterimageWork* w = AfterimageOf(task);
    // The push comes last in the test, so every early return leaves the matrix stack as it was,
    // and the pop below always matches a push that worked.
    if (!w || !w->model || !kwPushMatrixStack()) return;
    *kwGetCurrentMatrix() = w->matrix;
    if (w->textures) kwSetTextureList(w->textures);
    {
        const PlayerEffectFade fade(w->alpha, 0.0f, 0.0f, 0.0f);
        if (w->motion) kwDrawMotion(w->motion, w->model, w->frame);
        else kwDrawChunkObject(w->model);
    }
    kwPopMatrixStack();
}

// Counts down before testing: a delay of 3 sounds on the third update, and a delay of 1 or less on
// the first.
void DelayedSeExec(Task* task) {
    auto* w = TaskWorkView<DelayedSeWork>(task->auxWork);
    if (--w->framesLeft > 0) return;
    SeRequest(w->effect, nullptr, 0, 0);
    TaskMarkFree(task);
}

void LoopSeExec(Task* task) {
    const auto* w = TaskWorkView<LoopSeWork>(task->auxWork);
    const TaskWork* work = PlayerTaskWorkAt(w->player);
    // The loop lives only while the player stays in the given action; a missing player ends it
    // too.
    if (!work || work->mode != w->action) {
        TaskMarkFree(task);
        return;
    }
    // Read anew on each update, so the sound follows the player.
    const float at[3] = {work->position.x, work->position.y, work->position.z};
    SeRequestAtTimed(w->effect, at, task, 1, 0, 2);
}

} // namespace

void ExecutePlayerDrawMotionWithAlphaReducing(Task* task) {
    AfterimageWork* w = AfterimageOf(task);
    if (!w) return;
    // An image whose player is gone ends at once, without finishing its fade.
    if (!PlayerTaskWorkAt(w->player)) {
        TaskMarkFree(task);
        return;
    }
    w->alpha -= 0.04f;
    // From -0.2 by 0.04: the twentieth update reaches -1.0 (within rounding).
    if (w->alpha <= -1.0f + 1e-4f) TaskMarkFree(task);
}

Task* CreatePlayerAfterimage(KwObject* model, const KwMotion* motion, KwTexList* textures, float frame, int player) {
    Task* task = PlayerEffectTaskWithRecord(3, ExecutePlayerDrawMotionWithAlphaReducing,
                                            "ExecutePlayerDrawMotionWithAlphaReducing", sizeof(AfterimageWork), 1600);
    if (!task) return nullptr;
    AfterimageWork* w = AfterimageOf(task);
    task->display = AfterimageDisplay;
    // Copies the matrix current at the call, so the caller must have the player's placement
    // loaded; the image then stays there while the player moves on.
    w->matrix = *kwGetCurrentMatrix();
    w->player = static_cast<std::int8_t>(player);
    w->alpha = -0.2f;
    w->model = model;
    w->motion = motion;
    w->textures = textures;
    w->frame = frame;
    return task;
}

// ---- Delayed and looping sounds -----------------------------------------------------------------

Task* CreateDelayedSe(int effect, int delay) {
    Task* task = TaskCreateWithWork(3, "PSubCallSEWithWait", DelayedSeExec, TaskWithAuxWork);
    if (!task) return nullptr;
    // The fields lie in the task's own auxiliary work, so no record or destructor is needed.
    auto* w = TaskWorkView<DelayedSeWork>(task->auxWork);
    w->effect = effect;
    w->framesLeft = delay;
    return task;
}

// The player must already be in the action when the task first runs, or it ends without a sound.
Task* CreateLoopSe(int effect, int player, int action) {
    Task* task = TaskCreateWithWork(3, "LoopSECallForTheMode", LoopSeExec, TaskWithAuxWork);
    if (!task) return nullptr;
    auto* w = TaskWorkView<LoopSeWork>(task->auxWork);
    w->effect = effect;
    w->player = player;
    w->action = action;
    return task;
}
