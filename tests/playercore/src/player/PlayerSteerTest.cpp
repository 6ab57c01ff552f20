// Steering and turning: the steps of the four turns, what each does to the
// velocity, the fall-line turn and the air tilt toward gravity.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include <cmath>

namespace {

using namespace playertest;

class PlayerSteerTest : public OnePlayerTest {
protected:
    void SetUp() override {
        OnePlayerTest::SetUp();
        cw_->slopeCos = 1.0f;
        cw_->groundNormal = {0.0f, 1.0f, 0.0f};
        w_->flags |= PlayerStatusGround;
    }
    KwVector World() const {
        KwVector v = cw_->localVelocity;
        CalcVectorLocalToWorld(w_, &v);
        return v;
    }
    Angle Heading() const { return w_->rotation[1] & 0xFFFF; }
};

TEST_F(PlayerSteerTest, TurnStepsByDifferenceAndABehindTargetIsReachedInEighthsOfAQuarter) {
    struct Case {
        Angle target;
        Angle after;
    };
    const Case cases[] = {
        {0x8000, static_cast<Angle>(0xF800)},  // right behind: 0x800, either way round
        {0x1800, 0x0600},              // over 0x1000: a quarter of it
        {0x0800, 0x0100},              // else an eighth
        {static_cast<Angle>(0xF000), static_cast<Angle>(0xFE00)},  // the shorter way round
    };
    for (const Case& c : cases) {
        w_->rotation[1] = 0;
        PlayerTurnHeading(w_, cw_, c.target);
        EXPECT_EQ(Heading(), c.after) << std::hex << c.target;
    }
    w_->rotation[1] = 0;
    for (int i = 0; i < 12; ++i) PlayerTurnHeading(w_, cw_, 0x8000);
    EXPECT_EQ(Heading(), 0xA000) << "0x800 a step while more than 0x2000 away";
    PlayerTurnHeading(w_, cw_, 0x8000);
    EXPECT_EQ(Heading(), 0x9800) << "then a quarter of the difference";
}

TEST_F(PlayerSteerTest, GrippyTurnsCarryTheVelocityDriftingTurnsKeepTheWorldOne) {
    StickStrength[0] = 1.0f;
    struct Case {
        const char* what;
        int turn;         // 0 TurnHeading, 1 Quick
        float grip;
        float stick;
        bool ground;
        float followsHeading;  // share of the speed that turned with the heading
    };
    const Case cases[] = {
        {"controlled on the ground", 0, 1.0f, 1.0f, true, 0.99f},
        {"slippery ground keeps most of the world velocity", 0, 0.1f, 1.0f, true, 0.099f},
        {"no control drifts on", 0, 1.0f, 0.0f, true, 0.05f},
        {"in the air", 0, 1.0f, 1.0f, false, 0.1f},
        {"a quick turn keeps the world velocity", 1, 1.0f, 1.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w_->rotation[1] = 0;
        w_->flags = c.ground ? PlayerStatusGround : 0;
        cw_->grip = c.grip;
        StickStrength[0] = c.stick;
        cw_->localVelocity = {2.0f, 0.0f, 0.0f};
        if (c.turn == 0) PlayerTurnHeading(w_, cw_, 0x4000);
        else PlayerTurnHeadingQuick(w_, cw_, 0x4000);
        const Angle step = c.turn == 0 ? 0x800 : 0x2000;
        ASSERT_EQ(Heading(), step);
        // The world velocity: k of it turned with the heading, the rest kept along +x.
        const KwVector v = World();
        const float k = c.followsHeading;
        const float s = static_cast<float>(std::sin(step * 2.0 * M_PI / 65536.0));
        const float co = static_cast<float>(std::cos(step * 2.0 * M_PI / 65536.0));
        EXPECT_NEAR(v.x, 2.0f * (k * co + (1.0f - k)), 2e-3f);
        EXPECT_NEAR(v.z, 2.0f * k * s, 2e-3f);
    }
}

TEST_F(PlayerSteerTest, TheTurnAtSpeedShrinksWithTheRootOfTheExcessOverRushSpeed) {
    const float rush = cw_->physics.rushSpeed;
    struct Case {
        float speed;
        Angle step;
    };
    const Case cases[] = {
        {1.0f, 0x100},
        {rush, 0x100},
        {rush + 4.0f, 0x80},   // 256 - 256 x sqrt(4 / 16)
        {rush + 16.0f, 0},
        {rush + 25.0f, 0},     // the formula would turn away: no turn
    };
    for (const Case& c : cases) {
        w_->rotation[1] = 0;
        cw_->localVelocity = {c.speed, 0.0f, 0.0f};
        PlayerTurnHeadingAtSpeed(0x4000, w_, cw_);
        EXPECT_EQ(Heading(), c.step) << c.speed;
    }
    w_->rotation[1] = 0;
    PlayerTurnHeadingSlow(w_, cw_, 0x4000);
    EXPECT_EQ(Heading(), 0x30);
    w_->rotation[1] = 0;
    w_->objectClass = 3;
    PlayerTurnHeadingSlow(w_, cw_, 0x4000);
    EXPECT_EQ(Heading(), 0x38);
}

TEST_F(PlayerSteerTest, SteeringSetsTheTargetFromTheStickOrKeepsTheHeading) {
    StickStrength[0] = 1.0f;
    StickAngle[0] = 0x4000;
    PlayerRunControl(w_, task_->velocityWork, cw_);
    EXPECT_EQ(v_->angles[1], 0x4000);
    EXPECT_EQ(Heading(), 0x800);
    PlayerSteerAtSpeed(w_, task_->velocityWork, cw_);
    EXPECT_EQ(Heading(), 0x900);
    PlayerSteerSlow(w_, task_->velocityWork, cw_);
    EXPECT_EQ(Heading(), 0x930);
    // With status 0x4000 nothing turns.
    w_->flags |= PlayerStatusNoControl;
    PlayerRunControl(w_, task_->velocityWork, cw_);
    PlayerSteerAtSpeed(w_, task_->velocityWork, cw_);
    EXPECT_EQ(Heading(), 0x930);
    // In the air without the stick the target is the heading.
    w_->flags = 0;
    StickStrength[0] = 0.0f;
    PlayerRunControl(w_, task_->velocityWork, cw_);
    EXPECT_EQ(v_->angles[1], 0x930);
}

TEST_F(PlayerSteerTest, DownhillTurnFacesTheFallLineUnlessMovingSteeplyAlongIt) {
    // Tilted about x and turned a little: the fall line lies off the heading.
    w_->rotation[0] = 0x2000;
    w_->rotation[1] = 0x1000;
    v_->angles[1] = 0x1000;
    cw_->localVelocity = {0.0f, 0.0f, 0.0f};
    const float c = PlayerTurnDownhill(cw_, w_, task_->velocityWork);
    EXPECT_NE(Heading(), 0x1000);
    EXPECT_NE(v_->angles[1], 0x1000);
    EXPECT_NE(c, 0.0f);
    // Fast and steeply along the gravity line (here up it): left alone.
    w_->rotation[1] = 0;
    v_->angles[1] = 0;
    v_->velocity = {0.0f, 2.0f, 0.1f};
    EXPECT_EQ(PlayerTurnDownhill(cw_, w_, task_->velocityWork), 0.0f);
    EXPECT_EQ(Heading(), 0);
    // A running control lock leaves it alone too.
    v_->velocity = {0.0f, 0.0f, 0.0f};
    cw_->controlLockTimer = 5;
    EXPECT_EQ(PlayerTurnDownhill(cw_, w_, task_->velocityWork), 0.0f);
    EXPECT_EQ(Heading(), 0);
}

TEST_F(PlayerSteerTest, AirTiltTurnsTowardGravityAboutTheBodyCentre) {
    w_->flags = 0;
    w_->rotation[0] = 0x2000;
    w_->position = {0.0f, 50.0f, 0.0f};
    cw_->localVelocity = {1.0f, 0.0f, 0.0f};
    KwVector centre = {0.0f, cw_->physics.height * 0.5f, 0.0f};
    CalcVectorLocalToWorld(w_, &centre);
    const KwVector before = World();
    PlayerAirTiltToGravity(w_, cw_);
    EXPECT_EQ(w_->rotation[0], 0x1800);
    KwVector after = {0.0f, cw_->physics.height * 0.5f, 0.0f};
    CalcVectorLocalToWorld(w_, &after);
    EXPECT_NEAR(w_->position.y + after.y, 50.0f + centre.y, 1e-3f);
    EXPECT_NEAR(w_->position.z + after.z, centre.z, 1e-3f);
    const KwVector v = World();
    EXPECT_NEAR(v.x, before.x, 1e-4f);
    EXPECT_NEAR(v.y, before.y, 1e-4f);
    EXPECT_NEAR(v.z, before.z, 1e-4f);
    // Too fast (without the upgrade) or on the ground: no tilt.
    cw_->localVelocity = {cw_->physics.rushSpeed + 1.0f, 0.0f, 0.0f};
    PlayerAirTiltToGravity(w_, cw_);
    EXPECT_EQ(w_->rotation[0], 0x1800);
    cw_->upgradeBits = 0x8000;
    PlayerAirTiltToGravity(w_, cw_);
    EXPECT_EQ(w_->rotation[0], 0x1000);
}

} // namespace
