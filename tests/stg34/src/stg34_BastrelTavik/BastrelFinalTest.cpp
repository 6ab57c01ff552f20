// The objects that end and guard the later Bastrel stages, driven through
// their real execs where their rules meet the world (the door's hits, the
// switch and the door that waits for it, the lifts, the capsule's restart)
// and through their schedules where the rule is a number.
#include "tests/stg34/src/stg34_BastrelTavik/BastrelTestSupport.h"

#include "src/set/SetStatus.h"
#include "src/stg34_BastrelTavik/BastrelFinal.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using bastreltest::BastrelWorld;
using bastreltest::Placed;

class BastrelFinal : public BastrelWorld {
protected:
    void SetUp() override {
        BastrelWorld::SetUp();
        LandBuffersAlloc();
    }
    void TearDown() override {
        BastrelWorld::TearDown();
        LandBuffersFree();
        ClearSwTask = nullptr;
    }
};

TEST(BalkanDoorHits, TwelveCountedHitsInThreeSeriesAndNothingDuringTheCooldownOrFromOtherClasses) {
    std::int32_t cooldown = 0;
    std::uint16_t count = 0;
    EXPECT_EQ(BalkanDoorHitStep(cooldown, count, true, 3), DoorHitNone) << "only the walker's shots count";
    EXPECT_EQ(BalkanDoorHitStep(cooldown, count, false, 6), DoorHitNone);
    int series = 0, counted = 0;
    for (int frame = 0; frame < 400 && series < 3; ++frame) {
        const std::uint8_t r = BalkanDoorHitStep(cooldown, count, true, 6);  // a shot every frame
        if (r == DoorHitNone) continue;
        ++counted;
        if (r == DoorHitSeries) {
            ++series;
            count = 0;
        }
    }
    EXPECT_EQ(counted, 12);
    EXPECT_EQ(series, 3);
    cooldown = 0;
    count = 0;
    ASSERT_EQ(BalkanDoorHitStep(cooldown, count, true, 6), DoorHitCounted);
    for (int i = 0; i < BalkanDoorCooldown; ++i) EXPECT_EQ(BalkanDoorHitStep(cooldown, count, true, 6), DoorHitNone) << i;
    EXPECT_EQ(BalkanDoorHitStep(cooldown, count, true, 6), DoorHitCounted) << "the 16th frame counts again";
    EXPECT_EQ(count, 2);
}

TEST_F(BastrelFinal, TheDoorFallsThroughItsDamageStatesAndKeepsItsStateInThePlacement) {
    ASSERT_NE(bastreltest::Player(0, {0, 0, 60}), nullptr);
    static SetStatus status;  // outlives the test body: the teardown frees its tasks
    status = {};
    status.rangeSq = 1000000.0f;
    Task* door = Placed(BalkanDoorInit, TaskWithWork, {0, 0, 0});
    door->setStatus = &status;
    status.task = door;
    Task* shot = TaskCreateWithWork(3, "shot", EmptyFunc, TaskWithWork);
    Task* rock = TaskCreateWithWork(3, "rock", EmptyFunc, TaskWithWork);
    shot->work->objectClass = 6;
    rock->work->objectClass = 5;
    const CollisionShape ball = {0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0};
    ColliInit(shot, &ball, 1, 2);
    ColliInit(rock, &ball, 1, 2);
    TaskRunLevels();
    ASSERT_NE(door->work->collision, nullptr);
    const auto hitBy = [&](Task* by) {
        door->work->collision->flags |= ColliRecTouched;
        door->work->collision->lastOther = by->work->collision;
        TaskRunLevels();
    };
    for (int i = 0; i < 20; ++i) hitBy(rock);
    EXPECT_EQ(door->work->mode, 0) << "no class-6 hit, no damage";
    for (int i = 0; i < 4 * 16; ++i) hitBy(shot);
    TaskRunLevels();
    EXPECT_EQ(door->work->mode, 1);
    EXPECT_EQ(status.state, 1) << "the damage state is kept for a respawn";
    EXPECT_NE(door->child, nullptr) << "the debris bursts";
    for (int i = 0; i < 8 * 16; ++i) hitBy(shot);
    TaskRunLevels();
    EXPECT_EQ(door->work->mode, 3);
    EXPECT_EQ(status.state, 3);
    // Respawned fallen: no collision, and nothing drawn.
    TaskFree(door);
    Task* again = Placed(BalkanDoorInit, TaskWithWork, {0, 0, 0});
    again->setStatus = &status;
    TaskRunLevels();
    EXPECT_EQ(again->work->mode, 3);
    EXPECT_EQ(again->work->collision, nullptr);
}

