/*
 * Drives the ground effects of a walking player (mud, sand, dust, splash and the smoke of a
 * damaged walker) and counts the particles or generators they make. Step writes the player's state
 * straight into its records, runs level 1 once and leaves the change in live particles in made.
 * The effects react to changes between updates, such as air to ground or a motion frame that falls
 * back, so the order of the Step calls is itself the test input. Each effect has one task slot per
 * player, which must be emptied before another can be created for that player.
 */
#include "src/OBJECT/ObjectEffects.h"

#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

namespace {

class GroundEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        WorldConnect();
        TaskFreeAll();
        MemDeferredRelease(1);
        PlayerSystemInit();
        GravityReset();
        GameRandSeed(21);
        SetStageNumber(7);
        player = odytest::MakePlayer(0, 0, 0, EmptyFunc, 2);
        ASSERT_NE(player, nullptr);
        ParticleCoreCreate();
        TaskRunLevel(1);
    }
    void TearDown() override {
        TaskFreeAll();
        MemDeferredRelease(1);
        // SplashColour is shared by all splash tasks and outlives them, so it is set for stage 0
        // before the next test.
        SplashColourForStage(0);
    }
    // One update of the player: its flags, action, motion frame and speed, in
    // shallow water (wet) or on dry dusty ground.
    void Step(bool ground, int action, float frame, float speed, bool wet) {
        CharacterWork* cw = CharacterWorkOf(player);
        player->work->flags = ground ? PlayerStatusGround : 0;
        player->work->mode = static_cast<std::uint8_t>(action);
        cw->motion.frame = frame;
        cw->localVelocity = {speed, 0.0f, 0.0f};
        cw->groundProbeAhead.flagsBelow = 0x20;
        cw->groundProbeAhead.flagsAbove = wet ? 0x2 : 0;
        cw->groundProbe.flagsAbove = wet ? 0x2 : 0;
        cw->groundProbe.heightAbove = 1.0f;
        cw->groundProbe.heightBelow = 0.0f;
        // The result is a difference of live counts, so a particle that ends in this same update
        // is subtracted from the new ones.
        const int before = ParticleLiveCount();
        TaskRunLevel(1);
        made = ParticleLiveCount() - before;
    }
    Task* player = nullptr;
    int made = 0;
};

TEST_F(GroundEffectTest, LandingsAndStridesThrowTheirRings) {
    // The last three numbers are the particles expected in the single update of a landing, a
    // stride and a brake.
    struct Case {
        const char* what;
        Task* (*create)(int);
        bool wet;
        int landing, stride, brake;
    };
    const Case cases[] = {
        {"mud", MuddyCreate, true, 7, 7, 10},
        {"sand", SandyCreate, true, 7, 3, 5},
        {"landing dust", SmokeCreate, false, 7, 3, 4},
        {"splash", SplashCreate, true, 12, 5, 6},
    };
    for (const Case& c : cases) {
        // Particles left from the case before would die during this one and spoil the differences
        // in made.
        ParticleFreeAll();
        Task* task = c.create(0);
        ASSERT_NE(task, nullptr) << c.what;
        EXPECT_EQ(c.create(0), nullptr) << "one per player";
        for (int i = 0; i < 14; ++i) Step(false, 10, 0.0f, 0.0f, c.wet);  // in the air
        Step(true, 1, 0.0f, 1.0f, c.wet);
        EXPECT_EQ(made, c.landing) << c.what << ": landing";
        // The frame goes to 5 and then falls back to 2, which reads as the motion starting over.
        // That would be a stride, but it comes only two updates after the landing.
        Step(true, 1, 5.0f, 1.0f, c.wet);
        Step(true, 1, 2.0f, 1.0f, c.wet);  // the motion wrapped, too soon after the landing
        EXPECT_EQ(made, 0) << c.what << ": no stride within 12 updates of the landing";
        for (int i = 0; i < 13; ++i) Step(true, 1, 10.0f + i, 1.0f, c.wet);
        // Frames 10 to 22 rise without a wrap and carry the count past the 12 updates, so the fall
        // from 22 to 1 now counts as a stride.
        Step(true, 1, 1.0f, 1.0f, c.wet);
        EXPECT_EQ(made, c.stride) << c.what << ": stride";
        for (int i = 0; i < 13; ++i) Step(true, 12, 10.0f + i, 0.0f, c.wet);
        // The same wrap with action 12 and no speed gives the brake's count in place of the
        // stride's.
        Step(true, 12, 1.0f, 0.0f, c.wet);
        EXPECT_EQ(made, c.brake) << c.what << ": brake";
        // The wrong ground throws nothing.
        for (int i = 0; i < 13; ++i) Step(true, 12, 10.0f + i, 0.0f, !c.wet);
        // The action and the wrap are those of the brake above. Only the ground differs, so the
        // ground check alone must hold the particles back.
        Step(true, 12, 1.0f, 0.0f, !c.wet);
        EXPECT_EQ(made, 0) << c.what;
        TaskFree(task);
    }
    EXPECT_EQ(MuddyTasks[0], nullptr) << "the destructor empties the slot";
    EXPECT_EQ(SplashTasks[0], nullptr);
}

