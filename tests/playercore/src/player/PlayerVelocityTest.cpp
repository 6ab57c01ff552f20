// Frame conversion and velocity integration: the player's own frame against
// the world, the creep stop, the sideways band, the water brake, the caps and
// the local velocity rebuilt after a move.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include <cmath>

namespace {

using namespace playertest;

void ExpectNear(const KwVector& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-3f);
    EXPECT_NEAR(v.y, y, 1e-3f);
    EXPECT_NEAR(v.z, z, 1e-3f);
}

class PlayerVelocityTest : public OnePlayerTest {
protected:
    void SetUp() override {
        OnePlayerTest::SetUp();
        cw_->slopeCos = 1.0f;
        cw_->groundNormal = {0.0f, 1.0f, 0.0f};
    }
    void Apply() { PlayerApplyAccel(w_, cw_, task_->velocityWork); }
};

TEST_F(PlayerVelocityTest, TheOwnFrameFacesTheHeadingAndTheConversionsUndoEachOther) {
    struct Case {
        Angle x, heading, z;
        KwVector local;
        KwVector world;
    };
    const Case cases[] = {
        {0, 0, 0, {1, 0, 0}, {1, 0, 0}},
        {0, 0x4000, 0, {1, 0, 0}, {0, 0, 1}},
        {0, 0x8000, 0, {2, 1, 0}, {-2, 1, 0}},
        {0, 0x4000, 0, {0, 0, 1}, {-1, 0, 0}},
        {0, 0, 0x4000, {0, 1, 0}, {-1, 0, 0}},   // tilted about z: up leans toward -x
        {0x4000, 0, 0, {0, 1, 0}, {0, 0, 1}},    // tilted about x: up leans toward +z
    };
    for (const Case& c : cases) {
        w_->rotation[0] = c.x;
        w_->rotation[1] = c.heading;
        w_->rotation[2] = c.z;
        KwVector v = c.local;
        CalcVectorLocalToWorld(w_, &v);
        ExpectNear(v, c.world.x, c.world.y, c.world.z);
        CalcVectorWorldToLocal(w_, &v);
        ExpectNear(v, c.local.x, c.local.y, c.local.z);
    }
    // Along a surface: the tilts come from its normal.
    const KwVector slope = {0.0f, 0.70710678f, 0.70710678f};
    KwVector up = {0, 1, 0};
    CalcVectorSurfaceToWorld(&slope, &up, 0);
    ExpectNear(up, slope.x, slope.y, slope.z);
    CalcVectorWorldToSurface(&slope, &up, 0);
    ExpectNear(up, 0, 1, 0);
}

