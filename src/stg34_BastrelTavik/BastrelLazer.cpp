// "LAZER": a fence of horizontal beams between two posts. Its usual kind keeps
// one small collider per player on the fence's plane at the point nearest that
// player; the other kind is one box. A time stop takes every collider away and
// shrinks the beams to nothing.
#include "src/stg34_BastrelTavik/BastrelInternal.h"

#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* LazerSource = "o_bz_lazer";

struct LazerWork {
    std::uint32_t fixedBox;
};

bool LazerFixed(const TaskWork* w) { return (w->rotation[0] & 1) != 0; }

void LazerFrame(const TaskWork* w, std::int32_t out[3]) {
    out[0] = 0;
    out[1] = w->rotation[1];
    out[2] = w->rotation[2];
}

void LazerTrackersCreate(Task* task) {
    const CollisionShape sphere = BzShape(0, 0x70, 0xe3, 0x400u, {0, 0, 0}, 2.0f, 0.0f, 0.0f);
    for (int p = 0; p < 2; ++p) {
        if (!PlayerTaskWorks[p]) continue;
        Task* child = TaskCreateChild(TaskWithWork, PoisonColi, task);
        if (!child) return;
        child->work->id = static_cast<std::uint8_t>(p);
        child->work->position = task->work->position;
        if (ColliInit(child, &sphere, 1, 2)) child->work->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    }
}

// Runs the rows from the bottom up: f(row index, local y).
template <class Row>
void LazerEachRow(const TaskWork* w, Row row) {
    const std::int32_t rows = LazerRows(w->scale.z);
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
        const LazerSegment seg = LazerBeamRow(w->scale.x, ClockFrameCount + 20u * static_cast<std::uint32_t>(r), GameFreeze != 0);
        if (seg.x1 <= seg.x0) return;
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), (seg.x0 + seg.x1) * 0.5f, y, 0.0f);
        kwScaleCurrentMatrix((seg.x1 - seg.x0) * 0.1f, 1.0f, 1.0f);
        BzModelDraw(BzModel::LazerBeam);
        kwPopMatrixStack();
    });
    kwGlowRestMaterialBlend();
    kwDrawControlFlags = controls;
    kwPopMatrixStack();
    EffFogSwitch(true);
}

} // namespace

std::int32_t LazerRows(float scaleZ) {
    const float n = std::trunc(scaleZ);
    if (!(n >= 1.0f)) return 1;
    return n > 1000.0f ? 1000 : static_cast<std::int32_t>(n);
}

LazerRect LazerRectangle(float scaleX, float scaleY, std::int32_t rows) {
    const float halfY = rows <= 1 ? 2.5f : (scaleY + 5.0f) * static_cast<float>(rows) * 0.5f;
    return {scaleX + 4.0f, halfY};
}

LazerSegment LazerBeamSegment(float c, float w, float m) {
    const float x1 = std::clamp(c + w, -m, m);
    const float x0 = std::clamp(c - w, -m, m);
    return {x0, x1};
}

LazerSegment LazerBeamRow(float scaleX, std::uint32_t t, bool stopped) {
    const float s = scaleX;
    const float quad = std::trunc(4.0f * s);
    const std::int64_t length = quad >= 1.0f && quad < 1.0e9f ? static_cast<std::int64_t>(quad) : 1;
    if (stopped) return LazerBeamSegment(2.0f * s - 10.0f, s - 12.0f, s);
    const std::int64_t t5 = 5 * static_cast<std::int64_t>(t);
    if (t & 1u) return LazerBeamSegment(static_cast<float>(t5 % length) - 2.0f * s, s - 10.0f, s);
    return LazerBeamSegment(static_cast<float>((length / 2 + t5) % length) - 2.0f * s, s - 12.0f, s);
}

void LazerInit(Task* task) {
    if (BzOutOfRange(task)) return;
    auto* l = static_cast<LazerWork*>(MemCalloc(1, sizeof(LazerWork), LazerSource, 1));
    if (!l) return;  // tried again next frame
    TaskWork* w = task->work;
    task->velocityWork = reinterpret_cast<VelocityWork*>(l);
    task->exec = LazerExec;
    task->display = LazerPostDisplay;
    task->displayLate = LazerBeamDisplay;
    task->destructor = LazerFree;
    if (!LazerFixed(w)) {
        LazerTrackersCreate(task);
        return;
    }
    const std::int32_t rows = LazerRows(w->scale.z);
    const float b = (w->scale.y + 10.0f) * static_cast<float>(rows) * 0.5f;
    const CollisionShape box = BzShape(4, 0x77, 0xe3, 0x8400u, {0, 0, 0}, (w->scale.x + 50.0f) * 0.5f, b, 2.5f);
    l->fixedBox = ColliInit(task, &box, 1, 4) ? 1u : 0u;
    if (l->fixedBox) ColliCalcRadius(task);
}

void LazerExec(Task* task) {
    if (BzOutOfRange(task)) return;
    TaskWork* w = task->work;
    if (GameFreeze) {
        if (task->child) TaskFreeChildren(task);
        return;
    }
    if (!LazerFixed(w) && !task->child) LazerTrackersCreate(task);
    if (task->child) {
        const LazerRect rect = LazerRectangle(w->scale.x, w->scale.y, LazerRows(w->scale.z));
        std::int32_t frame[3];
        LazerFrame(w, frame);
        const KwVector origin = BzPosition(w);
        for (Task* c = task->child; c; c = c->next == task->child ? nullptr : c->next) {
            const TaskWork* pw = c->work ? PlayerTaskWorks[c->work->id & 1] : nullptr;
            if (!pw) continue;
            KwVector local = BzWorldToLocal({pw->position.x - origin.x, pw->position.y - origin.y, pw->position.z - origin.z},
                                            frame);
            local.x = std::clamp(local.x, -rect.halfX, rect.halfX);
            local.y = std::clamp(local.y, -rect.halfY, rect.halfY);
            local.z = 0.0f;
            const KwVector at = BzLocalToWorld(local, frame);
            c->work->position = {origin.x + at.x, origin.y + at.y, origin.z + at.z};
            if (ColliFindPlayerHit(c)) {
                SeRequestTimed(15, c, 1, 0, 120);
                SeSetVolume(c, 15, 125);
            }
        }
    }
    if (w->collision) ColliRegister(task);
}

void LazerFree(Task* task) {
    if (task->velocityWork) {
        MemFree(task->velocityWork, LazerSource, 2);
        task->velocityWork = nullptr;
    }
}
