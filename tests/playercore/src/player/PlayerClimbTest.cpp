// The wall climbing move: which surfaces hold a climber, the stop of a small
// move, the floor met while climbing down, and the land that cannot be climbed.
#include "tests/playercore/src/player/PlayerLandFixture.h"

#include "graphics/kw/KwVectorMath.h"

namespace {

using namespace playertest;

class PlayerClimbTest : public PlayerLandTest {
protected:
    // Holding on at a point with the up axis `up` (out of the wall), moving by `velocity`.
    void HoldAt(KwVector at, KwVector up, KwVector velocity = {0, 0, 0}) {
        w_->position = {at.x, at.y, at.z};
        const PlayerTiltHeading t = NormalToAngles(up.x, up.y, up.z);
        w_->rotation[0] = t.tilt;
        w_->rotation[1] = 0;
        w_->rotation[2] = t.heading;
        w_->flags = 0;
        v_->velocity = velocity;
        cw_->localVelocity = {0.0f, VecLength(velocity), 0.0f};
    }
    int Climb() { return PlayerClimbMoveCollide(w_, task_->velocityWork, cw_); }
    KwVector Axis(KwVector local) const {
        CalcVectorLocalToWorld(w_, &local);
        return local;
    }
    KwVector Up() const { return Axis({0.0f, 1.0f, 0.0f}); }
};

TEST_F(PlayerClimbTest, ANearVerticalSurfaceFacingTheClimberHoldsItOthersDoNot) {
    const struct {
        const char* what;
        KwVector p0, a, b;
        KwVector at, up;
        bool holds;
    } cases[] = {
        {"a wall", {10, 0, -20}, {0, 0, 40}, {0, 40, 0}, {10, 20, 0}, {-1, 0, 0}, true},
        {"a steep slope (n.y 0.6)", {0, 0, -20}, {0, 0, 40}, {15, 20, 0}, {7.5f, 10, 0}, {-0.8f, 0.6f, 0}, true},
        {"a floor (n.y 1)", {-20, 0, -20}, {0, 0, 40}, {40, 0, 0}, {0, 0, 0}, {0, 1, 0}, false},
        {"a wall at right angles to the up axis", {-20, 0, 10}, {0, 40, 0}, {40, 0, 0}, {0, 20, 10}, {-1, 0, 0},
         false},
    };
    for (const auto& c : cases) {
        entries_.clear();
        Quad(c.p0, c.a, c.b);
        UseLand();
        HoldAt(c.at, c.up);
        Climb();
        EXPECT_EQ(OnGround(), c.holds) << c.what;
        if (!c.holds) continue;
        EXPECT_EQ(cw_->contactFlags & LandFlagSolid, LandFlagSolid) << c.what;
        const KwVector up = Up();
        EXPECT_NEAR(up.x, c.up.x, 0.02f) << c.what;
        EXPECT_NEAR(up.y, c.up.y, 0.02f) << c.what;
        // The forward axis points straight up the wall: the stick's forward
        // push climbs.
        const KwVector forward = Axis({1.0f, 0.0f, 0.0f});
        const KwVector upslope = VecUnit(VecSub({0.0f, 1.0f, 0.0f}, VecScale(up, up.y)));
        EXPECT_NEAR(VecDot(forward, upslope), 1.0f, 0.01f) << c.what;
    }
}

// The climb as a hunter steps it: the plane stick's push set as the velocity,
// then the climbing move. Up climbs, down descends, the sides move along the
// wall (right of a climber facing +x is +z).
TEST_F(PlayerClimbTest, TheStickClimbsUpAndDownAndMovesAlongTheWall) {
    struct SticksBack {
        ~SticksBack() { PadStates[0].stickX = PadStates[0].stickY = 0; }
    } sticksBack;
    WallFacingMinusX(10, -40, 40, 60);
    UseLand();
    const struct {
        const char* what;
        std::int16_t x, y;  // raw stick, y negative up
        KwVector direction;
    } cases[] = {
        {"up", 0, -64, {0, 1, 0}},
        {"down", 0, 64, {0, -1, 0}},
        {"right", 64, 0, {0, 0, 1}},
        {"left", -64, 0, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        HoldAt({10, 30, 0}, {-1, 0, 0});
        // One step to take hold and line up with the wall.
        StickStrength[0] = 0.0f;
        Climb();
        ASSERT_TRUE(OnGround()) << c.what;
        PadStates[0].stickX = c.x;
        PadStates[0].stickY = c.y;
        StickStrength[0] = 1.0f;
        const KwVector before = {w_->position.x, w_->position.y, w_->position.z};
        for (int i = 0; i < 4; ++i) {
            PlayerStickPlaneAccel(w_, task_->velocityWork, cw_);
            PlayerSetVelocityFromAccel(cw_, task_->velocityWork);
            Climb();
        }
        const KwVector moved = VecSub({w_->position.x, w_->position.y, w_->position.z}, before);
        EXPECT_GT(VecDot(moved, c.direction), 2.0f) << c.what;
        EXPECT_NEAR(w_->position.x, 10.0f, 1e-3f) << c.what << ": still on the wall";
        EXPECT_TRUE(OnGround()) << c.what;
    }
}

TEST_F(PlayerClimbTest, AMoveUnder0Point3StopsTheClimberALargerOneIsFollowed) {
    WallFacingMinusX(10, -20, 20, 40);
    UseLand();
    HoldAt({10, 20, 0}, {-1, 0, 0}, {0, 0.2f, 0});
    Climb();
    EXPECT_TRUE(OnGround());
    EXPECT_FLOAT_EQ(w_->position.y, 20.0f);
    EXPECT_EQ(VecLength(v_->velocity), 0.0f) << "stopped completely";
    EXPECT_EQ(VecLength(cw_->localVelocity), 0.0f);

    HoldAt({10, 20, 0}, {-1, 0, 0}, {0, 1.0f, 0});
    Climb();
    EXPECT_TRUE(OnGround());
    EXPECT_NEAR(w_->position.y, 21.0f, 1e-3f);
    EXPECT_NEAR(w_->position.x, 10.0f, 1e-3f) << "on the wall";
}

TEST_F(PlayerClimbTest, ClimbingDownOntoAFloorReportsItWithoutAMove) {
    WallFacingMinusX(10, -20, 20, 40);
    Floor(-10, 10, -20, 20, 0.0f);
    UseLand();
    HoldAt({10, 2, 0}, {-1, 0, 0}, {0, -1.0f, 0});
    Climb();
    EXPECT_FALSE(OnGround());
    EXPECT_FLOAT_EQ(w_->position.y, 2.0f);
    EXPECT_FLOAT_EQ(cw_->sphereQuery->facingNormal.x, -1.0f);
    EXPECT_FLOAT_EQ(cw_->sphereQuery->facingNormal.y, 1.0f);
}

TEST_F(PlayerClimbTest, LandWithTheUnclimbableBitsEndsTheStepWithoutAMove) {
    for (std::uint32_t bits : {0x80u, 0x1000u, 0x8000000u}) {
        entries_.clear();
        WallFacingMinusX(10, -20, 20, 40, bits);
        UseLand();
        HoldAt({10, 20, 0}, {-1, 0, 0}, {0, 1.0f, 0});
        Climb();
        EXPECT_FALSE(OnGround()) << bits;
        EXPECT_FLOAT_EQ(w_->position.y, 20.0f) << bits;
    }
}

TEST_F(PlayerClimbTest, WithoutControlTheClimberIsPushedOffACeiling) {
    Quad({-20, 10, -20}, {40, 0, 0}, {0, 0, 40});  // facing down
    UseLand();
    HoldAt({0, 7, 0}, {-1, 0, 0}, {0, 1.0f, 0});
    StickStrength[0] = 0.0f;
    Climb();
    EXPECT_NEAR(w_->position.y, 6.5f, 1e-4f);
}

} // namespace
