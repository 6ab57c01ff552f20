// "LAZER": a fence of horizontal beams between two posts. Its usual kind keeps
// one small collider per player on the fence's plane at the point nearest that
// player; the other kind is one box. A time stop takes every collider away and
// shrinks the beams to nothing. The fence behaves as the laser fence of stages
// 22, 27 and 24 (o_wx_lazer.h); this stage draws its own posts and beams.
#include "src/stg34_BastrelTavik/BastrelInternal.h"

#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/stg22_Whirlix/o_wx_lazer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* LazerSource = "o_bz_lazer";

// The fence's own record (the set-up allocates it, the destructor frees it).
struct LazerWork {
    std::uint32_t unused;
};

// Runs the rows from the bottom up: f(row index, local y).
template <class Row>
void LazerEachRow(const TaskWork* w, Row row) {
    const std::int32_t rows = LazerBeams(w->scale.z);
    const float spacing = w->scale.y + 10.0f;
    float y = -spacing * static_cast<float>(rows - 1) * 0.5f;
    for (std::int32_t r = 0; r < rows; ++r, y += spacing) row(r, y);
}

void LazerPlace(const TaskWork* w) {
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), w->rotation[1]);
    kwRotateMatrixZ(kwGetCurrentMatrix(), w->rotation[2]);
}

void LazerPostDisplay(Task* task) {
    const TaskWork* w = task->work;
    // The fence is drawn unfogged.
    EffFogSwitch(false);
    kwPushMatrixStack();
    LazerPlace(w);
    LazerEachRow(w, [&](std::int32_t, float y) {
        for (const float x : {w->scale.x, -w->scale.x}) {
            kwPushMatrixStack();
            kwTranslateMatrix(kwGetCurrentMatrix(), x, y, 0.0f);
            BzModelDraw(BzModel::LazerPost);
            kwPopMatrixStack();
        }
    });
    kwPopMatrixStack();
    EffFogSwitch(true);
}

void LazerBeamDisplay(Task* task) {
    const TaskWork* w = task->work;
    EffFogSwitch(false);
    kwPushMatrixStack();
    LazerPlace(w);
    const std::uint32_t controls = kwDrawControlFlags;
    SetDrawControlFlags(0x8000u);
    kwGlowState().materialAttribute = 0x900u;
    LazerEachRow(w, [&](std::int32_t r, float y) {
        const LazerSpan seg =
            LazerSpanAt(w->scale.x, static_cast<std::int32_t>(ClockFrameCount) + 20 * r, GameFreeze != 0);
        if (seg.e <= seg.s) return;
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), (seg.s + seg.e) * 0.5f, y, 0.0f);
        kwScaleCurrentMatrix((seg.e - seg.s) * 0.1f, 1.0f, 1.0f);
        BzModelDraw(BzModel::LazerBeam);
        kwPopMatrixStack();
    });
    kwGlowRestMaterialBlend();
    kwDrawControlFlags = controls;
    kwPopMatrixStack();
    EffFogSwitch(true);
}

} // namespace

void LazerInit(Task* task) {
    if (BzOutOfRange(task)) return;
    auto* l = static_cast<LazerWork*>(MemCalloc(1, sizeof(LazerWork), LazerSource, 1));
    if (!l) return;  // tried again next frame
    task->velocityWork = reinterpret_cast<VelocityWork*>(l);
    task->exec = LazerExec;
    task->display = LazerPostDisplay;
    task->displayLate = LazerBeamDisplay;
    task->destructor = LazerFree;
    LazerFenceSetUp(task);
}

void LazerExec(Task* task) {
    if (BzOutOfRange(task)) return;
    LazerFenceUpdate(task, 125);
}

void LazerFree(Task* task) {
    if (task->velocityWork) {
        MemFree(task->velocityWork, LazerSource, 2);
        task->velocityWork = nullptr;
    }
}
