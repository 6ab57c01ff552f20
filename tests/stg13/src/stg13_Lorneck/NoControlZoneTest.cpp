// The no-control zone: a player strictly inside a zone loses jump and action
// in the next update; one manager serves all zones and goes with the last.
#include "src/main_gc/PadRecords.h"
#include "src/stg13_Lorneck/NoControlZone.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

namespace {

using stagesharedtest::SharedWorld;

// Stands in for the pad step by setting all six button words of both players. Each update needs
// it, because a cancelled button would otherwise stay 0.
void PressEverything() {
    for (int p = 0; p < 2; ++p) {
        JumpHeld[p] = JumpPressed[p] = JumpReleased[p] = 1;
        ActionHeld[p] = ActionPressed[p] = ActionReleased[p] = 1;
    }
}

// True if at least one of the six words is set, so !Buttons(p) means that all of them were
// cancelled.
bool Buttons(int p) {
    return JumpHeld[p] | JumpPressed[p] | JumpReleased[p] | ActionHeld[p] | ActionPressed[p] | ActionReleased[p];
}

// One update: the pad step, the manager (level 0), the zones (level 2).
void Update() {
    // The order makes the delay the tests measure. The buttons are filled first, then the manager
    // cancels by the zones' reports from the update before, and the zones report last.
    PressEverything();
    TaskRunLevel(0);
    TaskRunLevel(2);
}

class NoControlZone : public SharedWorld {
protected:
    void TearDown() override {
        // The base class ends the stage first; the checks below depend on the zones being gone by
        // then.
        SharedWorld::TearDown();
        EXPECT_EQ(NoconManager, nullptr) << "the stage end takes the manager";
        EXPECT_EQ(NoconZoneCount, 0);
        // The button words are globals that outlive the test, so they are not left in a cancelled
        // state.
        PressEverything();
    }
};

TEST_F(NoControlZone, APlayerStrictlyInsideLosesButtonsFromTheNextUpdate) {
    const struct {
        float distance;
        bool loses;
    } cases[] = {{0.0f, true}, {9.9f, true}, {10.0f, false}, {10.5f, false}};
    for (const auto& c : cases) {
        // The cases share one test body, so each starts from a fresh world without the players and
        // zone of the one before.
        stagesharedtest::ResetWorld();
        ASSERT_NE(stagesharedtest::Player(0, {0, 0, 0}), nullptr);
        ASSERT_NE(stagesharedtest::Player(1, {0, 0, 0}), nullptr);
        // The zone goes by the position history, not by where the player was created: both players
        // are created at the origin, in the middle of the zone, yet the outside cases keep their
        // buttons.
        odytest::PlayerHistoryPush(0, {c.distance, 0, 0});
        odytest::PlayerHistoryPush(1, {100.0f, 0, 0});
        Task* zone = stagesharedtest::Placed(NOINPCOL, {0, 0, 0}, {10.0f, 0, 0});
        TaskRunLevel(2); // the init
        ASSERT_NE(NoconManager, nullptr);
        EXPECT_EQ(zone->display, EmptyFunc);
        Update(); // the zone reports
        EXPECT_TRUE(Buttons(0)) << "not yet: the manager ran before the zone";
        Update();
        // At 10.0, exactly the radius, the player counts as outside; 9.9 is inside.
        EXPECT_EQ(!Buttons(0), c.loses) << c.distance;
        EXPECT_TRUE(Buttons(1)) << "the second player stands outside";
        // Leaving gives the buttons back one update later.
        odytest::PlayerHistoryPush(0, {50.0f, 0, 0});
        Update();
        EXPECT_EQ(!Buttons(0), c.loses) << "still the report of the update before";
        Update();
        EXPECT_TRUE(Buttons(0)) << c.distance;
    }
}

TEST_F(NoControlZone, OverlappingZonesShareOneManagerThatGoesWithTheLast) {
    ASSERT_NE(stagesharedtest::Player(1, {0, 0, 0}), nullptr);
    // x = 1 lies at distance 1 from both centres, 0 and 2, so both zones of radius 5 report the
    // same player.
    odytest::PlayerHistoryPush(1, {1.0f, 0, 0});
    Task* a = stagesharedtest::Placed(NOINPCOL, {0, 0, 0}, {5.0f, 0, 0});
    Task* b = stagesharedtest::Placed(NOINPCOL, {2, 0, 0}, {5.0f, 0, 0});
    TaskRunLevel(2);
    EXPECT_EQ(NoconZoneCount, 2);
    Task* manager = NoconManager;
    ASSERT_NE(manager, nullptr);
    // Two updates are needed: the zones report in the first and the manager acts on it in the
    // second.
    Update();
    Update();
    EXPECT_FALSE(Buttons(1)) << "flagged by both zones, cancelled once";
    EXPECT_TRUE(Buttons(0)) << "the first player does not exist";
    // Freeing a zone lowers the shared count, and the manager goes when the count reaches 0, not
    // when the zone that created it ends.
    TaskFree(a);
    EXPECT_EQ(NoconManager, manager) << "a zone is left";
    TaskFree(b);
    EXPECT_EQ(NoconManager, nullptr);
    EXPECT_EQ(NoconZoneCount, 0);
    // A later zone makes a new manager.
    Task* c = stagesharedtest::Placed(NOINPCOL, {0, 0, 0}, {5.0f, 0, 0});
    TaskRunLevel(2);
    EXPECT_NE(NoconManager, nullptr);
    TaskFree(c);
}

} // namespace
