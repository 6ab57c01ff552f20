// Path riding and forward motion: the creep stop of the forward speed, the
// holding friction at rest, the stick-driven path step, the followers and the
// carrier ride at the path's ends.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/land/Land.h"
#include "src/main_gc/PadRecords.h"

#include <cmath>

namespace {

using namespace playertest;

// A straight path along +x from 0 to 200, open or looping.
const PathPoint1 StraightPoints[] = {
    {0, 0, 100.0f, 0.0f, 0.0f, 0.0f},
    {0, 0, 100.0f, 100.0f, 0.0f, 0.0f},
    {0, 0, 0.0f, 200.0f, 0.0f, 0.0f},
};
const PathData OpenPath = {1, 3, 200.0f, StraightPoints, nullptr};
const PathData OnePointPath = {1, 1, 0.0f, StraightPoints, nullptr};

class PlayerPathTest : public OnePlayerTest {
protected:
    void SetUp() override {
        OnePlayerTest::SetUp();
        cw_->carrierObject = &OpenPath;
    }
    VelocityWork* velocity() { return task_->velocityWork; }
};

TEST_F(PlayerPathTest, TheForwardSpeedStopsInsteadOfCreepingThrough0Point1) {
    struct Case {
        float speed, accel, expect;
    };
    const Case cases[] = {
        {0.12f, -0.05f, 0.0f},   // crossed 0.1 from above
        {0.05f, -0.02f, 0.03f},  // already below: slows on
        {0.0f, -0.05f, -0.05f},  // a speed of 0 that is accelerated is not stopped
        {0.5f, -0.7f, 0.0f},     // crossed zero
        {-0.12f, 0.05f, 0.0f},   // the same backward
        {-0.05f, 0.02f, -0.03f},
        {2.0f, 0.5f, 2.5f},
    };
    for (const Case& c : cases) {
        cw_->localVelocity = {c.speed, 3.0f, 4.0f};
        cw_->localAccel = {c.accel, 0.0f, 0.0f};
        PlayerApplyForwardAccel(w_, cw_, velocity());
        EXPECT_NEAR(cw_->localVelocity.x, c.expect, 1e-6f) << c.speed << " " << c.accel;
        EXPECT_EQ(cw_->localVelocity.y, 0.0f);
        EXPECT_EQ(cw_->localVelocity.z, 0.0f);
        // Heading 0 faces +x: the world velocity is the forward speed along x.
        EXPECT_NEAR(v_->velocity.x, c.expect, 1e-6f);
    }
}

TEST_F(PlayerPathTest, AtRestOnAGentleSlopeOnlyTheStickSetsThePlayerMoving) {
    // A slope of a few degrees: gravity has a small forward part in the own frame.
    w_->rotation[2] = 0x0100;
    cw_->localVelocity = {};
    // A light brake, so that brake and slope together stay under the holding friction.
    cw_->physics.brakeAccel = -0.01f;
    KwVector g = VecScale(Gravity.direction, cw_->physics.weight);
    CalcVectorWorldToLocal(w_, &g);
    ASSERT_NE(g.x, 0.0f);
    PlayerForwardAccel(w_, cw_);
    EXPECT_EQ(cw_->localAccel.x, 0.0f) << "held by its static friction";
    EXPECT_NEAR(cw_->localAccel.y, g.y, 1e-6f);

    StickStrength[0] = 0.5f;
    PlayerForwardAccel(w_, cw_);
    EXPECT_NEAR(cw_->localAccel.x, cw_->physics.runAccel * 0.5f + g.x, 1e-6f);
    // A control lock takes the drive away unless the player rides a path.
    cw_->controlLockTimer = 5;
    PlayerForwardAccel(w_, cw_);
    EXPECT_EQ(cw_->localAccel.x, 0.0f);
    w_->flags |= PlayerStatusPath;
    PlayerForwardAccel(w_, cw_);
    EXPECT_NEAR(cw_->localAccel.x, cw_->physics.runAccel * 0.5f + g.x, 1e-6f);
}

TEST_F(PlayerPathTest, ThePathStepLiftsAHeldRiderAndReleasesALetGoOne) {
    w_->flags |= PlayerStatusPath;
    cw_->sphereQuery->up = {0.0f, 1.0f, 0.0f};
    w_->position = {50.0f, 0.0f, 0.0f};
    w_->rotation[1] = 0x0300;
    cw_->localVelocity.x = 0.1f;
    PlayerPathStep(w_, velocity(), cw_);
    EXPECT_FALSE(w_->flags & PlayerStatusPath) << "released without a stick";
    EXPECT_EQ(cw_->localVelocity.x, 0.1f);
    EXPECT_EQ(w_->rotation[1], 0x0300);

    w_->flags |= PlayerStatusPath;
    StickStrength[0] = 1.0f;
    PlayerPathStep(w_, velocity(), cw_);
    EXPECT_TRUE(w_->flags & PlayerStatusPath);
    const float lifted = 1.2f * cw_->physics.rushSpeed;
    EXPECT_FLOAT_EQ(cw_->localVelocity.x, lifted);
    EXPECT_NEAR(cw_->pathDistance, 50.0f + lifted, 1e-3f);
    EXPECT_NEAR(static_cast<std::int16_t>(v_->angles[1]), 0, 2) << "aims along the path";
    // The heading turns toward the path, by the gap less a small step.
    EXPECT_LT(static_cast<std::int16_t>(w_->rotation[1]), 0x0300);
    EXPECT_GE(static_cast<std::int16_t>(w_->rotation[1]), 0);

    // Off the path's end: the ride ends.
    w_->position = {199.0f, 0.0f, 0.0f};
    PlayerPathStep(w_, velocity(), cw_);
    EXPECT_FALSE(w_->flags & PlayerStatusPath);
}

TEST_F(PlayerPathTest, ARiderFacingAgainstThePathTravelsBackAndTurnsToItsWay) {
    cw_->pathDistance = 100.0f;
    cw_->localVelocity.x = 2.0f;
    w_->rotation[1] = 0x7800;  // almost facing -x
    v_->angles[1] = 0x7800;
    PlayerFollowPath(cw_, w_, velocity());
    EXPECT_FLOAT_EQ(cw_->pathDistance, 98.0f);
    EXPECT_NEAR(w_->position.x, 98.0f, 1e-4f);
    EXPECT_EQ(v_->angles[1], 0x8000);
    EXPECT_EQ(w_->rotation[1], 0x8000);
    EXPECT_EQ(w_->flags & (PlayerStatusPath | PlayerStatusGround), PlayerStatusPath | PlayerStatusGround);

    // Past the start the path gives no position: moved by the velocity, ride over.
    cw_->pathDistance = 1.0f;
    v_->velocity = {-0.5f, 0.25f, 0.0f};
    const TaskWork before = *w_;
    PlayerFollowPath(cw_, w_, velocity());
    EXPECT_FLOAT_EQ(w_->position.x, before.position.x - 0.5f);
    EXPECT_FLOAT_EQ(w_->position.y, before.position.y + 0.25f);
    EXPECT_FALSE(w_->flags & (PlayerStatusPath | PlayerStatusGround | PlayerStatusGroundFollow));
}

TEST_F(PlayerPathTest, TheSlideClosesOnThePathAtALimitedRate) {
    cw_->pathDistance = 10.0f;
    cw_->localVelocity.x = 1.0f;
    w_->position = {11.0f, 10.0f, 0.0f};
    PlayerSlidePath(w_, velocity(), cw_);
    // Path point 11; the gap of 10 is closed by 1.3 x the speed.
    EXPECT_NEAR(w_->position.y, 10.0f - 1.3f, 1e-4f);
    EXPECT_TRUE(w_->flags & PlayerStatusPath);
}

TEST_F(PlayerPathTest, TheCarrierRideIsHeldJustInsideThePathsEnds) {
    struct Case {
        const PathData* path;
        float distance, speed;
        int result;
        float expectDistance, expectDrive;
    };
    const Case cases[] = {
        {&OpenPath, 100.0f, 5.0f, 1, 105.0f, 1.0f},
        {&OpenPath, 198.0f, 5.0f, 1, 199.99f, 0.0f},
        {&OpenPath, 2.0f, -5.0f, 1, 0.01f, 0.0f},
        {&OnePointPath, 0.0f, 5.0f, 1, 0.0f, 0.0f},  // a one-point path: always at 0
        {&OpenPath, 250.0f, 5.0f, 0, 250.0f, 0.0f},  // off the path: no ride
    };
    for (const Case& c : cases) {
        cw_->carrierObject = c.path;
        cw_->pathDistance = c.distance;
        cw_->localVelocity.x = c.speed;
        EXPECT_EQ(PlayerCarrierPathMove(cw_, w_, velocity()), c.result) << c.distance;
        EXPECT_NEAR(cw_->pathDistance, c.expectDistance, 1e-3f) << c.distance;
        EXPECT_EQ(cw_->driveAccel, c.expectDrive) << c.distance;
        if (c.result) {
            EXPECT_NEAR(w_->position.x, c.expectDistance, 1e-3f);
        }
    }
}

TEST_F(PlayerPathTest, TheLandingSpotAimFindsNothingAndChangesNothing) {
    v_->velocity = {1.0f, 2.0f, 3.0f};
    cw_->localAccel = {0.5f, 0.0f, 0.0f};
    w_->rotation[1] = 0x1234;
    EXPECT_EQ(PlayerAimAtLandingSpot(w_, velocity(), cw_), 0);
    EXPECT_EQ(v_->velocity.z, 3.0f);
    EXPECT_EQ(cw_->localAccel.x, 0.5f);
    EXPECT_EQ(w_->rotation[1], 0x1234);
}

// A current's control reads the real character record and forces the real
// path action: a swimmer near it is taken (code 35, the path kept as its
// carrier), and while it rides the current pushes it along and toward the
// path and locks its stick for two frames.
TEST_F(PlayerPathTest, ACurrentTakesAndPushesTheRealPlayer) {
    cw_->carrierObject = nullptr;
    Task* control = PathCtrlCreate(PathCtrlCurrent);
    ASSERT_NE(control, nullptr);
    PathCtrlWorkOf(control)->path = &OpenPath;
    PlayerSetPosition(0, 50.0f, 0.0f, 5.0f);
    for (int i = 0; i < 12; ++i) TaskRunLevel(0);
    EXPECT_FALSE(w_->flags & PlayerStatusForced) << "no water above: not taken";

    cw_->groundProbe.flagsAbovePrev = 0x2002;
    TaskRunLevel(0);
    EXPECT_TRUE(w_->flags & PlayerStatusForced);
    EXPECT_EQ(w_->subMode, PlayerForceCurrent);
    EXPECT_EQ(cw_->carrierObject, &OpenPath);

    w_->flags |= PlayerStatusPath;  // the rider's action holds it on the path
    cw_->carryMove = {};
    cw_->controlLockTimer = 0;
    TaskRunLevel(0);
    EXPECT_GT(cw_->carryMove.x, 0.0f) << "along the path";
    EXPECT_LT(cw_->carryMove.z, 0.0f) << "toward the path";
    EXPECT_EQ(cw_->controlLockTimer, 2);
    TaskFree(control);
}

} // namespace
