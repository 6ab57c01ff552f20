// Walking a (segment, fraction) position along a path by signed distances.
#include "src/stg13_Lorneck/PathWalk.h"
#include "src/stg22_Whirlix/TubePath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Points 0, 100, 200 along x: segments of 100.
const PathPoint0 Line[3] = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}};
// Kind 0 is the one PathMoveAlong walks, followed by the number of points and the total length.
const PathData LinePath = {0, 3, 200.0f, Line, nullptr};

// On LinePath the expected x is always 100 * (index + fraction), also beyond the ends: index 2
// with 0.5 is 250, and index -1 with 0 is -100.
struct MoveCase {
    const char* what;
    std::int32_t index;
    float fraction;
    float distance;
    std::int32_t wantIndex;
    float wantFraction;
    float wantX;
    int wantExtended;
};

// A move that ends exactly on a point does not change segment: forward it stops at fraction 1 of
// the old one, backward at fraction 0. Crossing splits the distance: from 0.5 in segment 0, a move
// of 100 spends 50 reaching the point and 50 in segment 1, giving index 1 and fraction 0.5.
TEST(PathMoveAlong, MovesByDistancesAcrossSegmentsAndEnds) {
    const MoveCase cases[] = {
        {"zero stays (backward branch)", 0, 0.5f, 0.0f, 0, 0.5f, 50.0f, 0},
        {"forward within a segment", 0, 0.0f, 30.0f, 0, 0.3f, 30.0f, 0},
        {"forward onto a point stays in the segment before", 0, 0.0f, 100.0f, 0, 1.0f, 100.0f, 0},
        {"forward across a point", 0, 0.5f, 100.0f, 1, 0.5f, 150.0f, 0},
        {"backward onto the covered length stays", 1, 0.5f, -50.0f, 1, 0.0f, 100.0f, 0},
        {"backward across a point", 1, 0.5f, -80.0f, 0, 0.7f, 70.0f, 0},
        {"past the last point extends", 1, 0.5f, 100.0f, 2, 0.5f, 250.0f, 1},
        {"before the first point extends", 0, 0.5f, -150.0f, -1, 0.0f, -100.0f, 1},
    };
    for (const MoveCase& c : cases) {
        // Index and fraction are updated in place, so the walk works on copies of the const row.
        std::int32_t i = c.index;
        float f = c.fraction;
        KwVector out = {};
        const int extended = PathMoveAlong(&LinePath, &i, &f, c.distance, &out);
        EXPECT_EQ(i, c.wantIndex) << c.what;
        EXPECT_NEAR(f, c.wantFraction, 1e-4f) << c.what;
        EXPECT_NEAR(out.x, c.wantX, 1e-3f) << c.what;
        EXPECT_EQ(extended, c.wantExtended) << c.what;
    }
}

TEST(PathMoveAlong, ShortPathsStopAtTheirEndsAndWildDistancesEnd) {
    const PathPoint0 two[2] = {{0, 0, 0}, {0, 0, 50}};
    const PathData shortPath = {0, 2, 50.0f, two, nullptr};
    std::int32_t i = 0;
    float f = 0.0f;
    KwVector out = {};
    // Under three points nothing extends: the walk stops at the end (and says so).
    EXPECT_EQ(PathMoveAlong(&shortPath, &i, &f, 500.0f, &out), 1);
    EXPECT_EQ(i, 0);
    EXPECT_FLOAT_EQ(f, 1.0f);
    EXPECT_FLOAT_EQ(out.z, 50.0f);
    // This starts where the previous call stopped, at fraction 1, and walks back past the start.
    EXPECT_EQ(PathMoveAlong(&shortPath, &i, &f, -500.0f, &out), 1);
    EXPECT_FLOAT_EQ(f, 0.0f);
    // An infinite or huge distance is cut, so the walk ends; not-a-number moves nothing.
    for (const float d : {std::numeric_limits<float>::infinity(), 1e9f, -1e9f}) {
        i = 0;
        f = 0.0f;
        EXPECT_EQ(PathMoveAlong(&LinePath, &i, &f, d, &out), 1) << d;
        EXPECT_TRUE(std::isfinite(out.x)) << d;
    }
    i = 0;
    f = 0.25f;
    EXPECT_EQ(PathMoveAlong(&LinePath, &i, &f, std::numeric_limits<float>::quiet_NaN(), &out), 0);
    EXPECT_FLOAT_EQ(out.x, 25.0f);
    // A path of another kind is left alone.
    const PathData kindOne = {1, 3, 200.0f, Line, nullptr};
    // The sentinel 7 shows that the output is not written at all, unlike the not-a-number case,
    // which still reports the current point.
    out = {7.0f, 7.0f, 7.0f};
    EXPECT_EQ(PathMoveAlong(&kindOne, &i, &f, 10.0f, &out), 0);
    EXPECT_FLOAT_EQ(out.x, 7.0f);
}

// From x 50 the walk spends 50 reaching the doubled point, nothing in the empty segment 1 and 50
// in segment 2, ending at 150. Dividing by the empty segment's length would make the fraction
// non-finite.
TEST(PathMoveAlong, ZeroLengthSegmentsArePassedOver) {
    const PathPoint0 repeat[4] = {{0, 0, 0}, {100, 0, 0}, {100, 0, 0}, {200, 0, 0}};
    const PathData path = {0, 4, 200.0f, repeat, nullptr};
    std::int32_t i = 0;
    float f = 0.5f;
    KwVector out = {};
    EXPECT_EQ(PathMoveAlong(&path, &i, &f, 100.0f, &out), 0);
    EXPECT_EQ(i, 2);
    EXPECT_NEAR(out.x, 150.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(f));
}

// The x range -10 to 30 has its middle at 10, whereas averaging the three points would give about
// 6.7.
TEST(PathBoundsCentre, IsTheMiddleOfTheBoxAroundThePoints) {
    const PathPoint0 p[3] = {{-10, 5, 0}, {30, -5, 8}, {0, 0, -4}};
    const PathData path = {0, 3, 0.0f, p, nullptr};
    KwVector c;
    PathBoundsCentre(&path, &c);
    EXPECT_FLOAT_EQ(c.x, 10.0f);
    EXPECT_FLOAT_EQ(c.y, 0.0f);
    EXPECT_FLOAT_EQ(c.z, 2.0f);
}

TEST(TubePathPoint, ExtendsStraightBeyondBothEnds) {
    KwVector out;
    EXPECT_EQ(TubePathPoint(1, 3, Line, &out), 0);
    EXPECT_FLOAT_EQ(out.x, 100.0f);
    EXPECT_EQ(TubePathPoint(3, 3, Line, &out), 1);
    EXPECT_FLOAT_EQ(out.x, 300.0f);
    EXPECT_EQ(TubePathPoint(-1, 3, Line, &out), 1);
    EXPECT_FLOAT_EQ(out.x, -100.0f);
    // Ends that coincide give no direction: the end point itself.
    const PathPoint0 flat[3] = {{5, 0, 0}, {7, 0, 0}, {5, 0, 0}};
    // The last segment runs from 7 to 5, so extending along it would not give 5; the first and
    // last points decide the direction.
    EXPECT_EQ(TubePathPoint(4, 3, flat, &out), 1);
    EXPECT_FLOAT_EQ(out.x, 5.0f);
}

} // namespace
