// Stage 09's floating platforms: the bridge's call rule (the 120-update wait,
// player 1's side, travelling movers ignored), the lift's 31 and 91 updates,
// and the elevator's railings, one-way lock and mover slots.
#include "tests/stg09/src/stg09_Kelmoor/KelmoorTestSupport.h"

#include <cmath>

namespace {

using stage09test::KelmoorWorld;
using stage09test::Object;
using stage09test::StandOn;
using stage09test::Step;

// Checks the timing and memory of the bridge, lift and elevator by stepping only the platform and
// changing player, rider and mover state by hand between steps. Position, mode and subMode show
// where a platform rests and whether it is travelling, while KelmoorFloatOf exposes ride counts
// and railings. Bridge and elevator meet in KelmoorMovers: elevators enter themselves there, and
// the bridge tests put a plain task in slot 0 instead. Respawn tests free a platform and create it
// again on the same SetStatus.
constexpr std::uint8_t W6 = TaskWithWork | TaskWithExtraWork;

class Bridge : public KelmoorWorld {
protected:
    // Stands in for an elevator: it has a position and a subMode but does nothing when run, so it
    // waits or travels only as the test sets it.
    Task* mover = nullptr;
    void SetUp() override {
        // The base set-up must come first: it frees all tasks and clears KelmoorMovers, which
        // would undo the mover made below.
        KelmoorWorld::SetUp();
        mover = TaskCreateWithWork(2, "mover", EmptyFunc, TaskWithWork);
        mover->work->position = {0, 0, 200};
        KelmoorMovers[0] = mover;
    }
};

TEST_F(Bridge, AWaitingMoverCallsItWhenPlayerOneStandsOnItsPlusXSide) {
    ASSERT_NE(stage09test::Player(0, {100, 0, 0}), nullptr);
    Task* bridge = Object(ObjectKmBridge, W6, {0, 0, 0}, PlacedStatus());
    ASSERT_NE(KelmoorFloatOf(bridge), nullptr);
    Step(bridge);
    EXPECT_EQ(bridge->work->subMode, 1) << "the counter starts full: it crosses at once";
    // Starts at 1 because the calling update is included: 140 / 1.5 is 93.3, so 94 updates of
    // travel plus the call make 95.
    int updates = 1;
    while (bridge->work->subMode == 1 && updates < 200) {
        Step(bridge);
        ++updates;
    }
    EXPECT_EQ(updates, 95) << "the call, then 140 at 1.5 an update";
    EXPECT_EQ(bridge->work->mode, 2);
    EXPECT_NEAR(bridge->work->position.x, -140.0f, 1e-3f) << "the far station lies along local -x";
    // While the mover waits it stays; a travelling mover does not hold it.
    Step(bridge, 130);
    EXPECT_EQ(bridge->work->subMode, 0);
    mover->work->subMode = 1;
    Step(bridge);
    EXPECT_EQ(bridge->work->subMode, 1) << "called back";
    TaskFree(bridge);
}

TEST_F(Bridge, PlayerOneOnTheOtherSideResetsTheWaitAndNoPlayerOneMeansNoCrossing) {
    Task* bridge = Object(ObjectKmBridge, W6, {0, 0, 0}, PlacedStatus());
    Step(bridge, 5);
    EXPECT_EQ(bridge->work->subMode, 0) << "no player 1: no crossing";
    Task* p1 = stage09test::Player(0, {-100, 0, 0});
    ASSERT_NE(p1, nullptr);
    Step(bridge, 3);
    EXPECT_EQ(bridge->work->subMode, 0) << "player 1 on the -x side";
    // Moving the player to the calling side is not enough, because the mover has been asking all
    // along and quiet updates are what fill the wait.
    p1->work->position.x = 100.0f;
    Step(bridge, 10);
    EXPECT_EQ(bridge->work->subMode, 0) << "the wait was reset: it still wants, so it never counts";
    mover->work->position.z = 1000.0f;  // far: no call for 120 updates
    Step(bridge, 119);
    mover->work->position.z = 200.0f;
    Step(bridge);
    EXPECT_EQ(bridge->work->subMode, 0) << "119 quiet updates are not enough";
    mover->work->position.z = 1000.0f;
    // A full 120 follows the failed call, so the result does not depend on whether any of the
    // earlier 119 still count.
    Step(bridge, 120);
    mover->work->position.z = 200.0f;
    Step(bridge);
    EXPECT_EQ(bridge->work->subMode, 1) << "after 120";
    TaskFree(bridge);
}

TEST_F(Bridge, ARespawnRestsWhereTheModeSaysAndTheRideIsCarried) {
    ASSERT_NE(stage09test::Player(0, {100, 0, 0}), nullptr);
    // Gone resting at the start, crossing out, resting at the far station, crossing back.
    const struct {
        // updates are the steps run before the bridge is freed, and restX is where its successor
        // must appear. After 50 steps it has travelled 49 * 1.5 = 73.5 and still respawns at 0;
        // leaving the far station likewise respawns it at -140. Only an arrival changes the
        // resting place.
        int updates;
        bool back;
        float restX;
    } cases[] = {{0, false, 0.0f}, {50, false, 0.0f}, {95, false, -140.0f}, {95 + 125, true, -140.0f}};
    for (const auto& c : cases) {
        SetStatus* status = PlacedStatus();
        Task* bridge = Object(ObjectKmBridge, W6, {0, 0, 0}, status);
        if (c.updates) Step(bridge, c.updates);
        if (c.back) {
            // A travelling mover no longer holds the bridge at the far station, and the extra 125
            // updates have outlasted the 120 wait, so it sets off back.
            mover->work->subMode = 1;
            Step(bridge, 2);
            ASSERT_EQ(bridge->work->subMode, 1) << "crossing back";
        }
        if (c.updates == 50) {
            // Carried: what it moved this update is handed to player 1.
            const CarryRecord* carry = CarryRecordFor(bridge, 0);
            ASSERT_NE(carry, nullptr);
            EXPECT_NEAR(carry->displacement.x, -1.5f, 1e-3f);
        }
        TaskFree(bridge);
        // The mover is shared by all cases, so it must be waiting again before the next bridge is
        // made.
        mover->work->subMode = 0;
        // No step follows, so the position read is the one init restored.
        Task* again = Object(ObjectKmBridge, W6, {0, 0, 0}, status);
        EXPECT_EQ(again->work->position.x, c.restX) << c.updates;
        TaskFree(again);
    }
}

class Lift : public KelmoorWorld {};

TEST_F(Lift, ThirtyOneRiddenUpdatesSendItUpNinetyOneIdleBringItDown) {
    ASSERT_NE(stage09test::Player(0, {0, 0, 0}), nullptr);
    Task* lift = Object(ObjectKmLift, W6, {0, 0, 0}, PlacedStatus(), {10, 0, 0});
    StandOn(0, lift);
    // 20 ridden updates, one off, then 30 more: if stepping off did not clear the count, the lift
    // would leave during the second stretch instead of on its 31st update.
    Step(lift, 20);
    PlayerCharacterWorks[0]->groundObject = nullptr;
    Step(lift);
    EXPECT_EQ(KelmoorFloatOf(lift)->stand, 0) << "stepping off resets the count";
    StandOn(0, lift);
    Step(lift, 30);
    EXPECT_EQ(lift->work->subMode, 0);
    Step(lift);
    EXPECT_EQ(lift->work->subMode, 1) << "the 31st ridden update";
    int updates = 0;
    while (lift->work->subMode == 1 && updates < 200) {
        Step(lift);
        ++updates;
    }
    EXPECT_EQ(updates, 60) << "scale 10 + 20 at 0.5 an update";
    EXPECT_EQ(lift->work->mode, 2);
    EXPECT_FLOAT_EQ(lift->work->position.y, 30.0f);
    // 100 is more than the 91 idle updates that bring it down, so staying up shows that a rider
    // stops the idle count.
    Step(lift, 100);
    EXPECT_EQ(lift->work->subMode, 0) << "a rider keeps it up";
    PlayerCharacterWorks[0]->groundObject = nullptr;
    Step(lift, 90);
    EXPECT_EQ(lift->work->subMode, 0);
    Step(lift);
    EXPECT_EQ(lift->work->subMode, 1) << "the 91st idle update";
    TaskFree(lift);
}

class Elevator : public KelmoorWorld {};

TEST_F(Elevator, RailingsSinkFirstRiseBeforeTravelAndAOneWayTripLocks) {
    ASSERT_NE(stage09test::Player(0, {0, 0, 0}), nullptr);
    SetStatus* status = PlacedStatus();
    // scale.y is the 60 units of travel and the rotation value 1 makes the trip one-way.
    Task* elv = Object(ObjectKmElv, W6, {0, 0, 0}, status, {0, 60, 0}, 1);
    KelmoorFloat* f = KelmoorFloatOf(elv);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(KelmoorMovers[0], elv);
    EXPECT_EQ(f->railA, KelmoorRailADown);
    EXPECT_EQ(f->railB, 0.0f);
    StandOn(0, elv);
    int sinking = 0;
    // 36.3 / 0.2 is 181.5, so the railing needs 182 updates and the 183rd starts the trip. The
    // rider stands there from the start but cannot send it sooner.
    while (elv->work->subMode == 0 && sinking < 400) {
        Step(elv);
        ++sinking;
    }
    EXPECT_EQ(sinking, 183) << "railing B sinks 36.3 at 0.2 an update, then the rider sends it";
    EXPECT_EQ(f->railB, KelmoorRailBDown);
    ASSERT_EQ(elv->work->subMode, 1);
    Step(elv, 100);
    EXPECT_EQ(elv->work->position.y, 0.0f) << "no travel while the railings rise";
    Step(elv, 20);
    EXPECT_EQ(f->railA, 0.0f);
    EXPECT_EQ(f->railB, 0.0f);
    int updates = 0;
    while (elv->work->subMode == 1 && updates < 400) {
        Step(elv);
        ++updates;
    }
    EXPECT_EQ(elv->work->mode, 2);
    EXPECT_EQ(elv->work->subMode, 2) << "one-way: locked";
    EXPECT_FLOAT_EQ(elv->work->position.y, 60.0f);
    TaskFree(elv);
    EXPECT_EQ(status->state, 3);
    EXPECT_EQ(KelmoorMovers[0], nullptr) << "its slot cleared";
    // Both the arrival and the lock must come back from the one saved state, 3.
    Task* again = Object(ObjectKmElv, W6, {0, 0, 0}, status, {0, 60, 0}, 1);
    EXPECT_EQ(again->work->mode, 2);
    EXPECT_EQ(again->work->subMode, 2);
    EXPECT_FLOAT_EQ(again->work->position.y, 60.0f) << "back at the destination, locked";
    StandOn(0, again);
    // The first ride left after 183 updates, so 400 with a rider would show a lock that had been
    // lost.
    Step(again, 400);
    EXPECT_FLOAT_EQ(again->work->position.y, 60.0f) << "for good";
    TaskFree(again);
}

TEST_F(Elevator, TheSixthHasNoMoverSlotAndCallsNoBridge) {
    Task* elevators[6];
    for (int i = 0; i < 6; ++i) elevators[i] = Object(ObjectKmElv, W6, {1000.0f * i, 0, 0}, PlacedStatus(), {0, 60, 0});
    for (int i = 0; i < 5; ++i) EXPECT_EQ(KelmoorMovers[i], elevators[i]);
    // Elevators stand 1000 apart. The nearest one with a slot is the fifth, about 1005 away, so
    // only the sixth could answer here, and it is not in KelmoorMovers. The point 100 from the
    // fifth does find a waiting mover.
    const KwVector nearSixth = {5000.0f, 0, 100.0f};
    EXPECT_FALSE(KelmoorWaitingMoverNear(nearSixth));
    EXPECT_TRUE(KelmoorWaitingMoverNear({4000.0f, 0, 100.0f}));
    TaskFree(elevators[0]);
    EXPECT_EQ(KelmoorMovers[0], nullptr);
    for (int i = 1; i < 6; ++i) TaskFree(elevators[i]);
}

} // namespace
