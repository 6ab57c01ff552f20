// Stage 31's tube rides and its animated land's picture.
#include "src/stg31_Mossval/Stage31.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <cmath>

namespace {

using stage42test::Player;

// The world is reset on both sides of a test, so a ride or player made in one test does not carry
// over into the next.
class Stage31World : public ::testing::Test {
protected:
    void SetUp() override { stage42test::ResetWorld(); }
    void TearDown() override { stage42test::ResetWorld(); }
    // The manager the stage's exec keeps and its first ride.
    static Task* FirstRide() {
        Stage31Exec();
        if (!mossval::ObjSetManTask) return nullptr;
        TaskRunLevel(2);  // the rides' first run
        return mossval::ObjSetManTask->child;
    }
};

// Returns a ride's last path point, the place where a player gets on. The path is used without a
// null or empty check, so the ride number must name a path with points.
const KwVector& RideEnd(int ride) {
    const PathData* path = Stage31RidePath(ride);
    return static_cast<const KwVector*>(path->points)[path->pointCount - 1];
}

TEST_F(Stage31World, AStepIntoTheEndRidesToTheStartInEightyThreeUpdates) {
    const KwVector end = RideEnd(0);
    Task* player = Player(0, {end.x, end.y, end.z});
    ASSERT_NE(player, nullptr);
    Task* ride = FirstRide();
    ASSERT_NE(ride, nullptr);
    // A single ride would be linked to itself, so this shows that the manager has more than one.
    EXPECT_NE(ride->next, ride) << "three rides";
    TaskRunLevel(2);
    ASSERT_EQ(ride->work->mode, RideRiding);
    // N points make N - 1 segments, numbered from 0, so the last one is RidePoints - 2; a ride
    // from the end begins there.
    EXPECT_EQ(RideStateOf(ride).segment, RidePoints - 2);
    int updates = 0;
    while (ride->work->mode == RideRiding && updates < 200) {
        TaskRunLevel(2);
        ++updates;
    }
    // If the first update moves by 0 and each later one by 0.2 more, n updates cover 0.1 * n * (n
    // - 1): 664.2 after 82 and 680.6 after 83, which passes 675.308.
    EXPECT_EQ(updates, 83) << "0.2 more each update from 0 over 675.308";
    EXPECT_LT(RideStateOf(ride).speed, RideSpeedMost);
    EXPECT_EQ(ride->work->timer, RideCoolDown);
    const KwVector start = static_cast<const KwVector*>(Stage31RidePath(0)->points)[0];
    EXPECT_NEAR(player->work->position.x, start.x, 30.0f) << "set down near the start";
}

TEST_F(Stage31World, StandingInTheEndDuringTheCoolDownHoldsItAtFifty) {
    const KwVector end = RideEnd(0);
    Task* player = Player(0, {end.x + 500.0f, end.y, end.z});
    Task* ride = FirstRide();
    ASSERT_TRUE(player && ride);
    struct Case {
        std::uint16_t coolDown;
        bool inside;
        std::uint16_t after;
        std::uint8_t mode;
    };
    // A player inside sets a running cool-down to 50 and the same update counts it to 49, whether
    // it stood at 1 or 60. A timer that reaches 0 does not start the ride in that update; it must
    // already be 0.
    for (const Case c : {Case{1, true, 49, RideWaiting}, Case{60, true, 49, RideWaiting}, Case{1, false, 0, RideWaiting},
                         Case{0, true, 0, RideRiding}}) {
        ride->work->mode = RideWaiting;
        ride->work->timer = c.coolDown;
        player->work->position.x = c.inside ? end.x : end.x + 500.0f;
        TaskRunLevel(2);
        EXPECT_EQ(ride->work->timer, c.after) << c.coolDown;
        EXPECT_EQ(ride->work->mode, c.mode) << c.coolDown;
    }
}

TEST(Stage31Land, TheAnimatedLandsPictureStaysInItsList) {
    struct Case {
        std::uint32_t frame, count;
        int entry;
    };
    // The results fit ten frames a picture. Frame 45 would be entry 4, which a list of 3 limits to
    // its last entry, 2, rather than wrapping to 1; an empty list gives 0.
    for (const Case c : {Case{0, 5, 0}, Case{19, 5, 1}, Case{49, 5, 4}, Case{50, 5, 0}, Case{45, 3, 2}, Case{45, 0, 0}})
        EXPECT_EQ(Stage31AniFrame(c.frame, c.count), c.entry) << c.frame << " of " << c.count;
}

} // namespace
