#pragma once
// What the tests of the enemy weapons, effects and robot helpers share: a clean world with
// one player at the origin (so that the range checks keep the shots alive),
// steps of the task levels as the frame runs them, and task lookups.
#include "src/Enemy/Enemy.h"

#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace weapontest {

class WeaponTest : public ::testing::Test {
public:
    void SetUp() override {
        Reset();
        player_ = odytest::MakePlayer(0);
        ASSERT_NE(player_, nullptr);
        player_->work->position = {0.0f, 0.0f, 0.0f};
    }
    void TearDown() override {
        Reset();
        GameFreeze = 0;
    }
    static void Reset() {
        WorldConnect();
        TaskFreeAll();
        MemDeferredRelease(1);
        PlayerSystemInit();
        ColliStageInit();
        GravityReset();
        LandPolyReset();
        EnemyTableReset();
        GameFreeze = 0;
    }
    // One logic frame of the game levels (the collision pass after them).
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            for (int level = 0; level < 6; ++level) TaskRunLevel(level);
            ColliUpdate();
            MemDeferredRelease(1);
        }
    }
    // Live tasks (also children) whose exec is `exec`.
    static std::vector<Task*> Tasks(TaskFunc exec) {
        std::vector<Task*> out;
        for (int level = 0; level < TaskLevelCount; ++level) Walk(TaskLevelHeads[level], exec, out);
        return out;
    }
    static int Named(const char* name) {
        int n = 0;
        for (int level = 0; level < TaskLevelCount; ++level) {
            Task* const head = TaskLevelHeads[level];
            for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
                if (t->name && std::strcmp(t->name, name) == 0) ++n;
        }
        return n;
    }
    // A plain parent task at `at` with its TaskWork.
    static Task* Parent(KwVector at = {0.0f, 0.0f, 0.0f}) {
        Task* t = TaskCreateWithWork(2, "parent", EmptyFunc, TaskWithWork);
        if (t) t->work->position = {at.x, at.y, at.z};
        return t;
    }
    Task* player_ = nullptr;

private:
    static void Walk(Task* head, TaskFunc exec, std::vector<Task*>& out) {
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
            if (t->exec == exec) out.push_back(t);
            if (t->child) Walk(t->child, exec, out);
        }
    }
};

} // namespace weapontest
