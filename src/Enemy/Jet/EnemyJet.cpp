// The enemy jet puff.
#include "src/Enemy/Jet/EnemyJet.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwSprite.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"

#include <algorithm>
#include <cstring>

// Emits, fades and draws exhaust puffs, one task for each. The TaskWork holds the whole state:
// scale.x is the remaining alpha, scale.y its loss per frame, scale.z the sprite size, and the
// rotation words hold the drift. Neighbouring puffs under one parent share a render set-up, opened
// by the first of the run and closed by the last.
Task* EnemyJetTexKeeper = nullptr;
int EnemyJetRunSetUps = 0;
int EnemyJetRunRestores = 0;

namespace {

KwTexName EnemyJetTexNames[1] = {{"jet1", 0, nullptr}};
KwTexAnim EnemyJetFrame = {16, 16, 8, 8, 0, 0, 255, 255, 0, 0};

void EnemyJetFog(bool on) {
    kwFogSettings().enable = on ? 1 : 0;
    kwRefreshFog();
}

} // namespace

KwTexList EnemyJetTexList = {EnemyJetTexNames, 1};

void EnemyJetTexLoad() { EnemyTexKeep(&EnemyJetTexKeeper, &EnemyJetTexList, nullptr); }

void EnemyJetDrift(const TaskWork* work, float out[3]) { std::memcpy(out, work->rotation, sizeof(float) * 3); }

void EnemyJetCreate(Task* parent, const float* position, std::uint8_t kind, const float* velocity) {
    if (!position) return;
    Task* task = EnemyShotTaskCreate(parent, EnemyJetExecutor, "EnemyJetExecutor");
    if (!task) return;
    TaskWork* w = task->work;
    w->subMode = kind;
    w->position = {position[0], position[1], position[2]};
    const float none[3] = {0.0f, 0.0f, 0.0f};
    // Copies the raw float bits into the rotation words without conversion, so they must be read
    // through EnemyJetDrift and never as angles.
    std::memcpy(w->rotation, velocity ? velocity : none, sizeof(float) * 3);
    const float r = EnemyRandomUnit();
    float fade = 0.1f, size = 0.27f + 0.05f * r;
    if (kind == 1) {
        fade = 0.16f;
        size = 0.18f + 0.04f * r;
    } else if (kind == 2) {
        fade = 0.08f;
        size = 0.14f + 0.02f * r;
    }
    // Alpha falls to 0.05 or less after 10 steps for kind 0, 6 for kind 1 and 12 for kind 2.
    w->scale = {1.0f, fade, size};
    task->display = EnemyJetDisplay;
    task->destructor = EmptyFunc;
    EnemyJetTexLoad();
}

void EnemyJetExecutor(Task* task) {
    if (!task->parent && ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // Tested before the freeze, so a faded puff is freed even while the game stands still.
    if (w->scale.x > 0.05f) {
        if (GameFreeze) return;
        w->scale.x = std::max(0.0f, w->scale.x - w->scale.y);
        float drift[3];
        EnemyJetDrift(w, drift);
        w->position.x += drift[0];
        w->position.y += drift[1];
        w->position.z += drift[2];
        ++w->timer;
        return;
    }
    // Gone at once: the parent's child ring lacks it for the rest of the frame.
    TaskFree(task);
}

void EnemyJetDisplay(Task* task) {
    const Task* parent = task->parent;
    // Siblings form a ring, so the parent's first child has to count as a start and its
    // predecessor as an end. Of three puffs alone in a ring, the first opens, the third closes and
    // the middle one only draws.
    const bool opens = !parent || parent->child == task || task->prev->display != EnemyJetDisplay;
    const bool closes = !parent || task->next == parent->child || task->next->display != EnemyJetDisplay;
    if (opens) {
        ++EnemyJetRunSetUps;
        kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
        kwSetTextureList(&EnemyJetTexList);
        EnemyJetFog(false);
    }
    const TaskWork* w = task->work;
    KwSprite sprite = {{w->position.x, w->position.y, w->position.z}, w->scale.z, w->scale.z, 0, &EnemyJetTexList,
                       &EnemyJetFrame};
    SetConstantMaterialColor(std::clamp(w->scale.x, 0.0f, 1.0f), 1.0f, 1.0f, 1.0f);
    kwDrawSprite3D(0, &sprite, 0x32u);
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    if (closes) {
        ++EnemyJetRunRestores;
        // Replaces the top six bits only; the low 26 keep whatever else the word holds.
        kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
        EnemyJetFog(true);
    }
}
