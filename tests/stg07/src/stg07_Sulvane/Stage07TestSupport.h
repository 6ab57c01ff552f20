#pragma once
// What the stage 07 tests share: a clean world with the land buffers, real
// players made as a loader makes them, and the tasks of a level by name.
#include "src/Camera/Camera.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg07_Sulvane/Stage07.h"
#include "src/task/Task.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace stage07test {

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
    ClockFrameCount = 10;
    Score = 0;
    SuimenLevel = 0;
    WaterHeightHook = nullptr;
    std::memset(SwitchTable, 0, sizeof SwitchTable);
}

class Stage07World : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        LandBuffersAlloc();
    }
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

// A placed-like object: a level-2 task with the work areas of its row, at the point.
inline Task* Object(TaskFunc init, std::uint8_t areas, const TaskVector& at, const char* name = "stg07 object") {
    Task* t = TaskCreateWithWork(2, name, init, areas);
    if (t) t->work->position = at;
    return t;
}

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

inline int ChildCount(const Task* parent) {
    int n = 0;
    if (!parent->child) return 0;
    const Task* c = parent->child;
    do {
        ++n;
        c = c->next;
    } while (c && c != parent->child);
    return n;
}

} // namespace stage07test