TEST(ClearSwitch, TheButtonSinksInFiveStepsOf06To3) {
    float depth = 0.0f;
    int frames = 0;
    ClearSwSink s{};
    do {
        s = ClearSwSinkStep(depth);
        depth = s.depth;
        ++frames;
    } while (!s.bottom && frames < 10);
    EXPECT_EQ(frames, 5);
    EXPECT_FLOAT_EQ(depth, -3.0f);
    EXPECT_NEAR(s.step, 0.6f, 1e-5f);
}

TEST_F(BastrelFinal, TheGoalDoorWaitsForTheThrownSwitchAndHoldsPlayerOneThereAfterTheSwitchIsGone) {
    Task* p1 = bastreltest::Player(0, {0, 0, 0});
    ASSERT_NE(p1, nullptr);
    PlayerControl[0] = 1;
    Task* sw = Placed(ClearSwInit, TaskWithWork | TaskWithExtraWork, {0, 0, 0});
    Task* door = Placed(GoalDoorInit, TaskWithWork, {0, 0, -100});
    TaskRunLevels();
    ASSERT_EQ(ClearSwTask, sw);
    EXPECT_EQ(ClearSwState(), ClearSwWaiting);
    // Player 2 on the switch does not throw it.
    Task* p2 = bastreltest::Player(1, {0, 0, 0});
    ASSERT_NE(p2, nullptr);
    PlayerCharacterWorks[1]->groundObject = sw;
    for (int i = 0; i < 10; ++i) TaskRunLevels();
    EXPECT_EQ(ClearSwState(), ClearSwWaiting);
    PlayerCharacterWorks[0]->groundObject = sw;
    for (int i = 0; i < 8; ++i) TaskRunLevels();
    EXPECT_EQ(ClearSwState(), ClearSwThrown);
    TaskRunLevels();
    EXPECT_EQ(PlayerControl[0], 0) << "the door takes player 1's input";
    EXPECT_EQ(CameraGetMode(0, CameraTopLevel(0)), static_cast<std::uint32_t>(CamEasySet));
    // The switch goes (out of range, freed); the door still holds player 1 over it.
    TaskFree(sw);
    EXPECT_EQ(ClearSwTask, nullptr);
    p1->work->position = {50, 0, 50};
    TaskRunLevels();
    EXPECT_FLOAT_EQ(p1->work->position.x, 0.0f);
    EXPECT_FLOAT_EQ(p1->work->position.y, 15.0f);
    EXPECT_NE(door->auxWork, nullptr);
}

