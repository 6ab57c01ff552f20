// The swarm's steering: a target far off to the side is turned to at most 45
// degrees from the heading with the roll leaning into the turn; a target ahead
// is steered at directly; a hovering member's roll relaxes.
#include "src/stg06_Craveny/SwarmSteer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

SwarmMember Member(float vx, float vz, float tx, float tz, float pull = 1.0f) {
    SwarmMember m = {};
    m.velocity[0] = vx;
    m.velocity[2] = vz;
    m.target[0] = tx;
    m.target[2] = tz;
    m.pull = pull;
    return m;
}

TEST(SwarmSteer, TurnsAtMostAnEighthOfATurnAndLeansIntoIt) {
    const struct {
        float tx, tz;
        std::int32_t roll;
        float addX, addZ;  // the velocity added (pull 1)
    } cases[] = {
        {100.0f, 0.0f, -0x1000, 0.70711f, 0.70711f},   // a quarter turn to +x: 45 degrees of it
        {-100.0f, 0.0f, 0x1000, -0.70711f, 0.70711f},  // and to -x
        {0.0f, 100.0f, 0, 0.0f, 1.0f},                 // straight ahead
    };
    for (const auto& c : cases) {
        SwarmMember m = Member(0.0f, 1.0f, c.tx, c.tz);
        SwarmSteer(&m);
        EXPECT_EQ(m.roll, c.roll) << c.tx;
        EXPECT_NEAR(m.velocity[0], c.addX, 2e-3f) << c.tx;
        EXPECT_NEAR(m.velocity[2], 1.0f + c.addZ, 2e-3f) << c.tx;
    }
}

TEST(SwarmSteer, AHoveringMemberRelaxesItsRollAndClimbsAtHalfThePull) {
    SwarmMember m = Member(0.0f, 0.0f, 0.0f, 0.0f);
    m.target[1] = 10.0f;
    m.roll = 1000;
    SwarmSteer(&m);
    EXPECT_EQ(m.roll, 970);
    EXPECT_NEAR(m.velocity[1], 0.5f, 1e-5f) << "rising at half the pull";
    SwarmMember falling = Member(0.0f, 0.0f, 0.0f, 0.0f);
    falling.target[1] = -10.0f;
    SwarmSteer(&falling);
    EXPECT_NEAR(falling.velocity[1], -0.7f, 1e-5f);
    SwarmMember there = Member(0.0f, 0.0f, 0.0f, 0.0f);
    SwarmSteer(&there);
    EXPECT_EQ(there.velocity[1], 0.0f) << "at its target it is left alone";
}

} // namespace
