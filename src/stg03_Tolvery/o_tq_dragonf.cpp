// The dragonfly (DFLY): a single dragonfly flying a fixed loop, a quarter turn,
// a straight run, another quarter turn, then back to its start; its body bobs
// and its wings beat in the depth-sorted pass.
#include "src/stg03_Tolvery/Stage03.h"
#include "src/stg03_Tolvery/TolveryInternal.h"

#include "graphics/kw/KwChunkDraw.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"

#include <cmath>

namespace {

using tolvery::UnitsPerDegree;
using tolvery::Wave;

DragonflyWork* DragonflyWorkOf(const Task* task) { return static_cast<DragonflyWork*>(task->userData.pointer); }

// The body's frame: its place, its heading along the course and the bob.
void DragonflyBodyFrame(const TaskWork* w) {
    const std::uint32_t f = GameFrameCount;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    // The timer field holds the turn angle, so taking off a quarter turn makes the heading equal
    // rotation[1] at 0x4000, the value it keeps along the straight run. At 0 and 0x8000 the body
    // faces a quarter turn to either side of that.
    kwRotateMatrixY(m, static_cast<Angle>(static_cast<std::int32_t>(w->timer) - 0x4000 + w->rotation[1]));
    // The bob comes before pitch and roll, so it stays vertical. It reads the pitch's wave 64
    // frames ahead; the roll takes 224 instead of 256 and so does not keep step with them.
    kwTranslateMatrix(m, 0.0f, 15.0f * kwGetSine(Wave(256, f + 64)), 0.0f);
    kwRotateMatrixX(m, static_cast<Angle>(static_cast<std::int32_t>(12.0f * UnitsPerDegree * kwGetSine(Wave(256, f)))));
    kwRotateMatrixZ(m, static_cast<Angle>(static_cast<std::int32_t>(15.0f * UnitsPerDegree * kwGetSine(Wave(224, f)))));
}

void DragonflyDisplay(Task* task) {
    kwSetTextureList(TolveryTexList());
    kwPushMatrixStack();
    DragonflyBodyFrame(task->work);
    EpDrawModel(TolveryModel(TqDflyBody));
    kwPopMatrixStack();
}

void DragonflyWingDisplay(Task* task) {
    kwSetTextureList(TolveryTexList());
    kwPushMatrixStack();
    DragonflyBodyFrame(task->work);
    const auto beat =
        static_cast<std::int32_t>(30.0f * UnitsPerDegree * kwGetSine(Wave(0x1E00, GameFrameCount)));
    kwPushMatrixStack();
    kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(beat));
    kwDrawGcModel(TolveryModel(TqDflyWingA));
    kwPopMatrixStack();
    kwPushMatrixStack();
    // Wing B gets the opposite beat because the half turn about Y puts it on the other side; this
    // way both wings rise and fall together.
    kwRotateMatrixZ(kwGetCurrentMatrix(), static_cast<Angle>(-beat));
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(0x8000));
    kwDrawGcModel(TolveryModel(TqDflyWingB));
    kwPopMatrixStack();
    kwPopMatrixStack();
}

void DragonflyFree(Task* task) {
    MemFree(DragonflyWorkOf(task), __FILE__, __LINE__);
    task->userData.pointer = nullptr;
}

void DragonflyExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (FrozenPlayersMask) return;
    TaskWork* w = task->work;
    DragonflyWork* d = DragonflyWorkOf(task);
    std::uint16_t theta = w->timer;
    // The step runs first so that the position matches this frame's angle and run. The position is
    // rebuilt from base each time, so rounding does not pile up.
    DragonflyStep(w, &theta, &d->run);
    w->timer = theta;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, d->base.x, d->base.y, d->base.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    kwTranslateMatrix(&m, 0.0f, 0.0f, d->run);
    kwRotateMatrixY(&m, static_cast<Angle>(theta + 0x4000));
    const KwVector local = {w->scale.x, 0.0f, 0.0f};
    KwVector at = {};
    kwTransformPoint(&m, &at, &local, 0);
    w->position = {at.x, at.y, at.z};
}

} // namespace

// run doubles as the phase mark: 0 means the first turn, other values the straight run or, once
// held at scale.y, the second turn. scale.x is the turn radius, scale.y the length of the run,
// scale.z the distance per frame.
void DragonflyStep(const TaskWork* w, std::uint16_t* theta, float* run) {
    // A course without a turn radius has no angle step: the dragonfly stands.
    const float circle = w->scale.x * 6.28f;
    // With radius 100 and speed 2, 2 / 628 of a full turn is 208 angle units after truncation, so
    // a quarter turn takes 79 frames.
    const auto inc = circle != 0.0f
                         ? static_cast<std::int32_t>(w->scale.z / circle * 360.0f * UnitsPerDegree)
                         : 0;
    if (*run == 0.0f) {
        *theta = static_cast<std::uint16_t>(*theta + inc);
        if (*theta > 0x4000) {
            *theta = 0x4000;
            *run = w->scale.z;
        }
        return;
    }
    *run += w->scale.z;
    if (*run >= w->scale.y) {
        *run = w->scale.y;
        // Testing before the step keeps the angle from passing 0x8000. With inc 208 the limit is
        // 32560: 32400 still steps to 32608, and the frame after that starts the course over.
        if (static_cast<std::int32_t>(*theta) > 0x8000 - inc) {
            *theta = 0;
            *run = 0.0f;
        } else {
            *theta = static_cast<std::uint16_t>(*theta + inc);
        }
    }
}

void DFLY(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* d = static_cast<DragonflyWork*>(MemCalloc(1, sizeof(DragonflyWork), __FILE__, __LINE__));
    if (!d) return;
    TaskWork* w = task->work;
    // The update overwrites the position, so the placement's point is kept here as the course's
    // origin.
    d->base = {w->position.x, w->position.y, w->position.z};
    d->run = 0.0f;
    task->userData.pointer = d;
    task->exec = DragonflyExec;
    task->display = DragonflyDisplay;
    task->displaySorted = DragonflyWingDisplay;
    task->destructor = DragonflyFree;
}
