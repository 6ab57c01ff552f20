#pragma once
// What the stage 34 tests share: a clean world with the Bastrel state at rest,
// real players made as a loader makes them, and a frame of tasks.
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/stg34_BastrelTavik/Stage34.h"
#include "src/task/Task.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace bastreltest {

inline void ResetWorld() {
    WorldConnect();
    SetObjectKill();
    TaskFreeAll();
    MemDeferredRelease(1);
    PlayerSystemInit();
    ColliStageInit();
    GravityReset();
    GameFreeze = 0;
    TwoPlayerMode = 0;
    DemoMode = 0;
    GameState = StatePlay;
    ClockFrameCount = 1;
    CameraTaskWorkPtr = nullptr;
    PlayerControl[0] = PlayerControl[1] = 0;
    LightPlayer[0] = LightPlayer[1] = 0;
    GLightZones = {};
    CountDown = {0, 0, 1, 0, 0, 255, nullptr};
    VisibleBlockBits = PreviousBlockBits = 0xFFFFFFFFu;
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
    Stage34WatcherMarker = 0;
    Stage34GuideShown = 0;
    Stage34WallState = {};
    std::memset(SwitchTable, 0, sizeof SwitchTable);
}

class BastrelWorld : public ::testing::Test {
protected:
    void SetUp() override { ResetWorld(); }
    void TearDown() override { ResetWorld(); }
};

// A player in slot p at the point, standing, with a body shape as the characters have.
inline Task* Player(int p, const TaskVector& at) {
    static const CollisionShape body = {0, ColliFormBody, 0x77, 0, 0, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, 0, 0, 0};
    Task* t = odytest::MakePlayer(p, 0, 0);
    if (!t) return nullptr;
    if (!t->work->collision) ColliInit(t, &body, 1, 0);
    t->work->position = at;
    t->work->flags |= PlayerStatusGround;
    return t;
}

// A placed-object task as the placement makes it (no set entry), at the point.
inline Task* Placed(TaskFunc init, std::uint8_t flags, const TaskVector& at, std::int32_t rx = 0, std::int32_t ry = 0,
                    std::int32_t rz = 0, const TaskVector& scale = {0, 0, 0}) {
    Task* t = TaskCreateWithWork(2, "Placed", init, flags);
    if (!t) return nullptr;
    t->work->position = at;
    t->work->rotation[0] = rx;
    t->work->rotation[1] = ry;
    t->work->rotation[2] = rz;
    t->work->scale = scale;
    return t;
}

inline int ChildCount(const Task* t) {
    int n = 0;
    if (Task* c = t->child) {
        Task* walk = c;
        do {
            if (!TaskIsDying(walk)) ++n;
            walk = walk->next;
        } while (walk && walk != c);
    }
    return n;
}

} // namespace bastreltest
