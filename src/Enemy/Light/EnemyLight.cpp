// The enemy glow and the batch that draws every glow of a frame at once.
#include "src/Enemy/Light/EnemyLight.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwSprite.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"

#include <algorithm>

// Fades glow sprites and gathers them into a shared list, so that one batch task can draw them
// with a single change of render state. Each glow's display queues its position, kind and alpha; a
// refused entry is drawn at once on its own. The batch task is created when first needed, and its
// draw empties the list. The batch therefore has to draw after the glows have queued, or their
// entries wait for its next draw.
EnemyLightBatch EnemyLightList = {};
Task* EnemyLightTexKeeper = nullptr;
int EnemyLightSingleDraws = 0;

namespace {

KwTexName EnemyLightTexNames[1] = {{"st_c20", 0, nullptr}};

const EnemyLightKindRow EnemyLightKinds[5] = {
    {0.1f, 0.3f, 2.4f}, {0.05f, 0.26f, 2.08f}, {0.3f, 0.26f, 2.08f}, {0.05f, 0.12f, 0.96f}, {0.05f, 0.4f, 3.2f},
};

// The whole 16 x 16 texture, centred.
KwTexAnim EnemyLightFrame = {16, 16, 8, 8, 0, 0, 255, 255, 0, 0};

constexpr std::uint32_t EnemyLightBlendAdd = 0x84000000u;
constexpr std::uint32_t EnemyLightBlendNormal = 0x94000000u;
constexpr std::uint32_t EnemyLightSpriteFlags = 0x32u;

// Swaps the top six bits for the blend mode and keeps the lower 26.
void EnemyLightBlend(std::uint32_t top) { kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | top; }

void EnemyLightFog(bool on) {
    kwFogSettings().enable = on ? 1 : 0;
    // While the fog is locked the setting changes but the refresh is held back.
    if (!kwFogSettings().lock) kwRefreshFog();
}

void EnemyLightSprite(const float* position, float size, float alpha) {
    KwSprite sprite = {{position[0], position[1], position[2]}, size, size, 0, &EnemyLightTexList, &EnemyLightFrame};
    SetConstantMaterialColor(alpha, 1.0f, 1.0f, 1.0f);
    kwDrawSprite3D(0, &sprite, EnemyLightSpriteFlags);
}

void EnemyLightBatchGone(Task* task) {
    // The list outlives its task, so the pointer is cleared for the next queue call to create a
    // new batch; entries still waiting are dropped.
    if (EnemyLightList.task == task) {
        EnemyLightList.task = nullptr;
        EnemyLightList.count = 0;
    }
}

} // namespace

KwTexList EnemyLightTexList = {EnemyLightTexNames, 1};

const EnemyLightKindRow& EnemyLightKind(int kind) { return EnemyLightKinds[kind >= 0 && kind < 5 ? kind : 0]; }

void EnemyLightCreate(Task* parent, const float* position, std::uint8_t kind) {
    if (!position) return;
    Task* task = EnemyShotTaskCreate(parent, EnemyLightExecutor, "EnemyLightExecutor");
    if (!task) return;
    TaskWork* w = task->work;
    const EnemyLightKindRow& row = EnemyLightKind(kind);
    w->subMode = kind;
    w->position = {position[0], position[1], position[2]};
    // Holds alpha, alpha lost per frame and sprite size, not a real scale.
    w->scale = {1.0f, row.fade, row.size};
    task->display = EnemyLightDisplay;
    task->destructor = EmptyFunc;
    EnemyTexKeep(&EnemyLightTexKeeper, &EnemyLightTexList, nullptr);
}

int EnemyLightQueue(std::uint8_t kind, std::uint8_t alpha, const float* position) {
    if (!position) return 0;
    if (!EnemyLightList.task) {
        Task* batch = TaskCreate(5, EmptyFunc, "EnemyLightPtclDrawExec");
        if (!batch) return 0;
        batch->display = EnemyLightBatchDraw;
        batch->destructor = EnemyLightBatchGone;
        EnemyLightList.task = batch;
        EnemyLightList.count = 0;
    }
    // The refusal tells EnemyLightDisplay to draw the glow itself, and keeps the write inside the
    // array.
    if (EnemyLightList.count >= EnemyLightBatchSize) return 0;
    EnemyLightEntry& e = EnemyLightList.entries[EnemyLightList.count++];
    // Alpha 255 with kind 2 packs to 0xFF000002.
    e.word = (static_cast<std::uint32_t>(alpha) << 24) | kind;
    std::copy(position, position + 3, e.position);
    return 1;
}

void EnemyLightExecutor(Task* task) {
    TaskWork* w = task->work;
    // Only glows without a parent are checked for range here.
    if (!task->parent && ObjectRangeCheckDefault(task)) return;
    if (GameFreeze) return;
    // Tested before the fade, so a glow reaches zero in one call and is retired in a later one:
    // kind 2 goes 1, 0.7, 0.4, 0.1, 0 and ends on the fifth unfrozen call.
    if (w->scale.x <= 0.0f) {
        task->exec = TaskFree;
        return;
    }
    w->scale.x = std::max(0.0f, w->scale.x - w->scale.y);
    ++w->timer;
}

void EnemyLightDisplay(Task* task) {
    const TaskWork* w = task->work;
    const float position[3] = {w->position.x, w->position.y, w->position.z};
    // The clamp keeps the product within a byte, and the cast truncates, so an alpha of 0.5 is
    // stored as 127.
    const auto alpha = static_cast<std::uint8_t>(std::clamp(w->scale.x, 0.0f, 1.0f) * 255.0f);
    if (EnemyLightQueue(w->subMode, alpha, position) == 1) return;
    // No room in the batch (or no batch): this glow on its own.
    ++EnemyLightSingleDraws;
    EnemyLightBlend(EnemyLightBlendAdd);
    EnemyLightFog(false);
    EnemyLightSprite(position, w->scale.z, w->scale.x);
    // The constant colour is shared state, so it goes back to zero after the sprite.
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    EnemyLightFog(true);
    EnemyLightBlend(EnemyLightBlendNormal);
}

void EnemyLightBatchDraw(Task*) {
    if (EnemyLightList.count <= 0) return;
    // One set-up and one restore for every glow of the frame.
    EnemyLightBlend(EnemyLightBlendAdd);
    kwSetTextureList(&EnemyLightTexList);
    EnemyLightFog(false);
    for (int i = 0; i < EnemyLightList.count; ++i) {
        const EnemyLightEntry& e = EnemyLightList.entries[i];
        // Undoes the packing: 127 comes back as about 0.498.
        const float alpha = static_cast<float>(e.word >> 24) / 255.0f;
        // A sprite of the kind's size spans the kind's quad half-size in the world.
        EnemyLightSprite(e.position, EnemyLightKind(static_cast<int>(e.word & 0xFF)).size, alpha);
    }
    // Without this the old glows would be drawn again next frame and the list would soon be full.
    EnemyLightList.count = 0;
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    EnemyLightFog(true);
    EnemyLightBlend(EnemyLightBlendNormal);
}