TEST_F(GroundEffectTest, SplashDropletsTakeTheStagesColourAndEndWithThePlayer) {
    SetStageNumber(3);
    ASSERT_NE(SplashCreate(0), nullptr);
    EXPECT_EQ(SplashColour, 0xFF182928u);
    SetStageNumber(7);
    // Creating a task sets the shared colour from the stage current at that moment, so this second
    // task also changes the colour for the first.
    ASSERT_NE(SplashCreate(1), nullptr) << "another player's task";
    EXPECT_EQ(SplashColour, 0xFF404458u);
    TaskRunLevel(1);
    TaskRunLevel(1);
    EXPECT_EQ(SplashTasks[1], nullptr) << "no player 1: the task ends";
    TaskFree(player);
    player = nullptr;
    TaskRunLevel(1);
    TaskRunLevel(1);
    EXPECT_EQ(SplashTasks[0], nullptr);
}

TEST_F(GroundEffectTest, ADamagedWalkerSmokesByItsHealth) {
    struct Case {
        float health;
        bool frozen;
        int windows;  // of the sixteen windows of 16 frames that start a generator
    };
    CharacterWork* cw = CharacterWorkOf(player);
    for (int i = 0; i < 11; ++i) cw->bodyPoints[i] = {0.0f, 10.0f * i, 0.0f};
    // The unfrozen cases follow (10 - health) / 10 of the sixteen windows: health 5 gives 8 and
    // health 0 gives all 16. A time stop starts none, even at health 0.
    for (const Case& c : {Case{10.0f, false, 0}, Case{5.0f, false, 8}, Case{0.0f, false, 16}, Case{0.0f, true, 0}}) {
        Task* task = BrokenDownSmokeCreate(0);
        ASSERT_NE(task, nullptr);
        cw->health = c.health;
        GameFreeze = c.frozen ? 1 : 0;
        int started = 0;
        for (std::uint32_t f = 0; f < 256; ++f) {
            GameFrameCount = f;
            // Calling exec directly runs only the smoke task. The generators wait at level 5
            // without being updated, so none can end before they are counted.
            task->exec(task);
        }
        // The level's tasks form a ring, so the walk stops when next leads back to the head. An
        // empty level has a null head and counts 0.
        for (Task* t = TaskLevelHeads[5]; t; t = t->next == TaskLevelHeads[5] ? nullptr : t->next) ++started;
        EXPECT_EQ(started, c.windows) << c.health;
        // Each generator puffs twice, then goes.
        GameFreeze = 0;
        for (int u = 0; u < 60; ++u) TaskRunLevel(5);
        EXPECT_EQ(TaskLevelHeads[5], nullptr) << c.health;
        TaskFree(task);
    }
    GameFrameCount = 0;
    EXPECT_EQ(BrokenDownSmokeTasks[0], nullptr);
}

}  // namespace
