#pragma once
// A test boss for the fight pieces: a level-2 task with its BossWork and the
// fight's extension record, stored as the boss task; player 1 a bare
// TaskWork at a chosen place. Everything the pieces keep is put back after.
#include "src/BossLast1/BossLast1.h"

#include "src/boss/BossWork.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"
#include "src/score/Score.h"

#include <gtest/gtest.h>

#include <cstring>

namespace odytest {

class BL1BossFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TaskFreeAll();
        ColliStageInit();
        savedPlayer_ = PlayerTaskWorks[0];
        PlayerTaskWorks[0] = &player_;
        boss_ = TaskCreateWithWork(2, "BL1TestBoss", EmptyFunc, TaskWithWork);
        ASSERT_NE(boss_, nullptr);
        ASSERT_NE(BossWorkAlloc(boss_, 0), nullptr);
        ASSERT_NE(BossWorkAllocExtra(BossWorkOf(boss_), sizeof(BL1BossWork)), nullptr);
        boss_->destructor = BossWorkFree;
        BL1BossTask = boss_;
        ext_ = BL1BossWorkOf(boss_);
    }
    void TearDown() override {
        TaskFreeAll();
        ColliStageInit();
        PlayerTaskWorks[0] = savedPlayer_;
        BL1BossTask = nullptr;
        BL1ModeWord = 0;
        BL1HoldWord = 0;
        std::memset(BL1Obstacles, 0, sizeof(BL1Obstacles));
        std::memset(BL1BodyPoints, 0, sizeof(BL1BodyPoints));
        std::memset(BL1IkuraTable, 0, sizeof(BL1IkuraTable));
        GameFreeze = 0;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) TaskRunLevel(2);
    }
    void PlacePlayer(float x, float y, float z) { player_.position = {x, y, z}; }

    TaskWork player_{};
    TaskWork* savedPlayer_ = nullptr;
    Task* boss_ = nullptr;
    BL1BossWork* ext_ = nullptr;
};

} // namespace odytest
