// Springs, dash panels and jump pads: who is launched, how fast, which way and
// with how long a control lock; once per contact.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/player/PlayerCore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace stageobjtest;

// Brings a player into contact with a launcher and reads the request the launcher leaves in the
// player's subMode, together with the velocity and control lock it sets. TakeRequest clears that
// request, so a later launch shows up as a new one and can be counted. Players are mostly kept at
// height 300 while a launcher settles, then moved onto it by hand. Contact, cool-down and idle
// time are all counted in frames, so the number of frames run before and after a touch matters.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override { ResetWorld(); }
    void TearDown() override { ResetWorld(); }
    static KwVector Velocity(Task* player) { return PlayerVelocityOf(player->velocityWork)->velocity; }
};

TEST_F(LauncherTest, SpringALaunchesAlongItsUpAxisOncePerContact) {
    struct Case {
        float scaleY;
        std::int32_t rotZ;
        KwVector expected;
    };
    // Scale y 0: speed 5 straight up; turned a quarter about z it fires sideways.
    for (const Case c : {Case{0.0f, 0, {0, 5, 0}}, Case{3.0f, 0, {0, 8, 0}}, Case{0.0f, 0x4000, {-5, 0, 0}}}) {
        // Each case needs a fresh world, since the spring and player of the last one would still
        // be in place.
        ResetWorld();
        Task* spring = Place(SpringExec, {0, 0, 0}, {0, c.scaleY, 0}, 0, 0, c.rotZ);
        Task* player = Player(0, {0, 300, 0}, false);
        ASSERT_TRUE(spring && player);
        Frames(4);  // idle long enough to take a touch
        // From here the player stays on the spring for all twelve frames, as nothing in the test
        // moves it away.
        player->work->position = {0, 0, 0};
        int launches = 0;
        for (int i = 0; i < 12; ++i) {
            Frame();
            if (player->work->subMode == PlayerForceLaunch) {
                ++launches;
                const KwVector v = Velocity(player);
                // The speed is 5 plus scale y, so 3 gives 8. A quarter turn about z points the up
                // axis along negative x.
                EXPECT_NEAR(v.x, c.expected.x, 1e-4f);
                EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
                EXPECT_NEAR(v.z, c.expected.z, 1e-4f);
                TakeRequest(player);
            }
        }
        EXPECT_EQ(launches, 1) << "a player that stays in contact is launched once";
        EXPECT_EQ(MsgerEvent[0], 1);
        // Three frames without contact, then the next touch launches again.
        player->work->position = {0, 300, 0};
        Frames(4);
        player->work->position = {0, 0, 0};
        Frames(3);
        EXPECT_EQ(player->work->subMode, PlayerForceLaunch);
    }
}

TEST_F(LauncherTest, SpringBLocksTheControlsForScaleXFrames) {
    // The lock is scale x cut to whole frames, with negatives held at 0: 7.9 gives 7 and -20 gives
    // 0.
    for (const auto& [scaleX, lock] : {std::pair{20.0f, 20}, std::pair{-20.0f, 0}, std::pair{7.9f, 7}}) {
        ResetWorld();
        Task* spring = Place(SpringBExec, {0, 0, 0}, {scaleX, 2.0f, 0}, 0, 0x1000, 0);
        Task* player = Player(0, {0, 300, 0}, false);
        ASSERT_TRUE(spring && player);
        Frames(4);
        player->work->position = {0, 0, 0};
        Frames(3);
        ASSERT_EQ(player->work->subMode, PlayerForceSpring);
        EXPECT_EQ(CharacterWorkOf(player)->controlLockTimer, lock);
        // Scale y of 2 is added to the base speed of 5.
        EXPECT_NEAR(CharacterWorkOf(player)->localVelocity.y, 7.0f, 1e-4f);
    }
}

TEST_F(LauncherTest, SpringPullsANearbyGroundedPlayerTowardItsTarget) {
    Task* spring = Place(SpringExec, {0, 0, 0}, {0, 0, 0});
    Task* player = Player(0, {5, 0, 0});
    ASSERT_TRUE(spring && player);
    // Touched: a player 5 units off the target point with no forward speed is
    // pulled 2 units toward it before the launch.
    spring->work->mode = 2;
    // Puts the spring into its touched state by hand, so SpringLaunch can be called directly
    // without running a frame.
    spring->work->subMode = 0;
    SpringWorkOf(spring);
    SpringLaunch(spring, false);
    EXPECT_NEAR(player->work->position.x, 3.0f, 1e-4f);
    EXPECT_EQ(player->work->subMode, PlayerForceLaunch);
}

