// Geometry helpers at their thresholds, intersections, the capsule-box test and
// the "matrix or top" stack operations.
#include "src/Kwutil/KwGeometry.h"

#include <gtest/gtest.h>

#include "platform/app/AppGlobals.h"

#include <cmath>

namespace kwutil_geometry_test {

// Checks the geometry helpers against small cases worked out by hand, many placed just either side
// of a threshold. The first half covers functions that take their operands and write to an output:
// distances, vectors, intersections, rounding and boxes. The second half works on the global
// matrix stack, where a null matrix argument stands for the top one; its fixture resets the stack
// around each test so that no transform leaks into the next. This helper compares the three
// components with one tolerance, and a tolerance of 0 asks for exact values.
void ExpectVec(const KwVector& v, float x, float y, float z, float tol = 1e-4f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

TEST(KwGeometryDistance, SquaredDistanceBelowTheFloorIsExactlyZero) {
    struct Case { float dx, dy, dz, expected; };
    // The cases close in on a floor of 0.025 for the squared distance: 0.158 squared is 0.024964
    // and gives 0, while 0.159 squared is 0.025281 and gives the true distance.
    const Case cases[] = {
        {0.15f, 0.0f, 0.0f, 0.0f},        // squared 0.0225
        {0.16f, 0.0f, 0.0f, 0.16f},       // squared 0.0256
        {0.1f, 0.1f, 0.0f, 0.0f},         // squared 0.02
        {0.0f, 0.0f, 0.158f, 0.0f},       // squared 0.024964
        {0.0f, 0.0f, 0.159f, 0.159f},     // squared 0.025281
        {3.0f, 4.0f, 0.0f, 5.0f},
    };
    for (const Case& c : cases) {
        const KwVector a = {1.0f, 2.0f, 3.0f};
        const KwVector b = {1.0f + c.dx, 2.0f + c.dy, 3.0f + c.dz};
        EXPECT_NEAR(kwGetPointDistance(&a, &b), c.expected, 1e-5f) << c.dx << " " << c.dy << " " << c.dz;
        if (c.expected == 0.0f) {
            // The check above would accept anything up to 1e-5; below the floor the result must be
            // exactly 0.
            EXPECT_EQ(kwGetPointDistance(&a, &b), 0.0f);
        }
    }
}

TEST(KwGeometryDistance, PointLineDistanceUsesTheSameFloorAndWritesTheNearestPoint) {
    const KwLine line = {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}};  // direction need not be unit
    KwVector nearest;
    const KwVector close = {5.0f, 0.15f, 0.0f};
    EXPECT_EQ(kwGetPointLineDistance(&line, &close, &nearest), 0.0f);
    // The nearest point is written even when the distance is cut to 0. It is 2.5 direction lengths
    // along the line.
    ExpectVec(nearest, 5.0f, 0.0f, 0.0f);
    const KwVector far = {-3.0f, 0.0f, 0.16f};
    EXPECT_NEAR(kwGetPointLineDistance(&line, &far, &nearest), 0.16f, 1e-6f);
    ExpectVec(nearest, -3.0f, 0.0f, 0.0f);
    // The output pointer is optional: with null the distance is the same.
    EXPECT_NEAR(kwGetPointLineDistance(&line, &far, nullptr), 0.16f, 1e-6f);
}

TEST(KwGeometryDistance, PointPlaneDistanceIsUnsignedAndWritesTheFoot) {
    // The normal has length 3, so a helper that did not divide by it would give 9 instead of 3 for
    // the first point.
    const KwPlane plane = {{0.0f, 2.0f, 0.0f}, {0.0f, 3.0f, 0.0f}};
    struct Case { KwVector p; float distance; };
    const Case cases[] = {{{1.0f, 5.0f, 1.0f}, 3.0f}, {{1.0f, -1.0f, 1.0f}, 3.0f}, {{4.0f, 2.0f, -4.0f}, 0.0f}};
    for (const Case& c : cases) {
        KwVector foot;
        EXPECT_NEAR(kwGetPointPlaneDistance(&plane, &c.p, &foot), c.distance, 1e-5f);
        ExpectVec(foot, c.p.x, 2.0f, c.p.z);
    }
}

TEST(KwGeometryVectors, BasicsAndZeroVector) {
    KwVector zero = {0.0f, 0.0f, 0.0f};
    kwNormalizeVector(&zero);
    // Zero tolerance: normalizing a zero vector must leave it as it is, not divide by zero and
    // fill it with NaN.
    ExpectVec(zero, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(kwGetVectorLength(&zero), 0.0f);

    KwVector v = {3.0f, 0.0f, 4.0f};
    EXPECT_FLOAT_EQ(kwGetVectorLength(&v), 5.0f);
    EXPECT_FLOAT_EQ(kwGetVectorLengthSquared(&v), 25.0f);
    kwNormalizeVector(&v);
    ExpectVec(v, 0.6f, 0.0f, 0.8f);

    const KwVector x = {1.0f, 0.0f, 0.0f};
    const KwVector y = {0.0f, 2.0f, 0.0f};
    KwVector out;
    // The output sits between the two operands. The return value is the length of the product, 2
    // here.
    EXPECT_FLOAT_EQ(kwGetCrossProduct(&x, &out, &y), 2.0f);
    ExpectVec(out, 0.0f, 0.0f, 2.0f);
    EXPECT_FLOAT_EQ(kwGetDotProduct(&x, &y), 0.0f);

    const KwVector tri[3] = {{1.0f, 1.0f, 1.0f}, {2.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 3.0f}};
    kwGetTriangleNormal(tri, &out);
    // The edges from the first corner are (1, 0, 0) and (0, 0, 2), and their cross product is (0,
    // -2, 0). The result is not brought to unit length, and its sign follows the order of the
    // corners.
    ExpectVec(out, 0.0f, -2.0f, 0.0f);

    const KwVector controls[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    kwGetBezierPoint(controls, 0.0f, &out);
    ExpectVec(out, 0.0f, 0.0f, 0.0f);
    kwGetBezierPoint(controls, 1.0f, &out);
    ExpectVec(out, 4.0f, 0.0f, 0.0f);
    kwGetBezierPoint(controls, 0.5f, &out);
    // At one half the weights are 1/8, 3/8, 3/8 and 1/8: x = (0 + 3 + 9 + 4) / 8 = 2 and y = (6 +
    // 6) / 8 = 1.5.
    ExpectVec(out, 2.0f, 1.5f, 0.0f);
}

TEST(KwGeometryVectors, ParallelAndPerpendicularThresholds) {
    // b at angle theta from a = (1, 0, 0) in the xy plane.
    struct Case { double cosine; int parallel; int perpendicular; };
    // The limits lie between 0.974 and 0.976 for parallel and between 0.024 and 0.026 for
    // perpendicular. Opposite directions count as parallel, as -0.976 shows, and in between both
    // answers are 0.
    const Case cases[] = {
        {1.0, 1, 0},   {0.976, 1, 0}, {0.974, 0, 0}, {0.5, 0, 0},
        {0.026, 0, 0}, {0.024, 0, 1}, {0.0, 0, 1},   {-0.976, 1, 0},
    };
    for (const Case& c : cases) {
        // Length 2, so the dot product must be divided by the lengths before it is compared with
        // the limits.
        const KwVector a = {2.0f, 0.0f, 0.0f};
        const KwVector b = {static_cast<float>(c.cosine), static_cast<float>(std::sqrt(1.0 - c.cosine * c.cosine)), 0.0f};
        EXPECT_EQ(kwAreVectorsParallel(&a, &b), c.parallel) << c.cosine;
        EXPECT_EQ(kwAreVectorsPerpendicular(&a, &b), c.perpendicular) << c.cosine;
    }
}

TEST(KwGeometryIntersect, LineCrossingAPlaneAndLineLyingInIt) {
    const KwPlane plane = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    KwVector out;
    const KwLine crossing = {{2.0f, 5.0f, -1.0f}, {1.0f, -2.0f, 0.0f}};
    // Two direction lengths bring y from 5 to 1 and x from 2 to 4. The return value is the
    // distance left between line and plane, so a crossing gives 0.
    EXPECT_EQ(kwIntersectLinePlane(&crossing, &plane, &out), 0.0f);
    ExpectVec(out, 4.0f, 1.0f, -1.0f);

    // Runs along the plane 3 above it: the distance and the foot of its point.
    const KwLine along = {{2.0f, 4.0f, -1.0f}, {1.0f, 0.0f, 1.0f}};
    EXPECT_NEAR(kwIntersectLinePlane(&along, &plane, &out), 3.0f, 1e-5f);
    ExpectVec(out, 2.0f, 1.0f, -1.0f);

    // Lying in the plane: distance 0 and the foot is the point itself.
    const KwLine inPlane = {{7.0f, 1.0f, 2.0f}, {0.0f, 0.0f, 1.0f}};
    // Also 0, so the return value alone does not tell a line lying in the plane from one that
    // crosses it.
    EXPECT_EQ(kwIntersectLinePlane(&inPlane, &plane, &out), 0.0f);
    ExpectVec(out, 7.0f, 1.0f, 2.0f);

    // Almost along the plane (cos 0.02 < 0.025) still counts as along it.
    const KwLine shallow = {{0.0f, 3.0f, 0.0f}, {1.0f, 0.02f, 0.0f}};
    EXPECT_NEAR(kwIntersectLinePlane(&shallow, &plane, nullptr), 2.0f, 1e-5f);
}

TEST(KwGeometryIntersect, TwoPlanes) {
    const KwPlane floor = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    // The normal points the other way and has length 2, yet the planes still count as parallel;
    // they lie at y = 1 and y = 4, hence a distance of 3.
    const KwPlane parallel = {{5.0f, 4.0f, 5.0f}, {0.0f, -2.0f, 0.0f}};
    // Filled with 9s so that the zeros expected for parallel planes must have been written by the
    // call.
    KwLine line = {{9, 9, 9}, {9, 9, 9}};
    EXPECT_NEAR(kwIntersectPlanes(&floor, &parallel, &line), 3.0f, 1e-5f);
    ExpectVec(line.point, 0.0f, 0.0f, 0.0f, 0.0f);
    ExpectVec(line.direction, 0.0f, 0.0f, 0.0f, 0.0f);

    const KwPlane wall = {{2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    EXPECT_EQ(kwIntersectPlanes(&floor, &wall, &line), 0.0f);
    // direction nB x nA = (1,0,0) x (0,1,0) = (0,0,1); the point lies on both planes.
    ExpectVec(line.direction, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(line.point.x, 2.0f, 1e-5f);
    // Only x and y are checked: the line runs along z, so a point with any z on it would be right.
    EXPECT_NEAR(line.point.y, 1.0f, 1e-5f);
}

TEST(KwGeometryRounding, TruncateRoundAwayAndFraction) {
    struct Case { float x, truncated, away, fraction; };
    // The fraction is x minus the truncated value, so it keeps the sign of x. Whole numbers are
    // not moved by rounding away, and -1.25 goes to -2 though -1 is nearer.
    const Case cases[] = {
        {-1.5f, -1.0f, -2.0f, -0.5f}, {1.5f, 1.0f, 2.0f, 0.5f}, {-1.25f, -1.0f, -2.0f, -0.25f},
        {2.0f, 2.0f, 2.0f, 0.0f},     {0.0f, 0.0f, 0.0f, 0.0f}, {-0.75f, 0.0f, -1.0f, -0.75f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kwTruncateFloat(c.x), c.truncated) << c.x;
        EXPECT_EQ(kwRoundAwayFromZero(c.x), c.away) << c.x;
        EXPECT_FLOAT_EQ(kwGetFraction(c.x), c.fraction) << c.x;
    }
}

TEST(KwGeometryBoxes, BoundingBoxesAndTouchingOverlap) {
    const KwVector pts[8] = {{1, 2, 3}, {-1, 0, 5}, {4, -2, 0}, {0, 0, 0}, {2, 2, 2}, {3, 1, -6}, {0, 7, 1}, {1, 1, 1}};
    KwVector lo, hi;
    kwGetPointsBoundingBox(pts, &lo, &hi);
    // The limits are found for each axis on its own, so the corners need not be input points: here
    // -1, -2 and -6 come from three different ones.
    ExpectVec(lo, -1, -2, -6, 0);
    ExpectVec(hi, 4, 7, 5, 0);

    const KwCapsule cap = {{1, 5, 0}, {-2, 3, 4}, 0.5f};
    kwGetCapsuleBoundingBox(&cap, &lo, &hi);
    // The smaller end coordinate on each axis minus the radius: -2 - 0.5, 3 - 0.5 and 0 - 0.5.
    ExpectVec(lo, -2.5f, 2.5f, -0.5f, 0);
    ExpectVec(hi, 1.5f, 5.5f, 4.5f, 0);

    const KwVector a0 = {0, 0, 0}, a1 = {1, 1, 1};
    struct Case { KwVector b0, b1; int overlap; };
    // Boxes overlap when their ranges meet on all three axes, with equal ends counted. The second
    // case misses by 0.001 on x alone, and the fourth is apart on y only.
    const Case cases[] = {
        {{1, 1, 1}, {2, 2, 2}, 1},         // touching corners count
        {{1.001f, 0, 0}, {2, 1, 1}, 0},
        {{0.5f, 0.5f, -3}, {0.6f, 0.6f, 0}, 1},
        {{0.5f, 2, 0.5f}, {0.6f, 3, 0.6f}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(kwDoBoxesOverlap(&a0, &a1, &c.b0, &c.b1), c.overlap);
}

// The unit cube numbered as the faces expect (outward normals).
const KwVector kCube[8] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}};

TEST(KwGeometryBoxes, CapsuleBoxHit) {
    struct Case { const char* what; KwCapsule capsule; int hit; };
    // A capsule wholly inside crosses no face, so it can only be found by testing its ends against
    // the box. In the last case the bounding boxes do overlap, but the segment passes the edge at
    // x = 1, z = 0 at a distance of 0.2 / sqrt(2), about 0.141, which is more than the radius of
    // 0.1.
    const Case cases[] = {
        {"bounding boxes apart", {{5, 5, 5}, {6, 6, 6}, 0.1f}, 0},
        {"start inside", {{0.5f, 0.5f, 0.5f}, {0.5f, 3, 0.5f}, 0.1f}, 1},
        {"end inside", {{3, 0.5f, 0.5f}, {0.75f, 0.25f, 0.5f}, 0.1f}, 1},
        {"whole capsule inside", {{0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f}, 0.05f}, 1},
        {"segment passes through a face", {{0.5f, -1, 0.5f}, {0.5f, 2, 0.5f}, 0.1f}, 1},
        {"slanted through two faces", {{-1, 0.3f, 0.2f}, {2, 0.7f, 0.8f}, 0.1f}, 1},
        {"end cap within the radius of a face", {{0.5f, 1.05f, 0.5f}, {0.5f, 2, 0.5f}, 0.1f}, 1},
        {"end cap beyond the radius", {{0.5f, 1.2f, 0.5f}, {0.5f, 2, 0.5f}, 0.1f}, 0},
        {"passes by a vertical edge", {{1.6f, 0.5f, 0.4f}, {0.4f, 0.5f, -0.8f}, 0.1f}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(kwTestCapsuleBoxHit(kCube, &c.capsule), c.hit) << c.what;
}

class KwGeometryStack : public ::testing::Test {
protected:
    void SetUp() override { kwResetMatrixStack(); }
    void TearDown() override { kwResetMatrixStack(); }
};

TEST_F(KwGeometryStack, LimitsStopPushAndPopWithoutChange) {
    EXPECT_EQ(kwPopMatrices(1), 0);
    EXPECT_EQ(kwGetMatrixStackDepth(), 0);
    const KwMatrix m = {{2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3}};
    // The bottom matrix already fills one slot, so 31 pushes use up the 32. The first push brings
    // its own matrix, and the null ones after it duplicate the top.
    for (int i = 0; i < 31; ++i) ASSERT_EQ(kwPushMatrix(i == 0 ? &m : nullptr), 1) << i;
    EXPECT_EQ(kwPushMatrix(nullptr), 0);  // 32 slots in use
    EXPECT_EQ(kwGetMatrixStackDepth(), 31);
    EXPECT_EQ(kwGetCurrentMatrix()->m[3], 1.0f);  // copies of the pushed matrix
    // Asking for more than the depth is refused as a whole; the 31 pushed matrices stay instead of
    // being popped part of the way.
    EXPECT_EQ(kwPopMatrices(32), 0);
    EXPECT_EQ(kwGetMatrixStackDepth(), 31);
    EXPECT_EQ(kwPopMatrices(30), 1);
    EXPECT_EQ(kwGetMatrixStackDepth(), 1);
}

TEST_F(KwGeometryStack, NullMeansTheTopMatrix) {
    kwTranslateMatrixOrCurrent(nullptr, 1, 2, 3);
    KwMatrix copy;
    kwCopyMatrix(&copy, nullptr);
    // Elements 3, 7 and 11 hold the translation, so 7 is its y part.
    EXPECT_EQ(copy.m[7], 2.0f);
    kwScaleMatrix(nullptr, 2, 2, 2);
    const KwVector p = {1, 1, 1};
    KwVector out[1];
    kwTransformPoints(1, &p, out);
    // The later call acts on the point first: 1 is scaled to 2, then moved by 1, 2 and 3.
    ExpectVec(out[0], 3, 4, 5);
    kwInvertMatrixInPlace(nullptr);
    // Input and output are the same array, so this also needs the transform to read a point fully
    // before writing it. The inverse brings (3, 4, 5) back to (1, 1, 1).
    kwTransformPoints(1, out, out);
    ExpectVec(out[0], 1, 1, 1);
    kwClearTranslation(nullptr);
    EXPECT_EQ(kwGetCurrentMatrix()->m[11], 0.0f);
    kwResetIdentityMatrix();
    EXPECT_EQ(kwGetCurrentMatrix()->m[0], 1.0f);

    const KwVector axis = {0, 0, 2};
    // The axis has length 2 and must not stretch the result. A full turn is 0x10000.
    kwRotateMatrixAboutAxis(nullptr, &axis, 0x4000);  // a quarter turn: +X toward +Y
    const KwVector x = {1, 0, 0};
    kwTransformPoints(1, &x, out);
    ExpectVec(out[0], 0, 1, 0);

    *kwScratchMatrix() = {{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}};
    const KwMatrix ones = {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}};
    // The scratch matrix is the left operand and takes the result: 5 - 1 = 4 in each element.
    kwSubtractMatrixFromScratch(&ones);
    for (float e : kwScratchMatrix()->m) EXPECT_EQ(e, 4.0f);
}

TEST_F(KwGeometryStack, MirrorThroughPlanes) {
    struct Case { KwPlane plane; KwVector in, out; };
    // A coordinate c is mirrored to 2p - c about a plane at p: z = 3 about 5 gives 7, and y = 3
    // about 1 gives -1. The second case shows that neither the length nor the sign of the normal
    // matters.
    const Case cases[] = {
        {{{0, 0, 0}, {0, 1, 0}}, {1, 2, 3}, {1, -2, 3}},
        {{{0, 0, 0}, {0, -3, 0}}, {1, 2, 3}, {1, -2, 3}},
        {{{0, 0, 0}, {1, 0, 0}}, {1, 2, 3}, {-1, 2, 3}},
        {{{0, 0, 5}, {0, 0, 1}}, {1, 2, 3}, {1, 2, 7}},
        {{{0, 1, 0}, {0, 1, 0}}, {0, 3, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        // The mirror is multiplied onto the current matrix, so without a reset each case would
        // also carry the mirrors before it.
        kwResetMatrixStack();
        kwMirrorCurrentMatrix(&c.plane);
        KwVector out;
        kwTransformPoints(1, &c.in, &out);
        ExpectVec(out, c.out.x, c.out.y, c.out.z, 0.03f);
    }
}

TEST_F(KwGeometryStack, ProjectToScreen) {
    // The projection reads the global screen size, so the old values are saved here and put back
    // at the end.
    const float savedW = ScreenWidth, savedH = ScreenHeight;
    ScreenWidth = 640.0f;
    ScreenHeight = 480.0f;
    kwMakePerspectiveMatrix(nullptr, 3.14159265f / 2.0f, 1.0f, 1.0f, 1000.0f);
    struct Case { KwVector p; float x, y; };
    // With a 90 degree view, a point at depth 10 reaches the screen edge at 10 units. So x = 5 is
    // halfway out, 320 + 160 = 480, and y = 5 gives 240 - 120 = 120, as screen y runs downward.
    // Visible points have negative z.
    const Case cases[] = {{{0, 0, -10}, 320, 240}, {{5, 0, -10}, 480, 240}, {{0, 5, -10}, 320, 120}, {{-10, -10, -10}, 0, 480}};
    for (const Case& c : cases) {
        float out[2];
        kwProjectToScreen(&c.p, out);
        EXPECT_NEAR(out[0], c.x, 1e-3f);
        EXPECT_NEAR(out[1], c.y, 1e-3f);
    }
    ScreenWidth = savedW;
    ScreenHeight = savedH;
}

} // namespace kwutil_geometry_test
