#pragma once
// What the stage 09 tests share: a clean world with the land buffers, real
// players made as a loader makes them, and placed-like objects with a
// placement status of their own.
#include "src/Camera/Camera.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/Object.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/stg09_Kelmoor/Stage09.h"
#include "src/task/Task.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace stage09test {

inline void ResetWorld() {
    WorldConnect();
    SetObjectKill();
    TaskFreeAll();
    MemDeferredRelease(1);
    LandBuffersFree();
    PlayerSystemInit();
    ColliStageInit();
    GameFreeze = 0;
    TwoPlayerMode = 0;
    DemoMode = 0;
    CameraTaskWorkPtr = nullptr;
    GameState = StatePlay;
    Score = 0;
    std::memset(EnemyGroupCounts, 0, sizeof EnemyGroupCounts);
    for (Task*& mover : KelmoorMovers) mover = nullptr;
}

class KelmoorWorld : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        LandBuffersAlloc();
    }
    void TearDown() override { ResetWorld(); }

    // A placement status that keeps its object in range, holding `saved`.
    SetStatus* PlacedStatus(std::uint8_t saved = 0) {
        SetStatus& s = statuses_[used_++ % 8];
        s = {};
        s.flags = SetStatusActive | SetStatusAlive | SetStatusKeepAlive;
        s.state = saved;
        return &s;
    }
    SetStatus statuses_[8] = {};
    int used_ = 0;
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

// The player stands on the object (as the land collision leaves it).
inline void StandOn(int p, Task* object) {
    PlayerTaskWorks[p]->flags |= PlayerStatusGround;
    PlayerCharacterWorks[p]->groundObject = object;
}

// A placed-like object: a level-2 task with the work areas of its row, at the
// point, with a placement status (or none), after its init ran.
inline Task* Object(TaskFunc init, std::uint8_t areas, const TaskVector& at, SetStatus* status,
                    const TaskVector& scale = {0, 0, 0}, std::int32_t rotX = 0, std::int32_t rotZ = 0) {
    Task* t = TaskCreateWithWork(2, "stg09 object", init, areas);
    if (!t) return nullptr;
    t->work->position = at;
    t->work->scale = scale;
    t->work->rotation[0] = rotX;
    t->work->rotation[2] = rotZ;
    t->setStatus = status;
    init(t);
    return t;
}

inline void Step(Task* t, int updates = 1) {
    for (int i = 0; i < updates && t->exec; ++i) t->exec(t);
}

} // namespace stage09test