TEST_F(PlayerVelocityTest, ApplyAccelStopsReversalsAndCreepingWithoutTheStick) {
    struct Case {
        const char* what;
        float speed, accel;
        float stick;
        float slopeCos;
        float after;
    };
    const float lim = 0.46f * 0.87f;
    const Case cases[] = {
        {"speeds up", 1.0f, 0.1f, 1.0f, 1.0f, 1.1f},
        {"a reversal stops", 0.2f, -0.5f, 1.0f, 1.0f, 0.0f},
        {"no stick: below the band it stops", 0.5f, -0.2f, 0.0f, 1.0f, 0.0f},
        {"no stick: above the band it coasts", 1.0f, -0.1f, 0.0f, 1.0f, 0.9f},
        {"with the stick it creeps", 0.5f, -0.2f, 1.0f, 1.0f, 0.3f},
        {"no stick on a steep slope it creeps", 0.5f, -0.2f, 0.0f, 0.5f, 0.3f},
        {"from rest a push is kept", 0.0f, lim / 2, 0.0f, 1.0f, lim / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StickStrength[0] = c.stick;
        cw_->slopeCos = c.slopeCos;
        cw_->localVelocity = {c.speed, 0, 0};
        cw_->localAccel = {c.accel, 0, 0};
        Apply();
        EXPECT_NEAR(cw_->localVelocity.x, c.after, 1e-5f);
    }
}

TEST_F(PlayerVelocityTest, TheSidewaysBandAndTheWaterBrake) {
    const float lim = 0.46f * 0.87f;
    struct Case {
        float side, accel, after;
    };
    const Case cases[] = {
        {0.2f, 0.0f, 0.0f},        // a slow drift that does not change stops
        {0.2f, 0.05f, 0.25f},      // one that changes goes on
        {0.5f, -0.2f, 0.0f},       // falling into the band stops
        {-0.5f, 0.2f, 0.0f},
        {0.5f, -1.5f, 0.0f},       // also when it jumps past 0
        {0.0f, 0.1f, 0.1f},        // from 0 it is never stopped here
        {lim + 0.5f, -0.1f, lim + 0.4f},
    };
    StickStrength[0] = 1.0f;
    for (const Case& c : cases) {
        cw_->localVelocity = {0, 0, c.side};
        cw_->localAccel = {0, 0, c.accel};
        Apply();
        EXPECT_NEAR(cw_->localVelocity.z, c.after, 1e-5f) << c.side << " " << c.accel;
    }
    // Deep water brakes a runner every update above its threshold.
    struct Water {
        std::uint32_t flags;
        float surface, speed, after;
    };
    const Water water[] = {
        {0x2000, 30.0f, 0.4f, 0.22f},   // above 0.8 x walk
        {0x2000, 30.0f, 0.3f, 0.3f},
        {0x2, 30.0f, 1.0f, 0.82f},      // above the mean of jog and walk
        {0x2, 30.0f, 0.9f, 0.9f},
        {0x2, 19.0f, 2.0f, 2.0f},       // not deep enough
    };
    for (const Water& c : water) {
        cw_->waterFlags = c.flags;
        cw_->waterSurfaceHeight = c.surface;
        cw_->localVelocity = {c.speed, 0, 0};
        cw_->localAccel = {0, 0, 0};
        Apply();
        EXPECT_NEAR(cw_->localVelocity.x, c.after, 1e-5f) << c.flags << " " << c.speed;
    }
}

TEST_F(PlayerVelocityTest, TheWorldVelocityIsCappedPerAxisAndSnappedWithoutControl) {
    StickStrength[0] = 1.0f;
    w_->rotation[1] = 0x2000;
    cw_->localVelocity = {30.0f, -40.0f, 0.0f};
    Apply();
    // Diagonal: both horizontal components at the cap, so 16 x sqrt(2) in all.
    ExpectNear(v_->velocity, 16.0f, -16.0f, 16.0f);
    StickStrength[0] = 0.0f;
    w_->rotation[1] = 0;
    cw_->localVelocity = {1.0f, 0.01f, 0.0f};
    Apply();
    ExpectNear(v_->velocity, 1.0f, 0.0f, 0.0f);
}

TEST_F(PlayerVelocityTest, TheLocalVelocityIsRebuiltAfterTheMoveWithAnglesInSixteenBits) {
    PlayerVelocityView* v = v_;
    w_->rotation[1] = 0x14000;  // a heading past a whole turn
    v->angles[1] = -0x4000;
    w_->flags = PlayerStatusGround;
    v->velocity = {0.005f, 3.0f, 0.8f};
    PlayerUpdateLocalVelocity(w_, task_->velocityWork, cw_);
    EXPECT_EQ(w_->rotation[1], 0x4000);
    EXPECT_EQ(v->angles[1], 0xC000);
    // World (0.005, 3, 0.8) seen facing +z: forward 0.8, side -0.005, no vertical on the ground.
    ExpectNear(cw_->localVelocity, 0.8f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(cw_->slopeCos, 1.0f);
    // In the air only tiny components go.
    w_->flags = 0;
    w_->rotation[1] = 0;
    v->velocity = {0.0005f, -1.0f, 0.002f};
    PlayerUpdateLocalVelocity(w_, task_->velocityWork, cw_);
    ExpectNear(cw_->localVelocity, 0.0f, -1.0f, 0.002f);
    // On a slope the cosine against gravity.
    w_->flags = PlayerStatusGround;
    cw_->groundNormal = {0.0f, 0.6f, 0.8f};
    v->velocity = {0, 0, 0};
    PlayerUpdateLocalVelocity(w_, task_->velocityWork, cw_);
    EXPECT_NEAR(cw_->slopeCos, 0.6f, 1e-6f);
    // In the garden a slow player on a slope it cannot stand on stops only below the threshold.
    SetStageNumber(90);
    v->velocity = {0.05f, 0, 0};
    PlayerUpdateLocalVelocity(w_, task_->velocityWork, cw_);
    EXPECT_FLOAT_EQ(cw_->localVelocity.x, 0.05f);  // 0.8 x 0.08 covers it, but the slope is too steep
    cw_->groundNormal = {0.0f, 0.9f, 0.43588989f};
    v->velocity = {0.03f, 0, 0};
    PlayerUpdateLocalVelocity(w_, task_->velocityWork, cw_);
    EXPECT_FLOAT_EQ(cw_->localVelocity.x, 0.0f);  // threshold 0.08 x 0.9 x 1.2
}

} // namespace