TEST_F(LauncherTest, SpringWobbleEndsByItself) {
    Player(0, {0, 300, 0}, false);
    Task* spring = Place(SpringExec, {0, 0, 0});
    Frame();
    SpringWork* s = SpringWorkOf(spring);
    ASSERT_NE(s, nullptr);
    // At rest the phase is 180 and the step 0; the wobble has to bring both back to exactly these
    // values.
    EXPECT_EQ(s->phase, 180.0f);
    EXPECT_EQ(s->step, 0.0f);
    s->phase = 270.0f;
    s->step = 20.0f;
    int frames = 0;
    while (s->step != 0.0f && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_LT(frames, 200);
    EXPECT_EQ(s->phase, 180.0f);
    // One more frame runs at the resting phase before the compression is checked.
    Frame();
    EXPECT_NEAR(s->compression, 0.0f, 1e-6f) << "back at rest";
}

TEST_F(LauncherTest, DashPanelLockTimesAndCoolDown) {
    // Fractions round up, so 2.2 locks for 3 frames; zero and negative values mean 60.
    EXPECT_EQ(DashPanelLockTime(2.2f), 3);
    EXPECT_EQ(DashPanelLockTime(0.0f), 60);
    EXPECT_EQ(DashPanelLockTime(-4.0f), 60);
    Task* panel = Place(DashPanelExec, {0, 0, 0}, {0, 2.2f, 0});
    Task* player = Player(0, {0, 0, 0});
    ASSERT_TRUE(panel && player);
    Frame();
    EXPECT_EQ(panel->work->scale.x, 14.0f) << "no speed given: 14";
    Frames(2);
    ASSERT_EQ(player->work->subMode, PlayerForceKnockBack) << "the first touch always boosts";
    EXPECT_EQ(CharacterWorkOf(player)->controlLockTimer, 3);
    EXPECT_NEAR(CharacterWorkOf(player)->localVelocity.x, 14.0f, 1e-4f);
    // The cool-down equals the lock time, so with 3 frames the player is boosted twice in the next
    // eight.
    EXPECT_EQ(DashPanelCooldown(panel), 3);
    TakeRequest(player);
    int boosts = 0;
    for (int i = 0; i < 8; ++i) {
        Frame();
        if (player->work->subMode == PlayerForceKnockBack) {
            ++boosts;
            TakeRequest(player);
        }
    }
    EXPECT_EQ(boosts, 2) << "boosted again each time the cool-down runs out";
    // In the air: no boost.
    Task* other = Place(DashPanelExec, {200, 0, 0});
    Task* flying = Player(1, {200, 0, 0}, false);
    ASSERT_TRUE(other && flying);
    Frames(4);
    EXPECT_NE(flying->work->subMode, PlayerForceKnockBack);
}

TEST_F(LauncherTest, JumpPadLockTimes) {
    // Positive times round up as on the dash panel, but 0 and negative values are kept as they
    // are.
    EXPECT_EQ(JumpPadLockTime(2.2f), 3);
    EXPECT_EQ(JumpPadLockTime(-10.0f), -10) << "negative: a plain knock-back locked for 10";
    EXPECT_EQ(JumpPadLockTime(0.0f), 0);
}

TEST_F(LauncherTest, BigJumpPadPushesTwentyOneFrames) {
    Task* pad = Place(BigJumpExec, {0, 0, 0}, {6.0f, 20.0f, 1.0f});
    Task* player = Player(0, {0, 0, 0});
    ASSERT_TRUE(pad && player);
    Frame();
    // The pad learns who stands on it from groundObject, so the contact is set here by hand.
    CharacterWorkOf(player)->groundObject = pad;
    int pushes = 0;
    for (int i = 0; i < 40; ++i) {
        Frame();
        // A push may arrive as either of these two requests, and both count.
        if (player->work->subMode == 5 || player->work->subMode == PlayerForceKnockBack) {
            ++pushes;
            EXPECT_EQ(CharacterWorkOf(player)->controlLockTimer, 20);
            EXPECT_NEAR(CharacterWorkOf(player)->localVelocity.y, 4.2f, 1e-4f);
            TakeRequest(player);
        }
        // Contact lasts for the first frame of the loop; the remaining pushes come from the pad
        // going on by itself.
        CharacterWorkOf(player)->groundObject = nullptr;  // left the pad at once
    }
    EXPECT_EQ(pushes, 21);
}

TEST_F(LauncherTest, ThreeAxisSpringLaunchesOncePerContact) {
    Task* spring = Place(ThreeSpringExec, {0, 0, 0}, {3.0f, 0, 0});
    Task* player = Player(0, {0, 5, 5}, false);
    ASSERT_TRUE(spring && player);
    int launches = 0;
    for (int i = 0; i < 15; ++i) {
        // Records the same spot every frame, so contact is kept up for all fifteen.
        odytest::PlayerHistoryPush(0, {0, 5, 5});
        Frame();
        if (player->work->subMode == PlayerForceBounceBack) {
            ++launches;
            // As with the other springs, 5 plus the scale, here scale x of 3.
            EXPECT_NEAR(CharacterWorkOf(player)->localVelocity.y, 8.0f, 1e-4f);
            EXPECT_EQ(CharacterWorkOf(player)->controlLockTimer, 30);
            TakeRequest(player);
            // Put back on the spot after the launch, so that a second launch could happen if
            // staying in contact allowed it.
            player->work->position = {0, 5, 5};
        }
    }
    EXPECT_EQ(launches, 1);
}

} // namespace
