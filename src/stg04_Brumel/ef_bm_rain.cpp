// The rain (AmeExec): a ball of drops around each player's eye point that keep
// their place in the world as the eye moves, fall in five batches of speeds,
// re-enter on the far side when they leave the ball and draw as thin streaks
// on that player's screen only, after the fade.
#include "src/stg04_Brumel/Stage04.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"

#include <cmath>

namespace {

constexpr float AmeFall = 3.0f;
constexpr float AmeBatchFall = 0.5f;
constexpr float AmeJump = 100.0f;

} // namespace

AmeDropBuffer* AmeBufferOf(const Task* task) { return task ? static_cast<AmeDropBuffer*>(task->userData.pointer) : nullptr; }

float AmeStreakHalfHeight(Angle pitch) { return std::fabs(kwGetCosine(pitch) * 2.3f) + 0.05f; }

void AmeMoveDrops(AmeDropBuffer* buffer, KwVector d, bool timeStop) {
    if (!timeStop) d.y -= AmeFall;
    // A cut or a teleport carries the rain along unchanged.
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) > AmeJump) return;
    for (int b = 0; b < AmeBatches; ++b) {
        const KwVector v = {d.x, timeStop ? d.y : d.y - AmeBatchFall * static_cast<float>(b), d.z};
        BallMovePoints(buffer->drops + b * buffer->perBatch, buffer->perBatch, v, AmeRadius);
    }
}

Task* AmeCreate(int player, int count, Task** owner) {
    if (player < 0 || player > 1 || !PlayerTaskWorks[player]) return nullptr;
    Task* task = TaskCreateWithWork(1, "AmeExec", AmeExec, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    TaskWork* w = task->work;
    w->id = static_cast<std::uint8_t>(player);
    KwVector eye = {};
    PlayerViewMidpoint(&eye, player);
    w->position = {eye.x, eye.y, eye.z};
    auto* buffer = static_cast<AmeDropBuffer*>(MemCalloc(1, sizeof(AmeDropBuffer), __FILE__, __LINE__));
    if (!buffer) {
        TaskFree(task);
        return nullptr;
    }
    const int perBatch = count > 0 ? count / AmeBatches : 0;
    // One spare element keeps an empty rain a valid allocation.
    auto* drops = static_cast<KwVector*>(
        MemCalloc(static_cast<std::size_t>(perBatch) * AmeBatches + 1, sizeof(KwVector), __FILE__, __LINE__));
    if (!drops) {
        MemFree(buffer, __FILE__, __LINE__);
        TaskFree(task);
        return nullptr;
    }
    buffer->drops = drops;
    buffer->perBatch = perBatch;
    task->userData.pointer = buffer;
    task->exec = AmeExec;
    task->destructor = AmeDestructor;
    task->displayOverFade = AmeDisplay;
    for (int i = 0; i < perBatch * AmeBatches; ++i) RandomPointInSphere(&drops[i], AmeRadius);
    buffer->owner = owner;
    if (owner) *owner = task;
    return task;
}

void AmeExec(Task* task) {
    TaskWork* w = task->work;
    AmeDropBuffer* buffer = AmeBufferOf(task);
    const int player = w->id;
    if (!PlayerTaskWorks[player] || !buffer) {
        TaskFree(task);
        return;
    }
    KwVector eye = {};
    PlayerViewMidpoint(&eye, player);
    const KwVector d = {w->position.x - eye.x, w->position.y - eye.y, w->position.z - eye.z};
    w->position = {eye.x, eye.y, eye.z};
    AmeMoveDrops(buffer, d, FrozenPlayersMask != 0);
}

void AmeDisplay(Task* task) {
    const TaskWork* w = task->work;
    const AmeDropBuffer* buffer = AmeBufferOf(task);
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    if (!buffer || screen != w->id || (DisplayHide & (screen == 0 ? 1 : 2))) return;
    const CameraView* view = screen < CameraBlockCount ? CameraViews[screen] : nullptr;
    const Angle pitch = view ? static_cast<Angle>(view->ang[0]) : 0;
    const Angle roll = view ? static_cast<Angle>(view->ang[2]) : 0;
    KwFogSettings& fog = kwFogSettings();
    const std::uint8_t fogWas = fog.enable;
    fog.enable = 0;
    if (!fog.lock) kwRefreshFog();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    // The drops add light.
    kwSetAlphaBlend(1, 4, 1);
    kwSetTextureList(BrumelRainTexList());
    kwSetTextureIndex(0);
    SpriteRenderStateSet(1);
    const float half = AmeStreakHalfHeight(pitch);
    for (int b = 0; b < AmeBatches; ++b)
        SpriteChainDrawRotated(buffer->drops + b * buffer->perBatch, buffer->perBatch, 0.0f, AmeStreakHalfWidth, half, roll);
    kwPopMatrixStack();
    kwSetAlphaBlend(1, 4, 5);
    fog.enable = fogWas;
    if (!fog.lock) kwRefreshFog();
}

void AmeDestructor(Task* task) {
    if (AmeDropBuffer* buffer = AmeBufferOf(task)) {
        // The module's global lets go of the task before the buffers go.
        if (buffer->owner && *buffer->owner == task) *buffer->owner = nullptr;
        MemFree(buffer->drops, __FILE__, __LINE__);
        MemFree(buffer, __FILE__, __LINE__);
    }
    task->userData.pointer = nullptr;
}