TEST(LastStepSchedules, ShuttlesSwingsAndStillStandings) {
    // W = 0: a shuttle never rests.
    const std::uint32_t frames[] = {0, 10, 50, 99, 100, 150};
    float last = -1.0f;
    for (std::uint32_t f : frames) {
        const float v = LastStepFraction(1, 50.0f, 0.4f, 0.0f, f);
        EXPECT_NE(v, last) << f;
        last = v;
    }
    // Speed at or below -0.1 moves at 0.01 a frame.
    EXPECT_NEAR(LastStepFraction(1, 1.0f, -0.5f, 0.0f, 50), 0.5f, 1e-4f);
    // The swing: exactly a quarter turn at its far end, 0 at the start.
    float most = 0.0f;
    for (std::uint32_t f = 0; f < 2000; ++f) most = std::max(most, LastStepFraction(3, 60.0f, 0.4f, 10.0f, f));
    EXPECT_FLOAT_EQ(most, 1.0f);
    EXPECT_FLOAT_EQ(LastStepFraction(3, 60.0f, 0.4f, 10.0f, 0), 0.0f);
    // No travel, no radius: standing still, never a division by zero.
    for (std::uint32_t f : {0u, 7u, 1000u}) {
        EXPECT_FLOAT_EQ(LastStepFraction(1, 0.0f, -0.1f, 0.0f, f), 0.0f);
        EXPECT_FLOAT_EQ(LastStepFraction(3, 0.0f, 0.4f, 0.0f, f), 0.0f);
    }
    EXPECT_EQ(LastStepKind(0x0304), 4);
    EXPECT_EQ(LastStepKind(0x000d), 1);
}

TEST_F(BastrelFinal, ASwingWithoutRadiusStandsAndALiftReArmsOnlyAfter31FreeFrames) {
    ASSERT_NE(bastreltest::Player(0, {0, 0, 0}), nullptr);
    Task* swing = Placed(LastStepInit, TaskWithWork | TaskWithExtraWork, {40, 0, 0}, 3, 0, 0, {0.0f, 0.4f, 0.0f});
    Task* lift = Placed(LastStepInit, TaskWithWork | TaskWithExtraWork, {0, 0, 0}, 4, 0, 0, {20.0f, 0.9f, 0.0f});
    for (int i = 0; i < 5; ++i) TaskRunLevels();
    EXPECT_FLOAT_EQ(swing->work->position.x, 40.0f);
    EXPECT_FLOAT_EQ(swing->work->position.z, 0.0f);
    CharacterWork* cw = PlayerCharacterWorks[0];
    // Boarding before 30 free frames have passed does not start it.
    cw->groundObject = lift;
    for (int i = 0; i < 5; ++i) TaskRunLevels();
    EXPECT_EQ(lift->work->subMode & LastStepTravelling, 0);
    cw->groundObject = nullptr;
    for (int i = 0; i < 31; ++i) TaskRunLevels();
    cw->groundObject = lift;
    TaskRunLevels();
    EXPECT_NE(lift->work->subMode & LastStepTravelling, 0) << "a rider after 31 free frames starts it";
    TaskRunLevels();
    EXPECT_NE(lift->work->subMode & LastStepHolding, 0) << "and is held";
    for (int i = 0; i < 120 && !(lift->work->subMode & LastStepFarEnd); ++i) TaskRunLevels();
    EXPECT_NE(lift->work->subMode & LastStepFarEnd, 0);
    EXPECT_GT(lift->work->position.y, 19.0f);
}

TEST(CapsuleBombTravel, WithWaitZeroItSpendsOneFrameAtTheFarEndAndReappearsAtTheStart) {
    std::uint16_t timer = 0;
    float y = 0.0f;
    std::vector<float> path;
    for (int i = 0; i < 40; ++i) {
        y = CapsuleBombTravel(y, 0.0f, 10.0f, 2.0f, 0, timer);
        path.push_back(y);
    }
    int atTop = 0;
    for (float v : path) atTop += v == 30.0f ? 1 : 0;
    EXPECT_GE(atTop, 1);
    const auto back = std::find(path.begin(), path.end(), -30.0f);
    ASSERT_NE(back, path.end()) << "back at the lower end after the wait";
    EXPECT_EQ(*(back - 1), 30.0f);
    // Downward: from the upper end after the wait.
    timer = 0;
    y = -30.0f;
    y = CapsuleBombTravel(y, 0.0f, 10.0f, -1.0f, 0, timer);
    EXPECT_EQ(y, -30.0f);
    y = CapsuleBombTravel(y, 0.0f, 10.0f, -1.0f, 0, timer);
    EXPECT_EQ(y, 30.0f);
    // The marker stays inside its ten-entry list.
    for (std::uint32_t f = 0; f < 60; ++f) EXPECT_LE(CapsuleMarkerTexture(f), 9);
}

