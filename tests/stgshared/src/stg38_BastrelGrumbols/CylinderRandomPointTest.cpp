// Random points of an upright cylinder: within 0.8 of the radius of the axis,
// between the base and the height; three draws each.
#include "src/stg38_BastrelGrumbols/CylinderRandomPoint.h"

#include "src/misc/GameRand.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(CylinderRandomPoint, InsideFourFifthsOfTheRadiusAndTheHeight) {
    GameRandSeed(7);
    for (int i = 0; i < 500; ++i) {
        KwVector p = {};
        CylinderRandomPoint(&p, 150.0f, 40.0f);
        ASSERT_LE(std::sqrt(p.x * p.x + p.z * p.z), 32.0f + 1e-3f);
        ASSERT_GE(p.y, 0.0f);
        ASSERT_LT(p.y, 150.0f);
    }
    // Three draws a point: the generator moved on by exactly three.
    GameRandSeed(7);
    KwVector p = {};
    CylinderRandomPoint(&p, 1.0f, 1.0f);
    const int next = GameRand();
    GameRandSeed(7);
    GameRand();
    GameRand();
    GameRand();
    EXPECT_EQ(GameRand(), next);
    CylinderRandomPoint(nullptr, 1.0f, 1.0f);
}

} // namespace
