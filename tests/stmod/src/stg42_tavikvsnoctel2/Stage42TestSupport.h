#pragma once
// What the stage 42 tests share: a clean world, real players made as a loader
// makes them, and one frame of the stage's objects.
#include "src/Camera/Camera.h"
#include "src/OBJECT/Object.h"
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
#include "src/stg42_tavikvsnoctel2/Stage42.h"
#include "src/task/Task.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace stage42test {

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
    StageCleared = 0;
    MiniEventRunning = 0;
    CameraTaskWorkPtr = nullptr;
    GameState = StatePlay;
    ClockFrameCount = 1;
    RestartCount = 0;
    DuelCountdown = 0;
    RuntimeHoldFlag = 0;
    PlayerControl[0] = PlayerControl[1] = 0;
}

class Stage42World : public ::testing::Test {
protected:
    void SetUp() override { ResetWorld(); }
    void TearDown() override { ResetWorld(); }
};

// A player in slot p at the point, standing, with a body shape as the characters have.
inline Task* Player(int p, const TaskVector& at, int characterId = 0) {
    static const CollisionShape body = {0, ColliFormBody, 0x77, 0, 0, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, 0, 0, 0};
    Task* t = odytest::MakePlayer(p, characterId, characterId);
    if (!t) return nullptr;
    if (!t->work->collision) ColliInit(t, &body, 1, 0);
    t->work->position = at;
    t->work->flags |= PlayerStatusGround;
    return t;
}

// The tasks of a level with that name, in creation order.
inline std::vector<Task*> TasksNamed(int level, const std::string& name) {
    std::vector<Task*> out;
    Task* head = TaskLevelHeads[level];
    if (!head) return out;
    Task* t = head;
    do {
        if (t->name && name == t->name && !TaskIsDying(t)) out.push_back(t);
        t = t->next;
    } while (t && t != head);
    return out;
}

} // namespace stage42test
