// The rope reel: its lengths, the grab, the ride to the other end, the throw
// on letting go and the let-go without a throw at a stage clear.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/StageZones.h"
#include "src/land/Land.h"
#include "src/player/PlayerCore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace stageobjtest;

// Places a rope reel, puts a player on its handle and steps frames while the reel carries, throws
// or drops that player. Reel waits out the time in which the handle cannot be grabbed, and Grab
// must follow it, since it relies on the handle being free. The ride tests then take the reel's
// request and write the player's mode by hand, so the reel sees a hanging or a letting-go player.
// Results are read from the reel's mode bits, its state in subMode, its record and the player's
// velocity.
class ZoneReelTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerConnect();  // the players' velocity command
        ResetWorld();
    }
    void TearDown() override { ResetWorld(); }
    // A reel 100 up, its handle free to grab (61 frames after set-up).
    static Task* Reel(const TaskVector& scale, std::int32_t rx, std::int32_t ry = 0, std::int32_t rz = 0) {
        Task* reel = Place(RopeReelExec, {0, 100, 0}, scale, rx, ry, rz);
        // The player waits 200 units to the side, away from the handle, so the reel is still at
        // its resting end when the frames are over.
        Player(0, {200, 0, 0});
        Frames(62);
        return reel;
    }
    // The player's body at the handle, then frames until the reel holds it.
    static bool Grab(Task* reel, Task* player) {
        const RopeReelRecord* r = RopeReelRecordOf(reel);
        // At most four frames are tried, and the loop ends as soon as the holding bit is set, so
        // the caller gets the reel at the start of the ride.
        for (int i = 0; i < 4 && !(reel->work->mode & RopeReelHolding); ++i) {
            // The body is put back before each frame, 5 below the handle. The offset is negative:
            // with 20 of rope it is -31.5, which puts the player at 63.5.
            player->work->position = {0, 100 + r->handleOffset - 5, 0};
            Frame();
        }
        return (reel->work->mode & RopeReelHolding) != 0;
    }
};

TEST_F(ZoneReelTest, LengthsSwapAndRestingEnd) {
    struct Case {
        TaskVector scale;
        std::int32_t rx;
        float top, bottom, rope;
        int state;
    };
    // Scale x and y may come in either order: {3, 1} and {1, 3} both give 20 and 80, the shorter
    // being the top. All zeros still leave the ends 20 apart. Rotation x picks the resting end: 0
    // starts at the top in state 3, 1 at the bottom in state 0.
    for (const Case k : {Case{{3, 1, 0}, 0, 20, 80, 20, 3}, Case{{1, 3, 0}, 1, 20, 80, 80, 0},
                         Case{{0, 0, 0}, 0, 0, 20, 0, 3}}) {
        ResetWorld();
        Task* reel = Reel(k.scale, k.rx);
        EXPECT_FLOAT_EQ(RopeReelTopLength(reel->work), k.top);
        EXPECT_FLOAT_EQ(RopeReelBottomLength(reel->work), k.bottom);
        EXPECT_FLOAT_EQ(RopeReelRecordOf(reel)->rope, k.rope);
        EXPECT_EQ(reel->work->subMode, k.state);
        // For 20 of rope this is -3.5 - 28 = -31.5, and for 80 it is -91.5.
        EXPECT_FLOAT_EQ(RopeReelRecordOf(reel)->handleOffset, -3.5f - (k.rope + 8.0f));
    }
    // The hang length is the rope plus 8, but at least 1. A rope of -7 just meets that limit, and
    // -30 would otherwise give -22.
    EXPECT_FLOAT_EQ(RopeReelHangLength(-6.9f), 1.1f);
    EXPECT_FLOAT_EQ(RopeReelHangLength(-7.0f), 1.0f) << "bounced above the reel: the handle hangs 4.5 below";
    EXPECT_FLOAT_EQ(RopeReelHangLength(-30.0f), 1.0f);
}

TEST_F(ZoneReelTest, TheReelBodyIsSolidLandWhileItStands) {
    // The land buffers are there for the reel's whole life, so both its registering and its
    // removal happen with them in place.
    LandBuffersAlloc();
    Task* reel = Reel({1, 2, 0}, 0);
    ASSERT_NE(RopeReelRecordOf(reel)->land.model, nullptr);
    EXPECT_EQ(DynamicLandCount, 1) << "its body registered as land";
    // A failed EXPECT does not stop the test, so this check keeps entry 0 from being read when the
    // count is wrong, and the buffers are still freed below.
    if (DynamicLandCount == 1) {
        EXPECT_EQ(DynamicLandList[0].root, &RopeReelRecordOf(reel)->land);
        EXPECT_EQ(DynamicLandList[0].flags & 0x1u, 0x1u);
        EXPECT_EQ(DynamicLandList[0].flags & 0x60000000u, 0x60000000u) << "a small piece (radius + 5 within 30)";
    }
    TaskFree(reel);
    EXPECT_EQ(DynamicLandCount, 0) << "gone with the reel";
    LandBuffersFree();
}

