#pragma once
// What the tests of the stage-shared services share: a clean world with real
// players, and placed objects made as the placement code makes them.
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

namespace stagesharedtest {

inline void ResetWorld() {
    WorldConnect();
    SetObjectKill();
    TaskFreeAll();
    MemDeferredRelease(1);
    PlayerSystemInit();
    ColliStageInit();
    GameFreeze = 0;
    DemoMode = 0;
    CameraTaskWorkPtr = nullptr;
}

class SharedWorld : public ::testing::Test {
protected:
    void SetUp() override { ResetWorld(); }
    void TearDown() override { ResetWorld(); }
};

// A player in slot p standing at the point, with a body shape centred 1 above
// its feet as the characters have.
inline Task* Player(int p, const TaskVector& at) {
    static const CollisionShape body = {0, ColliFormBody, 0x77, 0, 0, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, 0, 0, 0};
    Task* t = odytest::MakePlayer(p);
    if (!t) return nullptr;
    if (!t->work->collision) ColliInit(t, &body, 1, 0);
    t->work->position = at;
    return t;
}

// A level-2 placed object whose first exec is `init`, without a placement status.
inline Task* Placed(TaskFunc init, const TaskVector& at, const TaskVector& scale = {0, 0, 0},
                    std::int32_t rz = 0) {
    Task* task = TaskCreateWithWork(2, "placed", init, TaskWithWork);
    if (!task) return nullptr;
    task->work->position = at;
    task->work->scale = scale;
    task->work->rotation[2] = rz;
    return task;
}

// A one-sphere collision record of list kind 4.
inline void GiveCollision(Task* task) {
    static const CollisionShape ball = {0, 0, 0x77, 0, 0, {0.0f, 0.0f, 0.0f}, 3.0f, 0.0f, 0.0f, 0, 0, 0, 0};
    ColliInit(task, &ball, 1, 4);
}

} // namespace stagesharedtest
