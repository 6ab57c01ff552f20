// The base's tomb objects on a bare world: the torch light and the dark
// volumes, the spinner's wrap, the propellers' collision and the boxes'
// saved state.
#include "src/stg26_Nestrun/Stage26.h"

#include "src/c_colli/Collision.h"
#include "src/set/SetStatus.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;

TEST(NestrunTombRules, TheTorchLightsNoPlayerInADarkVolume) {
    // The flags are globals and this test has no fixture to reset them, so it clears them first
    // and leaves them at zero for the tests that follow.
    NestrunDarkCollect[0] = NestrunDarkCurrent[0] = 0;
    NestrunDarkCollect[1] = NestrunDarkCurrent[1] = 0;
    EXPECT_TRUE(NestrunTaimatsuLights(0));
    NestrunDarkCollect[0] = 1;
    EXPECT_FALSE(NestrunTaimatsuLights(0)) << "collected this update already counts";
    NestrunDarkCollect[0] = 0;
    // The two players' flags are independent: with only player 1 marked, the torch still lights
    // player 0.
    NestrunDarkCurrent[1] = 1;
    EXPECT_FALSE(NestrunTaimatsuLights(1));
    EXPECT_TRUE(NestrunTaimatsuLights(0));
    NestrunDarkCurrent[1] = 0;
}

TEST(NestrunTombRules, TheSpinnerWrapsAboveAHundredAndBelowZero) {
    // The step adds speed + 1 and corrects by 100 at most once. 99.5 + 1 = 100.5 becomes 0.5, and
    // 2 - 3 = -1 becomes 99, but 2 - 399 = -397 is still below zero after adding 100 and is set to
    // 0.
    EXPECT_EQ(NestrunMotionStep(30.0f, -1.0f), 30.0f);
    EXPECT_EQ(NestrunMotionStep(60.0f, 150.0f), 0.0f) << "211 less 100 is still above 100";
    EXPECT_EQ(NestrunMotionStep(99.5f, 0.0f), 0.5f);
    EXPECT_EQ(NestrunMotionStep(99.0f, 0.0f), 100.0f) << "100 itself stays (compared with >)";
    EXPECT_EQ(NestrunMotionStep(2.0f, -4.0f), 99.0f);
    EXPECT_EQ(NestrunMotionStep(2.0f, -400.0f), 0.0f);
}

class NestrunTombWorld : public stagesharedtest::SharedWorld {};

TEST_F(NestrunTombWorld, APropellerIsSolidOnlyAtScaleYZero) {
    // The loose propeller stands exactly where the player is and the other two are 50 away, so its
    // missing collision comes from its scale and not from its distance.
    ASSERT_NE(Player(0, {50, 0, 0}), nullptr);
    Task* solid = Placed(PropellerInit, {0, 0, 0}, {0, 0, 1});
    Task* loose = Placed(PropellerInit, {50, 0, 0}, {0, 0.0001f, 0});
    Task* post = Placed(Propeller2Init, {100, 0, 0}, {0, 0, 1});
    TaskRunLevel(2);
    ASSERT_NE(solid->work->collision, nullptr);
    EXPECT_EQ(solid->work->collision->shapes[0].b, 50.0f);
    EXPECT_EQ(loose->work->collision, nullptr);
    ASSERT_NE(post->work->collision, nullptr);
    EXPECT_EQ(post->work->collision->radius, 6.0f);
}

TEST_F(NestrunTombWorld, ABrokenCoffinStartsBrokenAndAWholeOneCollides) {
    SetStatus status = {};
    status.state = 1;
    ASSERT_NE(Player(0, {50, 0, 0}), nullptr);
    Task* broken = Placed(CoffinInit, {0, 0, 0});
    // The state is attached before the first task run, when the coffin decides whether it starts
    // broken. The whole coffin has no record at all and starts in mode 0.
    broken->setStatus = &status;
    Task* whole = Placed(CoffinInit, {100, 0, 0});
    TaskRunLevel(2);
    EXPECT_EQ(broken->work->mode, 1);
    EXPECT_EQ(broken->work->collision, nullptr);
    EXPECT_EQ(broken->userData.pointer, nullptr);
    // The record is a local variable, so the task must drop it before the test ends.
    broken->setStatus = nullptr;
    EXPECT_EQ(whole->work->mode, 0);
    EXPECT_NE(whole->work->collision, nullptr);
}

} // namespace
