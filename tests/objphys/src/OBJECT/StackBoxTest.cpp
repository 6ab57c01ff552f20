/*
 * Checks stacked boxes and crates: how they fall when one below breaks, and what breaking a crate
 * sets off. A box keeps its fall in its scale fields, where scale.y is the distance still to drop
 * and scale.z the current speed, negative downwards. Breaking a crate adds 20, one level, to
 * scale.y of the boxes above it, and their own updates then play the fall. The tests either write
 * these fields directly or let a crate do it, and step the tasks by hand.
 */
#include "src/OBJECT/ObjectPhysics.h"

#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class StackBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        // Within range of the boxes, away from them.
        player = odytest::MakePlayer(0);
        player->work->position = {0, 0, 200};
    }
    void TearDown() override { Reset(); }
    Task* player = nullptr;
    // The box lists are cleared along with the tasks, so no box of an earlier test is taken for
    // part of the next stack.
    static void Reset() {
        WorldConnect();
        TaskFreeAll();
        MemDeferredRelease(1);
        PlayerSystemInit();
        ColliStageInit();
        ComObjListsClear();
        StageNumber = 3;
    }
    static Task* Place(TaskFunc init, float y, std::int32_t contents = 0) {
        Task* t = TaskCreateWithWork(2, "Stacked", init, TaskWithWork);
        t->work->position = {0, y, 0};
        // The contents travel in rotation[2] and are read by init, so position and rotation have
        // to be set before init is called.
        t->work->rotation[2] = contents;
        init(t);
        return t;
    }
};

// The expected speed is recomputed beside the box: -0.08, then -0.1592, then -0.2376 and so on.
// However unevenly the steps divide the 20, the box must end at height 0 with nothing left over.
TEST_F(StackBoxTest, ADroppedLevelFallsExactlyTwenty) {
    for (TaskFunc init : {SolidBoxInit, ContWoodInit}) {
        Task* box = Place(init, 20);
        box->work->scale.y += 20;  // the box below broke
        float speed = 0;
        int frames = 0;
        while (box->work->scale.y > 0 && frames < 100) {
            box->exec(box);
            speed = speed * 0.99f - 0.08f;
            ++frames;
            // Skipped on the landing frame, when the fall is over; the final state is checked
            // after one more update below.
            if (box->work->scale.y > 0) {
                ASSERT_NEAR(box->work->scale.z, speed, 1e-5f);
                ASSERT_NE(box->child, nullptr) << "a collision box stands at the landing spot";
                EXPECT_NEAR(box->child->work->position.y, 0.0f, 1e-4f);
            }
        }
        box->exec(box);
        EXPECT_NEAR(box->work->position.y, 0.0f, 1e-4f);
        EXPECT_EQ(box->work->scale.y, 0.0f);
        EXPECT_EQ(box->work->scale.z, 0.0f);
        EXPECT_EQ(box->child, nullptr);
        TaskFree(box);
    }
}

TEST_F(StackBoxTest, TwoLevelsInQuickSuccessionKeepTheSpeed) {
    Task* box = Place(SolidBoxInit, 40);
    box->work->scale.y = 20;
    for (int i = 0; i < 5; ++i) box->exec(box);
    const float speed = box->work->scale.z;
    box->work->scale.y += 20;
    box->exec(box);
    // Speeds are negative, so less means faster. After five updates the speed is about -0.39; a
    // fall restarted by the second level would show -0.08 and fail here.
    EXPECT_LT(box->work->scale.z, speed) << "still accelerating";
    for (int i = 0; i < 200 && box->work->scale.y > 0; ++i) box->exec(box);
    box->exec(box);
    EXPECT_NEAR(box->work->position.y, 0.0f, 1e-3f);
}

TEST_F(StackBoxTest, BreakingTheBottomCrateDropsTheOthersAndFreesItsAnimal) {
    Task* bottom = Place(ContWoodInit, 0, 0xA2);
    Task* middle = Place(ContWoodInit, 20);
    Task* top = Place(SolidBoxInit, 40);
    SetStatus status = {};
    status.flags = SetStatusActive | SetStatusAlive;
    bottom->setStatus = &status;
    EXPECT_EQ(bottom->work->id, 0xA2) << "contents kept in the small id";
    // A broken crate: as if the hit had been found.
    bottom->work->subMode = 1;
    bottom->work->timer = 0;
    // These four updates pass the drop on to both boxes above and bring the crate to subMode 2;
    // the fifth, below, frees the animal.
    for (int i = 0; i < 4; ++i) ContWoodExec(bottom);
    EXPECT_EQ(middle->work->scale.y, 20.0f);
    EXPECT_EQ(top->work->scale.y, 20.0f);
    EXPECT_EQ(bottom->work->subMode, 2);
    ContWoodExec(bottom);
    EXPECT_TRUE(status.flags & SetStatusKeepRestart) << "the animal is freed once for this placement";
    bool animal = false;
    // The task list is circular, so the walk stops when next leads back to the head. An empty list
    // has a null head and is not entered.
    for (Task* t = TaskLevelHeads[3]; t; t = t->next == TaskLevelHeads[3] ? nullptr : t->next)
        animal = animal || t->exec == Minimal_Exec;
    EXPECT_TRUE(animal);
    // The status is a local of this test, while the crate lives until TearDown. The pointer is
    // cleared so that freeing the crate can't reach a dead object.
    bottom->setStatus = nullptr;
}

TEST_F(StackBoxTest, ARunnerAttackBreaksTheCrateAndScores) {
    Task* crate = Place(ContWoodInit, 0);
    static CollisionShape body = {0, ColliFormSphere, 0x70, 0, 0, {0, 5, 0}, 5, 0, 0, 0, 0, 0, 0};
    ColliInit(player, &body, 1, 0);
    player->work->position = {0, 0, -12};
    player->work->mode = 69;  // the lead's attack
    const std::uint32_t score = Score;
    for (int i = 0; i < 3 && crate->work->subMode == 0; ++i) {
        ColliRegister(player);
        ContWoodExec(crate);
        ColliUpdate();
    }
    // A hit found by ColliUpdate can only be seen by an exec that follows it, so the crate runs
    // once more after the loop.
    ContWoodExec(crate);
    EXPECT_EQ(crate->work->subMode, 1);
    EXPECT_EQ(Score, score + 20);
}

} // namespace
