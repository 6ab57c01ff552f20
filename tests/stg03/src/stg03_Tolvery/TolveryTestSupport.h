#pragma once
// What the stage 03 tests share: a clean world with the land buffers, real
// players made as a loader makes them, and placed-like objects.
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg03_Tolvery/Stage03.h"
#include "src/task/Task.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

namespace tolverytest {

inline void ResetWorld() {
    WorldConnect();
    SetObjectKill();
    TaskFreeAll();
    MemDeferredRelease(1);
    LandBuffersFree();
    PlayerSystemInit();
    ColliStageInit();
    GameFreeze = 0;
    FrozenPlayersMask = 0;
    TwoPlayerMode = 0;
    DemoMode = 0;
    StageCleared = 0;
    CameraTaskWorkPtr = nullptr;
    GameState = StatePlay;
    PadStates[0].held = 0;
    for (Task*& t : TolveryHosiTasks) t = nullptr;
}

class TolveryWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        LandBuffersAlloc();
    }
    void TearDown() override { ResetWorld(); }
};

// A player in slot p at the point with a body shape centred 1 above its feet.
inline Task* Player(int p, const TaskVector& at) {
    static const CollisionShape body = {0, ColliFormBody, 0x77, 0, 0, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, 0, 0, 0};
    Task* t = odytest::MakePlayer(p, 0, 0);
    if (!t) return nullptr;
    if (!t->work->collision) ColliInit(t, &body, 1, 0);
    t->work->position = at;
    return t;
}

// Puts player p's body centre on the point.
inline void BodyAt(int p, const KwVector& point) {
    TaskWork* w = PlayerTaskWorks[p];
    KwVector c = {};
    ColliShapeWorldPos(w, 0, &c);
    w->position = {point.x - (c.x - w->position.x), point.y - (c.y - w->position.y), point.z - (c.z - w->position.z)};
}

// A placed-like object (level 2, the work areas given) after its first exec.
inline Task* Object(TaskFunc init, std::uint8_t areas, const TaskVector& at, const TaskVector& scale = {0, 0, 0},
                    std::int32_t rx = 0, std::int32_t ry = 0, std::int32_t rz = 0) {
    Task* t = TaskCreateWithWork(2, "stg03 object", init, areas);
    if (!t) return nullptr;
    t->work->position = at;
    t->work->scale = scale;
    t->work->rotation[0] = rx;
    t->work->rotation[1] = ry;
    t->work->rotation[2] = rz;
    init(t);
    return t;
}

inline void Step(Task* t, int updates = 1) {
    for (int i = 0; i < updates && t->exec; ++i) t->exec(t);
}

} // namespace tolverytest
