// The two-player position bar: the goal table, each runner's progress from
// player 0's start, and the guards for a zero course and a late start.
#include "src/figure/tavik/Tavik.h"
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/misc/Misc.h"

#include <cmath>

namespace {

class PositionBarTest : public playertest::PlayerTest {
protected:
    // Two-player mode is switched on after the base set-up, and both players get character 0.
    void SetUp() override {
        PlayerTest::SetUp();
        TwoPlayerMode = 1;
        PlayerCharacter[0] = PlayerCharacter[1] = 0;
    }
    // Every test ends by freeing all tasks while a bar may still run. PosBarRunning must then
    // return null, so a freed bar never stays registered. The raceCourse hook is cleared so that a
    // course connected in one test does not reach the next.
    void TearDown() override {
        TaskFreeAll();
        EXPECT_EQ(PosBarRunning(), nullptr);
        PlayerHooks.raceCourse = nullptr;
        PlayerTest::TearDown();
    }
    static void Place(int p, float x, float y, float z) { PlayerTaskWorks[p]->position = {x, y, z}; }
};

TEST_F(PositionBarTest, GoalTableByStageWithTheOriginElsewhere) {
    struct Case {
        int stage;
        float goal[3];
    };
    const Case cases[] = {{14, {-9970.0f, -6973.0f, -18440.0f}}, {3, {10936.0f, -1850.0f, 11060.0f}},
                          {6, {-1343.7f, -4928.0f, 10098.0f}},   {40, {4380.0f, -4970.0f, 10531.0f}},
                          {91, {0, 0, 0}},                       {99, {0, 0, 0}}};
    for (const Case& c : cases) {
        SetStageNumber(static_cast<std::uint16_t>(c.stage));
        // The 7s show that the function writes its output: on stages 91 and 99 a goal of zero must
        // come from the call.
        float goal[3] = {7, 7, 7};
        PosBarGoalGet(goal);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(goal[i], c.goal[i]) << c.stage;
    }
    // A null output has to be accepted; this call passes by returning.
    PosBarGoalGet(nullptr);
}

TEST_F(PositionBarTest, ProgressFromPlayerZerosStartToTheGoal) {
    SetStageNumber(3);
    for (int p = 0; p < 2; ++p) ASSERT_NE(playertest::MakePlayer(p, 0, 0), nullptr);
    PosBar2PStart();
    Task* bar = PosBarRunning();
    ASSERT_NE(bar, nullptr);
    PosBar2PStart(); // one bar at most
    EXPECT_EQ(PosBarRunning(), bar);
    float start[3], goal[3];
    std::int32_t rotation[3];
    ASSERT_TRUE(PlayerStartPosGet(0, start, rotation));
    PosBarGoalGet(goal);
    struct Case {
        float t0, t1;       // players' places on the line from the start (0) to the goal (1)
        float shown0, shown1;
    };
    // In the last case player 0 stands half a course behind the start, and its shown progress is
    // held at 0 instead of -0.5.
    const Case cases[] = {{0, 1, 0, 1}, {0.5f, 0.25f, 0.5f, 0.25f}, {-0.5f, 1, 0, 1}};
    for (const Case& c : cases) {
        for (int p = 0; p < 2; ++p) {
            const float t = p ? c.t1 : c.t0;
            Place(p, start[0] + (goal[0] - start[0]) * t, start[1] + (goal[1] - start[1]) * t,
                  start[2] + (goal[2] - start[2]) * t);
        }
        // The places are set by hand, so the bar's task must run once before its progress is read.
        TaskRunLevels();
        EXPECT_NEAR(PosBarProgress(0), c.shown0, 1e-3f) << c.t0;
        EXPECT_NEAR(PosBarProgress(1), c.shown1, 1e-3f) << c.t1;
    }
}

TEST_F(PositionBarTest, AZeroCourseAndALateStartAreGuarded) {
    SetStageNumber(99); // no goal row and no start row: both at the origin
    PosBar2PStart();   // before player 0 is there: measured once it is
    ASSERT_NE(PosBarRunning(), nullptr);
    TaskRunLevels();
    EXPECT_EQ(PosBarProgress(0), 0.0f);
    ASSERT_NE(playertest::MakePlayer(0, 0, 0), nullptr);
    Place(0, 0, 0, 0);
    TaskRunLevels();
    EXPECT_EQ(PosBarProgress(0), 0.0f);
    // Start and goal coincide here, so the course length is zero, and a plain division by it would
    // give NaN. Player 1 was never made.
    EXPECT_FALSE(std::isnan(PosBarProgress(1)));
}

TEST_F(PositionBarTest, TheCatchUpAndTheCountdownMeasureTheSameCourse) {
    SetStageNumber(3);
    TwoPlayerRaceConnect();
    for (int p = 0; p < 2; ++p) ASSERT_NE(playertest::MakePlayer(p, 0, 0), nullptr);
    // Player 1 stands 30 past the stage 3 goal in z, which gives both the 11090 and the goal
    // distance of 30 below.
    Place(1, 10936.0f, -1850.0f, 11060.0f + 30.0f);
    CatchUpInputs in{};
    CatchUpInputsGet(0, in);
    EXPECT_EQ(in.goal[0], 10936.0f);
    EXPECT_EQ(in.other[2], 11090.0f);
    EXPECT_EQ(in.start[2], -416.0f);
    EXPECT_NEAR(PlayerGoalDistance(1), 30.0f, 1e-3f);
    // There is no player 5, and the answer is 0.
    EXPECT_EQ(PlayerGoalDistance(5), 0.0f);
}

} // namespace