TEST_F(BastrelFinal, ABurstCapsuleRestartsAfter182FramesAndForgetsItsSavedBurst) {
    ASSERT_NE(bastreltest::Player(0, {0, 0, 60}), nullptr);
    static SetStatus status;  // outlives the test body: the teardown frees its tasks
    status = {};
    status.rangeSq = 1000000.0f;
    status.state = 1;  // left burst when it was last freed
    Task* capsule = Placed(CapsuleBombInit, TaskWithWork, {0, 40, 0}, 0x0105, 0, 0, {1.0f, 30.0f, 0.0f});
    capsule->setStatus = &status;
    status.task = capsule;
    TaskRunLevels();
    EXPECT_EQ(capsule->work->mode, CapsuleBurst) << "it comes back burst";
    for (int i = 0; i < 182 && capsule->work->mode != CapsuleTravelling; ++i) TaskRunLevels();
    EXPECT_EQ(capsule->work->mode, CapsuleTravelling);
    EXPECT_NEAR(capsule->work->position.y, 40.0f - 50.0f + 1.0f, 1e-4f) << "from the lower end, moving in the same frame";
    EXPECT_EQ(status.state, 0) << "restarted: a despawn no longer brings it back burst";
}

TEST(MujinGun, TheFireChanceFollowsScaleXUpTo30PercentAndTheAimTurnsAtMost128) {
    EXPECT_FLOAT_EQ(MujinGunFireChance(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(MujinGunFireChance(50.0f), 0.15f);
    EXPECT_FLOAT_EQ(MujinGunFireChance(250.0f), 0.3f);
    EXPECT_EQ(MujinGunAimStep(0, -16384), 0) << "already aimed";
    EXPECT_EQ(MujinGunAimStep(0, -16384 - 100), 30);
    EXPECT_EQ(MujinGunAimStep(0, 0), -128);
    EXPECT_EQ(MujinGunAimStep(0, -32768), 128);
}

TEST_F(BastrelFinal, AShotHomesFromFarKeepsItsCourseNearAndCutsItsLifeWhenPlayerOneLeavesTheWatch) {
    Task* p1 = bastreltest::Player(0, {0, 0, 0});
    ASSERT_NE(p1, nullptr);
    // Far (within 500, beyond 15): the velocity turns toward the player.
    Task* far = DrrTamaCreate({100, 5, 0}, {0, 0, 1}, {0, 0, 0}, 1000.0f);
    // Near (within 15): no steering, only the drag and the fall.
    Task* near = DrrTamaCreate({12, 5, 0}, {0, 0, 0.5f}, {0, 0, 0}, 1000.0f);
    ASSERT_NE(far, nullptr);
    ASSERT_NE(near, nullptr);
    for (int i = 0; i < 3; ++i) TaskRunLevels();
    EXPECT_LT(far->work->scale.x, 0.0f) << "turned toward the player at x 0";
    EXPECT_FLOAT_EQ(near->work->scale.x, 0.0f) << "a target within 15 does not steer it";
    // Player 1 outside the watch circle: at most 180 frames left.
    Task* watched = DrrTamaCreate({100, 5, 0}, {0, 0, 0}, {1000, 0, 0}, 50.0f);
    TaskRunLevels();
    EXPECT_EQ(watched->work->timer, 1020);
    // A shot whose hit byte is set goes at once.
    watched->work->subMode = 1;
    TaskRunLevels();
    TaskRunLevels();
    std::size_t left = 0;
    for (Task* t = TaskLevelHeads[3]; t; t = t->next == TaskLevelHeads[3] ? nullptr : t->next)
        left += (!TaskIsDying(t) && t->exec == DrrTamaExec) ? 1 : 0;
    EXPECT_EQ(left, 2u);
}

} // namespace
