// Stage 09's cages and wall gate: the trigger, the end stops with their
// bounce, the re-close, the open respawn, and the wall's mover rule.
#include "tests/stg09/src/stg09_Kelmoor/KelmoorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using stage09test::KelmoorWorld;
using stage09test::Object;
using stage09test::Step;

// Drives the four cages and the wall one update at a time by calling their exec functions
// directly, and checks mode, offset and collision after chosen steps. The cages read the shared
// EnemyGroupCounts and the wall reads KelmoorMovers, so each test sets those before the update
// that should react. Persistence is tested by freeing an object and creating another on the same
// SetStatus.
constexpr std::uint8_t W = TaskWithWork;

// stop is the highest offset the cage may travel to; restored is the offset straight after an
// opened cage respawns. They differ only for CAGED: 60 after init, then at most 50 after one
// update.
struct CageCase {
    const char* name;
    TaskFunc init;
    float stop, restored;
};
const CageCase CageCases[] = {
    {"CAGEB", ObjectKmCageB, 39.0f, 39.0f},
    {"CAGE", ObjectKmCage, 48.0f, 48.0f},
    {"CAGEC", ObjectKmCageC, 39.0f, 39.0f},
    {"CAGED", ObjectKmCageD, 50.0f, 60.0f},
};

class Cages : public KelmoorWorld {};

TEST_F(Cages, OpenWhenTheGroupIsBeatenBounceAtTheStopAndShutWhenItRises) {
    for (const CageCase& c : CageCases) {
        // The count is raised before init so that neither init nor the first updates find the
        // group beaten.
        EnemyGroupCounts[5] = 1;
        Task* cage = Object(c.init, W, {0, 0, 0}, PlacedStatus(), {1.5f, 0, 0}, 5);
        ASSERT_NE(KelmoorDoorOf(cage), nullptr) << c.name;
        Step(cage, 10);
        EXPECT_EQ(cage->work->mode, 0) << c.name << ": a guard stands";
        EnemyGroupCounts[5] = 0;
        Step(cage);
        EXPECT_EQ(cage->work->mode, 1) << c.name;
        // The update that switched to mode 1 does not travel, so counting starts here: 39 / 1.5
        // gives 26 updates, 48 gives 32 and 50 gives 34 (33.3 rounded up). The limit of 100 ends
        // the loop if the cage sticks.
        int updates = 0;
        while (cage->work->mode == 1 && updates < 100) {
            Step(cage);
            ++updates;
        }
        EXPECT_EQ(updates, static_cast<int>(std::ceil(c.stop / 1.5f))) << c.name << ": 1.5 an update";
        // The peak is sampled after each update because an overshoot during the bounce would no
        // longer show in the final offset.
        float highest = 0.0f;
        for (int i = 0; i < 120; ++i) {
            Step(cage);
            highest = std::max(highest, KelmoorDoorOf(cage)->offset);
        }
        EXPECT_LE(highest, c.stop) << c.name << ": never past the stop";
        EXPECT_NEAR(KelmoorDoorOf(cage)->offset, c.stop, 0.5f) << c.name << ": settles at the stop";
        // A guard rising again shuts the cage at once.
        EnemyGroupCounts[5] = 1;
        Step(cage);
        EXPECT_EQ(cage->work->mode, 0) << c.name;
        EXPECT_EQ(KelmoorDoorOf(cage)->offset, 0.0f) << c.name;
        TaskFree(cage);
        EnemyGroupCounts[5] = 0;
    }
}

TEST_F(Cages, AnOpenedCageKeepsItsStateAndRespawnsOpen) {
    for (const CageCase& c : CageCases) {
        SetStatus* status = PlacedStatus();
        Task* cage = Object(c.init, W, {0, 0, 0}, status, {2.0f, 0, 0}, 7);
        // Group 7 is empty after the world reset, so one update triggers and at most 25 travel (50
        // / 2.0); the rest of the 80 cover the bounce.
        Step(cage, 80);
        ASSERT_EQ(cage->work->mode, 2) << c.name;
        TaskFree(cage);
        EXPECT_EQ(status->state, 1) << c.name << ": the destructor remembers it open";
        Task* again = Object(c.init, W, {0, 0, 0}, status, {2.0f, 0, 0}, 7);
        EXPECT_EQ(again->work->mode, 2) << c.name;
        EXPECT_EQ(KelmoorDoorOf(again)->offset, c.restored) << c.name;
        Step(again);
        EXPECT_LE(KelmoorDoorOf(again)->offset, c.stop) << c.name << ": clamped on its first update";
        TaskFree(again);
    }
}

TEST_F(Cages, CageBHasNoCollisionOnceOpenButItsDoorFollowsWhileMoving) {
    ASSERT_NE(stage09test::Player(0, {0, 0, 50}), nullptr) << "keeps the unplaced cage in range";
    Task* cage = Object(ObjectKmCageB, W, {0, 0, 0}, nullptr, {1.0f, 0, 0}, 3);
    ASSERT_NE(cage->work->collision, nullptr);
    Step(cage, 3);  // opening: two updates of travel
    EXPECT_FLOAT_EQ(cage->work->collision->shapes[1].centre.y, 19.5f - KelmoorDoorOf(cage)->offset);
    Step(cage, 60);
    ASSERT_EQ(cage->work->mode, 2);
    // Compared exactly, since a shape that is left alone keeps the same bits.
    const float held = cage->work->collision->shapes[1].centre.y;
    Step(cage);
    EXPECT_EQ(cage->work->collision->shapes[1].centre.y, held) << "not moved, not registered in mode 2";
    TaskFree(cage);
}

class Wall : public KelmoorWorld {};

TEST_F(Wall, AWaitingElevatorWithin450HoldsItATravellingOneDoesNot) {
    Task* mover = TaskCreateWithWork(2, "mover", EmptyFunc, W);
    mover->work->position = {300.0f, 0, 0};
    KelmoorMovers[2] = mover;
    Task* wall = Object(ObjectKmWall, W, {0, 0, 0}, PlacedStatus(), {2.5f, 0, 0});
    EXPECT_EQ(KelmoorDoorOf(wall)->offset, 50.0f) << "raised";
    Step(wall, 5);
    EXPECT_EQ(wall->work->mode, 0) << "held by the waiting mover";
    mover->work->position.x = 460.0f;
    Step(wall);
    EXPECT_EQ(wall->work->mode, 1) << "too far to hold it";
    TaskFree(wall);
    mover->work->position.x = 100.0f;
    // subMode 1 marks the mover as travelling; at 100 units it would otherwise be well inside the
    // 450 that holds the wall.
    mover->work->subMode = 1;
    wall = Object(ObjectKmWall, W, {0, 0, 0}, PlacedStatus(), {2.5f, 0, 0});
    Step(wall);
    EXPECT_EQ(wall->work->mode, 1) << "a travelling mover holds nothing";
    // The trigger update has already passed, so 50 / 2.5 takes exactly these 20.
    Step(wall, 20);
    EXPECT_EQ(wall->work->mode, 2) << "50 at 2.5 an update";
    Step(wall, 120);
    EXPECT_GE(KelmoorDoorOf(wall)->offset, 0.0f);
    EXPECT_NEAR(KelmoorDoorOf(wall)->offset, 0.0f, 0.5f) << "settled shut";
    mover->work->subMode = 0;
    Step(wall, 5);
    EXPECT_EQ(wall->work->mode, 2) << "the wall never reopens";
    TaskFree(wall);
    TaskFree(mover);
}

} // namespace