TEST_F(ZoneReelTest, LaunchVelocity) {
    struct Case {
        float scaleZ;
        std::int32_t ry, rz;
    };
    // A full turn is 0x10000, so 0x3400 is 73.125 degrees. With a speed of 2 the throw is about
    // -1.914 along x and 0.581 up.
    const float a = 0x3400 * 6.2831853f / 65536.0f;
    for (const Case k : {Case{0.9f, 0, 0}, Case{0.9f, 0x4000, 0}, Case{1.9f, 0, 0x0C00}}) {
        TaskWork w{};
        w.scale.z = k.scaleZ;
        w.rotation[1] = k.ry;
        w.rotation[2] = k.rz;
        const KwVector v = RopeReelLaunch(&w);
        // Scale z adds to a base of 1.1, so 0.9 gives a speed of 2 and 1.9 gives 3.
        const float speed = k.scaleZ + 1.1f;
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), speed, 1e-4f);
        if (k.rz == 0 && k.ry == 0) {
            EXPECT_NEAR(v.x, -speed * std::sin(a), 1e-4f);
            EXPECT_NEAR(v.y, speed * std::cos(a), 1e-4f);
            EXPECT_NEAR(v.z, 0.0f, 1e-4f);
        }
        if (k.ry == 0x4000) {
            EXPECT_NEAR(v.x, 0.0f, 1e-4f) << "yawed a quarter: the sideways part turns onto z";
            EXPECT_NEAR(v.z, speed * std::sin(a), 1e-4f);
        }
        if (k.rz == 0x0C00) {
            EXPECT_NEAR(v.y, 0.0f, 1e-4f) << "tilted 0x4000 in all: level";
        }
    }
}

TEST_F(ZoneReelTest, AReelAtTheTopCarriesThePlayerDownAndThrowsItOnLettingGo) {
    Task* reel = Reel({1, 3, 0.9f}, 0);
    Task* player = PlayerTasks[0];
    ASSERT_TRUE(Grab(reel, player));
    EXPECT_EQ(player->work->subMode, RopeReelGrabRequest);
    EXPECT_EQ(CharacterWorkOf(player)->forcedActionParam, RopeReelGrabMotion);
    TakeRequest(player);
    // The reel goes by this mode to tell whether the player still hangs on; writing 0 further down
    // is what lets go.
    player->work->mode = RopeReelHangAction;
    const RopeReelRecord* r = RopeReelRecordOf(reel);
    float lowest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        Frame();
        lowest = std::min(lowest, player->work->position.y);
    }
    EXPECT_EQ(reel->work->subMode, 4);
    EXPECT_TRUE(reel->work->mode & RopeReelBottomReached);
    // The length is checked within 2 while the player hangs, and for exactly 80 only once the reel
    // rests. At 80 the handle is at 8.5 and the player's position at -7.8.
    EXPECT_NEAR(r->rope, 80.0f, 2.0f) << "settled at the bottom";
    // Hand offset 16.3 for model kind 0, below the handle.
    EXPECT_NEAR(player->work->position.y, 100 + r->handleOffset - 16.3f, 1e-3f);
    EXPECT_LT(lowest, 20.0f);
    // Letting go: released next frame with the throw.
    player->work->mode = 0;
    Frames(2);
    EXPECT_FALSE(reel->work->mode & RopeReelHolding);
    const KwVector v = PlayerVelocityOf(player->velocityWork)->velocity;
    // The speed comes from this reel's scale z: 0.9 + 1.1 = 2.
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 2.0f, 1e-3f);
    EXPECT_EQ(player->work->rotation[1], 0x8000);
    Frame();
    EXPECT_EQ(reel->work->subMode, 0) << "rests at the bottom";
    EXPECT_FLOAT_EQ(r->rope, 80.0f);
    // The handle waits 61 frames before it can be grabbed again.
    player->work->position = {0, 100 + r->handleOffset - 5, 0};
    Frames(30);
    EXPECT_FALSE(reel->work->mode & RopeReelHolding);
    // Together with the 30 frames above this makes 70, which is past the wait of 61.
    Frames(40);
    EXPECT_TRUE(reel->work->mode & RopeReelHolding);
}

TEST_F(ZoneReelTest, AGrabbingPlayerIsOnlyLetGoWhileTheReelMoves) {
    // Resting at the bottom, bit 0: up (1, 2) and back down by itself.
    Task* reel = Reel({1, 3, 0}, 1);
    Task* player = PlayerTasks[0];
    ASSERT_TRUE(Grab(reel, player));
    TakeRequest(player);
    player->work->mode = 0;  // not hanging at all
    Frame();
    // Grabbed at rest, the reel goes from state 0 to state 1. The missing hang action has no
    // effect yet, and the loop below waits for the later state in which it does.
    EXPECT_EQ(reel->work->subMode, 1);
    EXPECT_FALSE(reel->work->mode & RopeReelRelease) << "state 1 keeps the player";
    int frames = 0;
    while ((reel->work->mode & RopeReelHolding) && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_FALSE(reel->work->mode & RopeReelHolding) << "let go once winding up";
    int settle = 0;
    // Nobody holds the handle now, so the return to state 0 is the reel's own doing. The limit of
    // 400 frames ends the wait if it never gets there.
    while (reel->work->subMode != 0 && settle < 400) {
        Frame();
        ++settle;
    }
    EXPECT_EQ(reel->work->subMode, 0) << "with bit 0 the reel pays out again by itself";
}

TEST_F(ZoneReelTest, AStageClearLetsGoWithoutAThrow) {
    Task* reel = Reel({1, 3, 0.9f}, 0);
    Task* player = PlayerTasks[0];
    ASSERT_TRUE(Grab(reel, player));
    TakeRequest(player);
    player->work->mode = RopeReelHangAction;
    Frames(10);
    // Starting from zero, a throw would show as a speed of 2 in the checks below.
    PlayerVelocityOf(player->velocityWork)->velocity = {0, 0, 0};
    // The player is still in the hang action, so the release in the next frame is due to the stage
    // clear and not to letting go.
    StageCleared = 1;
    Frame();
    EXPECT_FALSE(reel->work->mode & RopeReelHolding);
    const KwVector v = PlayerVelocityOf(player->velocityWork)->velocity;
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    // The flag is a global, so it is put back for the tests that follow.
    StageCleared = 0;
}

} // namespace
