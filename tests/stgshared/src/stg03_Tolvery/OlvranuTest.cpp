// The lifts: the eased cycle's half length (travel, one more update, wait),
// a lift without a phase step standing at its start height, the start phase
// from the frame counter, and a placed lift carrying its riders' rows and
// giving its land node back at the end.
#include "src/land/Land.h"
#include "src/stg03_Tolvery/Olvranu.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cmath>

namespace {

using stagesharedtest::SharedWorld;

TaskWork LiftWork(std::int32_t step, float wait, float travel, std::int32_t phase = 0) {
    TaskWork w = {};
    w.rotation[0] = phase;
    w.rotation[2] = step;
    w.scale = {wait, 0.0f, travel};
    return w;
}

TEST(Olvranu, AHalfCycleIsTravelOneMoreAndTheWait) {
    const struct {
        std::int32_t step;
        float wait;
        int travel, half;
    } cases[] = {{0x100, 30.0f, 128, 159}, {0x200, 0.0f, 64, 65}, {0x100, 300.0f, 128, 129 + 44}};
    for (const auto& c : cases) {
        TaskWork w = LiftWork(c.step, c.wait, 100.0f);
        EXPECT_EQ(OlvranuTravel(&w), c.travel);
        // From the first flip to the next.
        int steps = 0;
        while (w.mode == 0 && steps < 1000) {
            OlvranuStep(&w);
            ++steps;
        }
        int half = 0;
        while (w.mode == 1 && half < 1000) {
            OlvranuStep(&w);
            ++half;
        }
        EXPECT_EQ(half, c.half) << c.step << " " << c.wait;
    }
}

TEST(Olvranu, WithoutAPhaseStepItStandsAtItsStartHeight) {
    TaskWork w = LiftWork(0x10000, 5.0f, 80.0f, 0x4000);
    EXPECT_EQ(OlvranuTravel(&w), 0x8000);
    const float expected = (0.5f + 0.5f * kwGetSine(static_cast<Angle>(0x4000 + 0x4000))) * 80.0f;
    for (int i = 0; i < 50; ++i) EXPECT_NEAR(OlvranuStep(&w), expected, 1e-4f);
    TaskWork still = LiftWork(0x100, 0.0f, 0.0f);
    for (int i = 0; i < 300; ++i) EXPECT_EQ(OlvranuStep(&still), 0.0f) << "no travel height, no movement";
}

TEST(Olvranu, TheStartPhaseFollowsTheFrameCounter) {
    const struct {
        std::uint32_t frame;
        std::uint8_t mode, waitLeft;
        std::uint16_t timer;
    } cases[] = {{0, 0, 0, 0}, {100, 0, 0, 100}, {140, 1, 18, 0}, {158 + 10, 1, 0, 10}, {158 + 140, 0, 18, 0}};
    for (const auto& c : cases) {
        TaskWork w = LiftWork(0x100, 30.0f, 100.0f);
        OlvranuPhase(&w, c.frame);
        EXPECT_EQ(w.mode, c.mode) << c.frame;
        EXPECT_EQ(w.id, c.waitLeft) << c.frame;
        EXPECT_EQ(w.timer, c.timer) << c.frame;
    }
}

TEST_F(SharedWorld, APlacedLiftCarriesItsRidersAndGivesItsNodeBack) {
    LandBuffersAlloc();
    ASSERT_NE(stagesharedtest::Player(0, {0, 0, 0}), nullptr);
    Task* lift = TaskCreateWithWork(2, "OLVRANU", OLVRANU, TaskWithWork | TaskWithExtraWork);
    ASSERT_NE(lift, nullptr);
    lift->work->rotation[2] = 0x100;
    lift->work->scale = {0.0f, 0.0f, 100.0f};
    TaskRunLevel(2);
    ASSERT_EQ(lift->exec, OlvranuExec);
    ASSERT_NE(lift->velocityWork, nullptr) << "a land node";
    const auto* node = &reinterpret_cast<MovableLandSlot*>(lift->velocityWork)->node;
    // One update first: the lift's phase (from the frame counter) puts the node
    // where it rides, then the player stands on it.
    TaskRunLevel(2);
    const float before = node->position.y;
    PlayerTaskWorks[0]->position = {node->position.x, node->position.y, node->position.z};
    TaskRunLevel(2);
    const CarryRecord* row = CarryRecordFor(lift, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_NEAR(row->displacement.y, node->position.y - before, 1e-4f) << "the rider's row moves with the node";
    EXPECT_NE(lift->work->flags & 0x100, 0) << "land active with a player on it";
    TaskFree(lift);
    MemDeferredRelease(1);
    LandBuffersFree();
}

} // namespace
