// Stage 33's control and background with scripted hunters: the updraft's
// window and push, the pose, the circling choice by health, the arena box,
// the health at creation and restart, the warning sign's frames and the
// rising sprites' life.
#include "src/boss/RivalControl.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg33_grumbolsvszirra/Stage33.h"
#include "src/task/Task.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

namespace {

// Puts the globals the control reads into a running two-hunter stage's plain state and drops all
// tasks. It serves as both set-up and teardown. ClockFrameCount is left at 1 because the control
// takes 0 as a restart.
void ResetWorld() {
    WorldConnect();
    SetObjectKill();
    TaskFreeAll();
    MemDeferredRelease(1);
    PlayerSystemInit();
    ColliStageInit();
    GameFreeze = 0;
    TwoPlayerMode = 0;
    StageCleared = 0;
    MiniEventRunning = 0;
    GameState = StatePlay;
    ClockFrameCount = 1;
    RestartCount = 0;
    PauseForbidden = 0;
    SpecialAttackNotice[0] = SpecialAttackNotice[1] = 0;
    PlayerControl[0] = PlayerControl[1] = 0;
}

TEST(Stg33Updraft, RunsFrom1200To4200OfTheEventClock) {
    const struct {
        std::uint32_t clock;
        // Both ends belong to the window: 1200 and 4200 are on, 1199 and 4201 are off.
        bool on;
    } cases[] = {{0, false}, {1199, false}, {1200, true}, {3000, true}, {4200, true}, {4201, false}, {5400, false}};
    for (const auto& c : cases) EXPECT_EQ(ZirraUpdraftAt(c.clock), c.on) << c.clock;
}

TEST(Stg33Updraft, PushesUpToPointEightBelowMinus170) {
    const struct {
        // The push is 0.03 for each unit below -170, at most 0.8: at -190 it is 20 * 0.03 = 0.6,
        // and at -196.7 the 0.801 is cut to 0.8. Above -170 it turns into a downward pull without
        // that limit, -2.1 at -100.
        float height, push;
    } cases[] = {{-340.0f, 0.8f}, {-196.7f, 0.8f}, {-190.0f, 0.6f}, {-170.0f, 0.0f}, {-100.0f, -2.1f}};
    for (const auto& c : cases) EXPECT_NEAR(ZirraUpdraftPush(c.height), c.push, 1e-3f) << c.height;
}

TEST(Stg33Updraft, ThePoseEasesTowardNineteenAndBack) {
    const struct {
        float pose;
        bool updraft;
        // The pose moves by 0.2 an update and is held between 0 and 19, so 18.9 stops at 19.0
        // instead of 19.1 and 0.1 stops at 0.0.
        float after;
    } cases[] = {{0.0f, true, 0.2f}, {18.9f, true, 19.0f}, {19.0f, true, 19.0f}, {19.0f, false, 18.8f}, {0.1f, false, 0.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ZirraPoseStep(c.pose, c.updraft), c.after) << c.pose;
}

TEST(Stg33Control, TheCircleIsChosenByHealth) {
    // n <= 2 circles: always at 4 or more, one draw in three below 4, never at 2 or less.
    const struct {
        float health;
        bool circleLow, circleMid, circleHigh;
    } cases[] = {{4.0f, true, true, true}, {3.0f, true, false, false}, {2.0f, false, false, false}};
    for (const auto& c : cases) {
        // The three draws sample the low, middle and high third of the range. At health 3 the draw
        // of 0.0 circles and the other two do not.
        EXPECT_EQ(ZirraCircleChoice(0.0f, c.health) <= 2, c.circleLow) << c.health;
        EXPECT_EQ(ZirraCircleChoice(0.5f, c.health) <= 2, c.circleMid) << c.health;
        EXPECT_EQ(ZirraCircleChoice(0.99f, c.health) <= 2, c.circleHigh) << c.health;
    }
}

TEST(Stg33Background, TheSignRunsThirteenFramesAndKeepsItsTopBits) {
    int frame = 0;
    // The result is stored back inside the check, so each pass steps on from the frame before: 1
    // to 12, after which 12 wraps to 0.
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(frame = Stg33SignNext(frame), i);
    EXPECT_EQ(Stg33SignNext(frame), 0);
    // The frame replaces the low bits and the top bits stay: 0xC005 with frame 7 keeps 0xC000 and
    // becomes 0xC007.
    EXPECT_EQ(Stg33SignWord(0xC005u, 7), 0xC007u);
    EXPECT_EQ(Stg33SignWord(0x4000u, 12), 0x400Cu);
}

// For the tests that create tasks or players; the pure rules above need no world and use plain
// tests.
class Stg33Tasks : public ::testing::Test {
protected:
    void SetUp() override { ResetWorld(); }
    void TearDown() override { ResetWorld(); }
};

TEST_F(Stg33Tasks, ASpriteLivesSixtyUpdatesAndRises177) {
    GameFrameCount = 1;
    EffectSpriteGvsZMan();
    ASSERT_NE(EffectSpriteGvsZManTask, nullptr);
    ASSERT_NE(EffectSpriteGvsZManTask->child, nullptr);
    // This is a copy, so it keeps the starting position.
    const GvsZSprite start = *GvsZSpriteOf(EffectSpriteGvsZManTask->child);
    EXPECT_GE(start.position.y, -460.0f);
    EXPECT_LT(start.position.y, -290.0f);
    // The sprite frees itself at once: it is gone from the manager's children.
    Task* man = EffectSpriteGvsZManTask;
    float risen = 0.0f;
    int updates = 0;
    // The child is read again on each pass because the sprite's own exec frees it. The manager
    // does not run here, so no new sprite takes its place, and the limit of 100 ends the loop if
    // the sprite stays.
    while (man->child && updates < 100) {
        const float before = GvsZSpriteOf(man->child)->position.y;
        GvsZSpriteExec(man->child);
        ++updates;
        // The update that frees the sprite leaves no position to read. The rise is therefore the
        // sum of 59 updates of 3, which is 177, although the life is 60.
        if (man->child) risen += GvsZSpriteOf(man->child)->position.y - before;
    }
    EXPECT_EQ(updates, GvsZSpriteLife);
    EXPECT_FLOAT_EQ(risen, 177.0f);
}

TEST_F(Stg33Tasks, TheOpponentStartsAtThreeAndRestartsAtFour) {
    Task* p1 = odytest::MakePlayer(0, 4, 4);
    Task* p2 = odytest::MakePlayer(1, 5, 5);
    ASSERT_TRUE(p1 && p2);
    p1->work->position = {0.0f, -340.0f, 60.0f};
    p2->work->position = {0.0f, -340.0f, -60.0f};
    CharacterWork* cw2 = CharacterWorkOf(p2);
    // A health unlike both expected values, so the check after creation shows that the control
    // wrote it.
    cw2->health = 9.0f;
    Task* control = CreateControlZirra();
    ASSERT_NE(control, nullptr);
    EXPECT_FLOAT_EQ(cw2->health, Stg33OpponentHealth);
    ASSERT_NE(control->child, nullptr) << "the gauge";
    ZirraControlWork* w = Stg33ControlOf(control);
    // Phase and clock are moved away from their starting values so that the restart has something
    // to reset.
    w->phase = 5;
    w->clock = 2000;
    // A clock frame of 0 makes the next run of the control a restart.
    ClockFrameCount = 0;
    ControlZirra(control);
    EXPECT_FLOAT_EQ(cw2->health, Stg33RestartHealth);
    EXPECT_EQ(w->phase, 0);
    EXPECT_EQ(w->limit, 60);
    EXPECT_EQ(w->clock, 0u);
    EXPECT_NE(control->child, nullptr) << "the gauge made again";
}

TEST_F(Stg33Tasks, TheBoxKeepsBothHuntersAndLeavesTheBounds) {
    Task* p1 = odytest::MakePlayer(0, 4, 4);
    ASSERT_NE(p1, nullptr);
    const struct {
        KwVector at, expected;
        // True when the position had to be changed. The limits are 145 either way in x and z and
        // -340 to 144 in y; a hunter exactly on a limit is inside and is not moved.
        bool moved;
    } cases[] = {{{145.0f, -340.0f, -145.0f}, {145.0f, -340.0f, -145.0f}, false},
                 {{0.0f, 144.0f, 0.0f}, {0.0f, 144.0f, 0.0f}, false},
                 {{150.0f, -350.0f, 0.0f}, {145.0f, -340.0f, 0.0f}, true},
                 {{0.0f, 200.0f, -160.0f}, {0.0f, 144.0f, -145.0f}, true}};
    for (const auto& c : cases) {
        p1->work->position = {c.at.x, c.at.y, c.at.z};
        // The position is corrected in place, one axis at a time: in the last case y goes from 200
        // to 144 and z from -160 to -145, while x stays at 0.
        EXPECT_EQ(ZirraArenaKeep(0, p1->work), c.moved);
        EXPECT_FLOAT_EQ(p1->work->position.x, c.expected.x);
        EXPECT_FLOAT_EQ(p1->work->position.y, c.expected.y);
        EXPECT_FLOAT_EQ(p1->work->position.z, c.expected.z);
    }
}

} // namespace
