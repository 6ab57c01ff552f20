// The ground run: the drive by speed band, the holding limit, slopes, walls
// and ceilings, braking and the turn while reversing.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include <cmath>

namespace {

using namespace playertest;

class PlayerRunAccelTest : public OnePlayerTest {
protected:
    void SetUp() override {
        OnePlayerTest::SetUp();
        cw_->slopeCos = 1.0f;
        cw_->groundNormal = {0.0f, 1.0f, 0.0f};
        w_->flags |= PlayerStatusGround;
        cw_->sphereQuery->up = {0.0f, 1.0f, 0.0f};
    }
    void Run(float speed, float stick, Angle stickAngle = 0) {
        cw_->localVelocity = {speed, 0.0f, 0.0f};
        KwVector world = cw_->localVelocity;
        CalcVectorLocalToWorld(w_, &world);
        v_->velocity = world;
        StickStrength[0] = stick;
        StickAngle[0] = static_cast<std::uint32_t>(stickAngle);
        cw_->slipExcess = 0.0f;
        PlayerRunAccel(w_, task_->velocityWork, cw_);
    }
    // Gravity pressing a level player onto the ground: the holding limit.
    float Hold() const { return cw_->physics.staticFriction * -cw_->physics.weight; }
};

TEST_F(PlayerRunAccelTest, TheDriveFollowsTheSpeedBandAndTheStick) {
    const PlayerPhysics& ph = cw_->physics;
    struct Case {
        const char* what;
        float speed, stick;
        float drive;  // in units of runAccel
    };
    const Case cases[] = {
        {"full stick at rest", 0.0f, 1.0f, 1.0f},
        {"a light push at a crawl still gets half", 0.0f, 0.3f, 0.5f},
        {"a light push past a crawl gets nothing", ph.walkSpeed * 0.5f, 0.3f, 0.0f},
        {"walking", ph.walkSpeed, 0.5f, 0.5f},
        {"jogging, stick not full", ph.jogSpeed, 0.8f, 0.8f * 0.3f},
        {"jogging, full stick", ph.jogSpeed, 1.0f, 1.0f},
        {"running", ph.runSpeed, 1.0f, 1.0f},
        {"at top speed on upright ground", ph.topSpeed, 1.0f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.speed, c.stick);
        EXPECT_NEAR(cw_->driveAccel, c.drive * ph.runAccel, 1e-6f);
    }
    // Upside down the top-speed drive stays whole.
    cw_->slopeCos = -0.05f;
    Run(ph.topSpeed + 0.1f, 1.0f);
    EXPECT_NEAR(cw_->driveAccel, ph.runAccel, 1e-6f);
    // At rest the whole drive is the acceleration.
    cw_->slopeCos = 1.0f;
    Run(0.0f, 1.0f);
    EXPECT_NEAR(cw_->localAccel.x, ph.runAccel, 1e-6f);
}

TEST_F(PlayerRunAccelTest, ADriveAboveTheHoldingLimitIsCutAndTheExcessReported) {
    const PlayerPhysics& ph = cw_->physics;
    ASSERT_GT(ph.runAccel, Hold());
    Run(ph.walkSpeed, 1.0f);
    EXPECT_NEAR(cw_->localAccel.x, Hold(), 1e-6f);
    EXPECT_NEAR(cw_->slipExcess, ph.runAccel - Hold(), 1e-6f);
    // The limit scales with the grip.
    cw_->grip = 1.5f;
    Run(ph.walkSpeed, 1.0f);
    EXPECT_NEAR(cw_->localAccel.x, Hold() * 1.5f, 1e-6f);
    EXPECT_NEAR(cw_->slipExcess, ph.runAccel - Hold() * 1.5f, 1e-6f);
}

TEST_F(PlayerRunAccelTest, NoCreepOnGentleSlopesButSteepOnesSlideTheStillPlayerOff) {
    // 30 degrees of slope about x with the heading across it: the slope pulls sideways.
    w_->rotation[0] = 0x1555;
    w_->rotation[1] = 0x4000;
    cw_->slopeCos = std::cos(30.0f * static_cast<float>(M_PI) / 180.0f);
    Run(0.0f, 0.0f);
    EXPECT_EQ(cw_->localAccel.x, 0.0f) << "a still player does not creep";
    EXPECT_EQ(cw_->driveAccel, 0.0f);
    // 60 degrees: the slope term ten times, and the player turns toward the fall line.
    w_->rotation[0] = 0x2aaa;
    w_->rotation[1] = 0x1000;
    v_->angles[1] = 0x1000;
    cw_->slopeCos = 0.5f;
    KwVector g = {0.0f, -cw_->physics.weight, 0.0f};
    CalcVectorWorldToLocal(w_, &g);
    Run(0.0f, 0.0f);
    EXPECT_NEAR(cw_->localAccel.x, g.x * 10.0f, 1e-5f);
    EXPECT_NE(w_->rotation[1] & 0xFFFF, 0x1000);
}

TEST_F(PlayerRunAccelTest, FastOnAWallOnlyTheSurfacePullRemains) {
    // Running along a vertical wall (+z): the own up axis points sideways in the world.
    w_->rotation[1] = 0x4000;
    w_->rotation[2] = 0x4000;
    cw_->slopeCos = 0.0f;
    cw_->sphereQuery->up = {-1.0f, 0.0f, 0.0f};
    Run(2.0f, 1.0f);
    // The world velocity runs along z; its cross product with the up axis is vertical.
    EXPECT_NEAR(cw_->localAccel.y, -cw_->physics.weight, 1e-6f);
    EXPECT_NEAR(cw_->localAccel.z, 0.0f, 1e-6f);
}

TEST_F(PlayerRunAccelTest, ReversingAboveMidSpeedBrakesWhileTurning) {
    const PlayerPhysics& ph = cw_->physics;
    Run(ph.jogSpeed, 1.0f, 0x8000);
    EXPECT_NEAR(cw_->driveAccel, ph.brakeAccel, 1e-6f);
    EXPECT_EQ(v_->angles[1], 0x8000);
    EXPECT_NE(w_->rotation[1] & 0xFFFF, 0);
    // Braking without the stick never turns the motion round.
    w_->rotation[1] = 0;
    Run(0.01f, 0.0f);
    PlayerApplyAccel(w_, cw_, task_->velocityWork);
    EXPECT_EQ(cw_->localVelocity.x, 0.0f);
    Run(ph.jogSpeed, 0.0f);
    EXPECT_LT(cw_->localAccel.x, 0.0f);
    EXPECT_GE(cw_->localAccel.x, -ph.jogSpeed);
}

TEST_F(PlayerRunAccelTest, PushingIntoAWallSteersAlongItPushingAwayDoesNot) {
    cw_->wallNormal = {-1.0f, 0.0f, 0.0f};  // a wall on the +x side
    struct Case {
        Angle stick, target;
    };
    const Case cases[] = {
        {0x1000, 0x4000},                          // into the wall at an angle: along it (+z)
        {static_cast<Angle>(0xF000), static_cast<Angle>(0xC000)},  // the other way along it
        {0x6000, 0x6000},                          // away from it: unchanged
    };
    for (const Case& c : cases) {
        w_->rotation[1] = c.stick;
        Run(1.0f, 1.0f, c.stick);
        EXPECT_NEAR(static_cast<std::int16_t>(v_->angles[1] - c.target), 0, 2) << std::hex << c.stick;
    }
}

TEST_F(PlayerRunAccelTest, SlipperyGroundBrakesAgainstKineticFriction) {
    const PlayerPhysics& ph = cw_->physics;
    cw_->contactFlags = 0x4;
    cw_->grip = 0.1f;
    Run(ph.runSpeed, 1.0f, 0x8000);
    const float kin = ph.kineticFriction * -ph.weight * 0.1f;
    EXPECT_NEAR(cw_->localAccel.x, -kin, 1e-6f);
    EXPECT_NEAR(cw_->slipExcess, ph.brakeAccel + kin, 1e-6f);
}

TEST_F(PlayerRunAccelTest, TheFlatVariantWorksInWorldAxes) {
    const PlayerPhysics& ph = cw_->physics;
    cw_->contactFlags = 0x100;
    Run(0.0f, 1.0f);
    EXPECT_NEAR(cw_->localAccel.x, ph.runAccel > Hold() ? ph.runAccel : ph.runAccel, 1e-6f);
    Run(ph.jogSpeed, 1.0f);
    EXPECT_NEAR(cw_->driveAccel, ph.runAccel * 0.4f, 1e-6f);
    // A moving side speed is halved away.
    cw_->localVelocity = {1.0f, 0.0f, 0.4f};
    StickStrength[0] = 1.0f;
    PlayerRunAccel(w_, task_->velocityWork, cw_);
    EXPECT_NEAR(cw_->localAccel.z, -0.2f, 1e-6f);
}

} // namespace
