// Air, friction and special accelerations: air control and its brake, the
// doubled push while falling, skids that never reverse, pushing objects, the
// routines that leave localAccel alone with status 0x4000.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include <cmath>

namespace {

using namespace playertest;

using AccelFn = void (*)(TaskWork*, VelocityWork*, CharacterWork*);

// The level ground here (normal straight up, slope cosine 1) is the default for each test. A test
// that wants another surface or gravity must set it itself after this setup.
class PlayerAccelTest : public OnePlayerTest {
protected:
    void SetUp() override {
        OnePlayerTest::SetUp();
        cw_->slopeCos = 1.0f;
        cw_->groundNormal = {0.0f, 1.0f, 0.0f};
    }
    // Stores one motion in both frames: as given in the player's own axes, and turned into world
    // axes by the rotation in w_. Set the rotation before calling, or the two disagree. The
    // vertical part is zeroed in both, so a fall has to be written afterwards.
    void Moving(float speed, float side = 0.0f) {
        cw_->localVelocity = {speed, 0.0f, side};
        KwVector world = cw_->localVelocity;
        CalcVectorLocalToWorld(w_, &world);
        v_->velocity = world;
    }
};

TEST_F(PlayerAccelTest, AirControlPushesBrakesWithoutTurningAndDoublesWhileFalling) {
    const PlayerPhysics& ph = cw_->physics;
    StickStrength[0] = 1.0f;
    struct Case {
        const char* what;
        float speed, fall;
        Angle stick;
        float drive;
        Angle target;
    };
    // Angles count 0x10000 to the full turn, so 0x4000 is a quarter turn and 0x8000 straight back.
    // The two pulled-back rows differ only in speed: at jogSpeed + 0.5 the stick brakes and the
    // heading target stays 0, while at 1.0 there is no push and the target becomes 0x8000.
    const Case cases[] = {
        {"forward", 1.0f, 0.0f, 0x0000, ph.airAccel, 0},
        {"forward while falling", 1.0f, -1.0f, 0x0000, ph.airAccel * 2.0f, 0},
        {"to the side: no push", 1.0f, 0.0f, 0x4000, 0.0f, 0x4000},
        {"pulled back at speed: brake", ph.jogSpeed + 0.5f, 0.0f, 0x8000, ph.airBrakeDecel, 0},
        {"pulled back slowly: turn", 1.0f, 0.0f, 0x8000, 0.0f, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w_->rotation[1] = 0;
        v_->angles[1] = 0;
        // The rotation is cleared above because Moving converts with it, and the fall is written
        // below because Moving sets the vertical velocity to 0.
        Moving(c.speed);
        v_->velocity.y = c.fall;
        StickAngle[0] = static_cast<std::uint32_t>(c.stick);
        PlayerAirControlAccel(w_, task_->velocityWork, cw_);
        const float gravity = -ph.weight;
        // Falling doubles only the push, not the drag: at speed 1 the falling row expects airAccel
        // * 2 + airForwardDrag. In the turning rows the drive is 0 and the drag term stands alone.
        EXPECT_NEAR(cw_->localAccel.x, c.drive + ph.airForwardDrag * c.speed, 1e-3f);
        EXPECT_NEAR(cw_->localAccel.y, gravity, 1e-2f);
        // Only the low 16 bits hold the direction; whole turns above them are masked off before
        // comparing.
        EXPECT_EQ(v_->angles[1] & 0xFFFF, c.target);
    }
    // Hovering has no gravity and no falling boost.
    w_->rotation[1] = 0;
    Moving(1.0f);
    v_->velocity.y = -1.0f;
    StickAngle[0] = 0;
    PlayerHoverControlAccel(w_, task_->velocityWork, cw_);
    // The same fall of -1 that doubles the push under air control gives the single airAccel here;
    // the drag coefficient is multiplied by a speed of 1.
    EXPECT_NEAR(cw_->localAccel.x, ph.airAccel + ph.airForwardDrag, 1e-6f);
}

TEST_F(PlayerAccelTest, ASkidNeverReversesTheMotionWithinOneUpdate) {
    w_->flags |= PlayerStatusGround;
    // The slow speeds matter most: at 0.05 a full friction step could exceed the motion, so the
    // acceleration must lie between -0.05 and 0, and for -0.05 between 0 and 0.05.
    const float speeds[] = {0.05f, -0.05f, 0.3f, 3.0f};
    for (float speed : speeds) {
        Moving(speed);
        v_->angles[1] = 0;
        PlayerFrictionAccel(w_, task_->velocityWork, cw_);
        if (speed > 0.0f) {
            EXPECT_LE(cw_->localAccel.x, 0.0f);
            EXPECT_GE(cw_->localAccel.x, -speed) << speed;
        } else {
            EXPECT_GE(cw_->localAccel.x, 0.0f);
            EXPECT_LE(cw_->localAccel.x, -speed) << speed;
        }
        PlayerApplyAccel(w_, cw_, task_->velocityWork);
        // The product of new and old speed is negative only if the direction flipped, so stopping
        // at exactly 0 passes.
        EXPECT_GE(cw_->localVelocity.x * speed, 0.0f) << speed;
    }
    // The same for the slope friction.
    Moving(0.05f);
    PlayerSlopeFrictionAccel(w_, task_->velocityWork, cw_);
    EXPECT_GE(cw_->localAccel.x, -0.05f);
}

TEST_F(PlayerAccelTest, TheGroundPushUsesUpTheLandCorrection) {
    const PlayerPhysics& ph = cw_->physics;
    w_->flags |= PlayerStatusGround;
    // A correction of one unit to the side, with the player at rest so that no drag mixes in. The
    // expected push is that unit times weight / 1.4, divided by topSpeed. The routine then clears
    // the correction, so the second call, with nothing refilled, must give 0 instead of applying
    // it twice.
    cw_->sphereQuery->moveAlongNormal = {0.0f, 0.0f, 1.0f};
    Moving(0.0f);
    PlayerAirDragAccel(w_, task_->velocityWork, cw_);
    EXPECT_NEAR(cw_->localAccel.z, 1.0f * (ph.weight / 1.4f) / ph.topSpeed, 1e-6f);
    EXPECT_EQ(cw_->sphereQuery->moveAlongNormal.z, 0.0f);
    PlayerAirDragAccel(w_, task_->velocityWork, cw_);
    EXPECT_EQ(cw_->localAccel.z, 0.0f) << "used up";
}

TEST_F(PlayerAccelTest, StatusNoControlLeavesTheAccelerationOfEightRoutines) {
    // PlayerHighSpeedSlideAccel takes a fourth argument, so a lambda without captures wraps it to
    // fit the plain function pointer type.
    const AccelFn untouched[] = {PlayerGravityAccel,    PlayerAirDragAccel,       PlayerFrictionAccel,
                                 PlayerSlopeFrictionAccel, PlayerLowGravityAirAccel, PlayerPushObjectAccel,
                                 PlayerSlideTurnAccel,
                                 [](TaskWork* w, VelocityWork* v, CharacterWork* c) { PlayerHighSpeedSlideAccel(w, v, c, 5.0f); }};
    w_->flags |= PlayerStatusNoControl | PlayerStatusGround;
    Moving(1.0f);
    for (AccelFn fn : untouched) {
        // Distinct nonzero marks, written again before every routine, so that a routine which
        // stores anything in x or z, even 0, is noticed.
        cw_->localAccel = {7.0f, 8.0f, 9.0f};
        fn(w_, task_->velocityWork, cw_);
        EXPECT_EQ(cw_->localAccel.x, 7.0f);
        EXPECT_EQ(cw_->localAccel.z, 9.0f);
    }
    cw_->localAccel = {7.0f, 8.0f, 9.0f};
    // This routine is the exception: under the same status it overwrites the marks with zeros
    // instead of returning early.
    PlayerStickPlaneAccel(w_, task_->velocityWork, cw_);
    EXPECT_EQ(cw_->localAccel.x, 0.0f);
    EXPECT_EQ(cw_->localAccel.y, 0.0f);
    EXPECT_EQ(cw_->localAccel.z, 0.0f);
}

TEST_F(PlayerAccelTest, PushingAnObjectTowardAwayOrNeither) {
    const PlayerPhysics& ph = cw_->physics;
    // A holdable box straight ahead (+x) of the player.
    Task* box = TaskCreateWithWork(2, "Box", EmptyFunc, TaskWithWork);
    ASSERT_NE(box, nullptr);
    box->work->objectClass = 10;
    box->work->position = {5.0f, 0.0f, 0.0f};
    cw_->holdTarget = box;
    w_->flags |= PlayerStatusGround;
    struct Case {
        const char* what;
        float stick;
        Angle angle;
        float speed;
        float sign;  // of the forward acceleration against A.x; 0: not written
    };
    // A sign of 1 or -1 multiplies the computed acceleration, 0 means the mark of 9 must survive,
    // and -2 asks for minus its magnitude, whatever sign the sum has.
    const Case cases[] = {
        {"toward it", 1.0f, 0x0000, 0.0f, 1.0f},
        {"away from it", 1.0f, 0x8000, 0.0f, -1.0f},
        {"neither, moving forward: against the motion", 0.0f, 0, 0.5f, -2.0f},
        {"neither, at rest: nothing", 0.0f, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w_->rotation[1] = 0;
        Moving(c.speed);
        StickStrength[0] = c.stick;
        StickAngle[0] = static_cast<std::uint32_t>(c.angle);
        cw_->localAccel = {9.0f, 9.0f, 9.0f};
        PlayerPushObjectAccel(w_, task_->velocityWork, cw_);
        EXPECT_EQ(w_->rotation[1] & 0xFFFF, 0) << "faces the box";
        // With the stick pushed the drive is runAccel scaled by its strength, otherwise
        // brakeAccel. In the third row the speed of 0.5 gives forwardDrag * 0.5 + brakeAccel,
        // which must come out pointing backward.
        const float drive = c.stick > 0.0f ? ph.runAccel * c.stick : ph.brakeAccel;
        const float ax = ph.forwardDrag * c.speed + drive;
        if (c.sign == 0.0f) EXPECT_EQ(cw_->localAccel.x, 9.0f);
        else if (c.sign == -2.0f) EXPECT_NEAR(cw_->localAccel.x, -std::fabs(ax), 1e-6f);
        else EXPECT_NEAR(cw_->localAccel.x, c.sign * ax, 1e-6f);
        EXPECT_EQ(cw_->localAccel.y, 9.0f) << "only x is written";
    }
}

TEST_F(PlayerAccelTest, FixedGravityAndFallWithoutDriveIgnoreTheStageGravity) {
    const PlayerPhysics& ph = cw_->physics;
    // Once gravity points sideways, a routine that followed the stage would show little or no pull
    // along y. Finding the full weight there proves that a fixed downward direction is used.
    GravitySetAngles(0x4000, 0);  // the stage's gravity turned sideways
    Moving(0.0f);
    PlayerFallNoDriveAccel(w_, task_->velocityWork, cw_);
    EXPECT_NEAR(cw_->localAccel.y, -(ph.weight + 0.05f), 1e-6f);
    PlayerFixedGravityAirAccel(w_, task_->velocityWork, cw_);
    EXPECT_NEAR(cw_->localAccel.y, -ph.weight, 1e-6f);
    // Low gravity: a twentieth of the weight.
    GravityReset();
    // Gravity is reset first because the sideways direction set above would still be in force, and
    // this expectation is for ordinary downward gravity.
    PlayerLowGravityAirAccel(w_, task_->velocityWork, cw_);
    EXPECT_NEAR(cw_->localAccel.y, -ph.weight * 0.05f, 1e-6f);
}

TEST_F(PlayerAccelTest, TheStickPlaneMapsTheRawAxesByModelKind) {
    StickStrength[0] = 1.0f;
    PadStates[0].stickX = 100;   // clamped to 64
    PadStates[0].stickY = -32;
    struct Case {
        int kind;
        float scale;
    };
    const Case cases[] = {{0, 1.0f}, {15, 1.2f}, {16, 0.7f}};
    for (const Case& c : cases) {
        cw_->modelKind = static_cast<std::int8_t>(c.kind);
        PlayerStickPlaneAccel(w_, task_->velocityWork, cw_);
        // The axes cross over: stickY drives x with its sign reversed, and stickX drives z. Here
        // -32 / 64 is half a push, giving 0.4, and 100 clamped to 64 is a full push, giving 0.8.
        // Kind 15 scales these to 0.48 and 0.96, kind 16 to 0.28 and 0.56.
        EXPECT_NEAR(cw_->localAccel.x, 0.4f * c.scale, 1e-6f);
        EXPECT_NEAR(cw_->localAccel.z, 0.8f * c.scale, 1e-6f);
    }
    // PadStates is global, so the raw stick is put back to rest for whatever runs next.
    PadStates[0].stickX = PadStates[0].stickY = 0;
}

} // namespace
