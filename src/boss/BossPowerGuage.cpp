// The health gauge of boss fights and rival battles: a framed bar in the upper
// right that fills when the fight starts, drains toward the watched value and
// folds away once the value is spent. It only reads the value.
#include "src/boss/RivalBattle.h"

#include "src/boss/BossWork.h"

#include "graphics/kw/KwBackBuffer.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwSprite.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

#include <algorithm>

namespace {

// One unit of health is this many pixels of bar.
constexpr float GuagePixelsPerUnit = 32.0f;
constexpr float GuageFillStep = 0.8f;
constexpr float GuageDrainStep = 0.4f;
constexpr float GuageY = 45.0f;
constexpr float GuageZ = -1.5f;

// The gauge's state in its TaskWork: mode the state, timer the wait counter,
// the position the length and the two steps, scale.x the maximum; the task's
// user word is the watch on the value (BossWatchValue reads null once a boss's
// record holding the value is freed).
struct GuageView {
    TaskWork* w;
    const float* value;
    bool ended;
    float& length() const { return w->position.x; }
    float& fill() const { return w->position.y; }
    float& drain() const { return w->position.z; }
    float& maximum() const { return w->scale.x; }
};
GuageView GuageOf(Task* task) {
    const float* value = BossWatchValue(static_cast<std::int32_t>(task->userData.word));
    return {task->work, value, value == nullptr};
}

void BossPowerGuageDestruct(Task* task) {
    BossWatchClose(static_cast<std::int32_t>(task->userData.word));
}

void GuageCell(KwSprite& sprite, KwTexAnim& frame, float x, float y, int texture, float z, std::uint32_t flags) {
    sprite.position = {x, y, 0.0f};
    frame.texIndex = static_cast<std::int16_t>(texture);
    kwDrawSprite2D(0, &sprite, z, flags);
}

// The folding frame: the right cap, body cells toward the left while more than
// 32 of the total remains, the last body cell shifted so that the left cap
// ends the total away; a short total narrows the last two cells instead.
void GuageFoldedFrame(KwSprite& sprite, KwTexAnim& frame, float x, float length) {
    const float total = length + 32.0f;
    GuageCell(sprite, frame, x, GuageY, 5, GuageZ, kKwSpriteTranslucent);
    float at = x;
    float remaining = total - 16.0f;
    bool first = true;
    while (remaining > 32.0f) {
        at -= 16.0f;
        GuageCell(sprite, frame, at, GuageY, 3, GuageZ, kKwSpriteTranslucent);
        remaining -= 16.0f;
        first = false;
    }
    if (remaining > 16.0f && first) {
        // Narrowed: both cells c wide.
        const float c = remaining - 16.0f;
        KwTexAnim narrow = frame;
        narrow.width = static_cast<std::int16_t>(c);
        narrow.centreX = static_cast<std::int16_t>(c / 2.0f);
        sprite.anim = &narrow;
        GuageCell(sprite, narrow, x - c, GuageY, 3, GuageZ, kKwSpriteTranslucent);
        GuageCell(sprite, narrow, x - 2.0f * c, GuageY, 1, GuageZ, kKwSpriteTranslucent);
        sprite.anim = &frame;
        return;
    }
    if (remaining > 16.0f) {
        at -= 16.0f - (32.0f - remaining);
        GuageCell(sprite, frame, at, GuageY, 3, GuageZ, kKwSpriteTranslucent);
        remaining -= 16.0f;
    }
    GuageCell(sprite, frame, at - 16.0f, GuageY, 1, GuageZ, kKwSpriteTranslucent);
}

void GuageBar(KwSprite& sprite, KwTexAnim& frame, float x, float length, bool red) {
    frame = {16, 10, 0, 5, 0, 0, 256, 256, 0, 0};
    if (red)
        SetConstantMaterialColor(1.0f, 1.0f, 0.0f, 0.0f);
    else
        SetConstantMaterialColor(1.0f, 0.0f, 0.0f, 1.0f);
    const float start = x - 8.0f, z = GuageZ + 0.01f;
    constexpr std::uint32_t flags = kKwSpriteTranslucent | kKwSpriteMaterialColour;
    kwBeginSprite2DRun();
    if (length <= 16.0f) {
        frame.width = static_cast<std::int16_t>(length);
        GuageCell(sprite, frame, start - length, GuageY, 0, z, flags);
    } else {
        float at = start;
        float remaining = length;
        while (remaining > 16.0f) {
            at -= 16.0f;
            GuageCell(sprite, frame, at, GuageY, 0, z, flags);
            remaining -= 16.0f;
        }
        // The last cell overlaps the one before so the bar spans the length exactly.
        GuageCell(sprite, frame, at - remaining, GuageY, 0, z, flags);
    }
    kwEndSprite2DRun();
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace

TexListEntry BossPowerGuageTexEntries[BossPowerGuageTextures] = {};
TexList BossPowerGuageTexList = {{BossPowerGuageTexEntries, BossPowerGuageTextures}};

float BossPowerGuageRightX() {
    const float r = ScreenWidth > 0.0f && ScreenHeight > 0.0f ? (ScreenWidth / 640.0f) / (ScreenHeight / 480.0f) : 1.0f;
    return 612.0f + 292.0f * (r - 1.0f) - 30.0f;
}

void BossPowerGuageExec(Task* task) {
    if (!task->work) return;
    const GuageView g = GuageOf(task);
    if (g.ended) {
        // The boss whose health this showed is gone.
        task->exec = TaskFree;
        return;
    }
    if (GameFreeze || MiniEventRunning) return;
    TaskWork* w = g.w;
    const float full = GuagePixelsPerUnit * g.maximum();
    switch (w->mode) {
    case 0:
        if (w->timer++ == 40) w->mode = 1;
        break;
    case 1:
        g.length() += g.fill();
        if (g.length() >= full) {
            g.length() = full;
            w->mode = 2;
        }
        break;
    case 2: {
        // A rise of the value is not shown: the bar only shrinks here.
        const float target = g.value ? GuagePixelsPerUnit * *g.value : 0.0f;
        if (g.length() > target) g.length() = std::max(target, g.length() - g.drain());
        if (g.length() <= 0.0f) {
            g.length() = full;
            w->mode = 3;
        }
        break;
    }
    default:
        g.length() -= 2.0f * g.fill();
        if (g.length() < 10.0f) task->exec = TaskFree;
        break;
    }
}

void BossPowerGuageDisp(Task* task) {
    if (MiniEventRunning || !task->work) return;
    const GuageView g = GuageOf(task);
    if (g.ended) return;
    const float x = BossPowerGuageRightX();
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 5);
    KwTexAnim frame = {16, 16, 8, 8, 0, 0, 256, 256, 0, 0};
    KwSprite sprite = {{x, GuageY, GuageZ}, 1.0f, 1.0f, 0, &BossPowerGuageTexList, &frame};
    // The frame's repeated cells go out as joined runs.
    kwBeginSprite2DRun();
    if (g.w->mode <= 2) {
        const int n = static_cast<int>(2.0f * g.maximum() + 2.0f);
        for (int i = 0; i < n; ++i) {
            const int texture = i == 0 ? 5 : i == 1 ? 4 : i == n - 2 ? 2 : i == n - 1 ? 1 : 3;
            GuageCell(sprite, frame, x - 16.0f * static_cast<float>(i), GuageY, texture, GuageZ, kKwSpriteTranslucent);
        }
    } else {
        GuageFoldedFrame(sprite, frame, x, g.length());
    }
    for (int i = 0; i < 5; ++i)
        GuageCell(sprite, frame, x - 16.0f * static_cast<float>(i), GuageY + 16.0f, 10 - i, GuageZ, kKwSpriteTranslucent);
    kwEndSprite2DRun();
    if ((g.w->mode == 1 || g.w->mode == 2) && g.length() >= 0.0f)
        GuageBar(sprite, frame, x, g.length(), g.w->mode == 2 && g.length() <= 32.0f);
    EffFogSwitch(true);
}

Task* CreateBossPowerGuage(Task* parent, const float* health) {
    if (!health) return nullptr;
    Task* task = parent ? TaskCreateChild(TaskWithWork, BossPowerGuageExec, parent)
                        : TaskCreateWithWork(3, "BossPowerGuageExec", BossPowerGuageExec, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->name = "BossPowerGuageExec";
    const std::int32_t handle = BossWatchOpen(health);
    if (handle < 0) {
        TaskFree(task);
        return nullptr;
    }
    task->userData.word = handle;
    const GuageView g = GuageOf(task);
    g.maximum() = *health;
    g.length() = 0.0f;
    g.fill() = GuageFillStep;
    g.drain() = GuageDrainStep;
    task->displayLate = BossPowerGuageDisp;
    task->destructor = BossPowerGuageDestruct;
    return task;
}
