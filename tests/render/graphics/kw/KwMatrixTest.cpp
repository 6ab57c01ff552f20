// The matrix conventions every drawing routine relies on.
#include "graphics/kw/KwMatrix.h"

#include <gtest/gtest.h>

#include "platform/app/AppGlobals.h"

#include <cmath>
#include <cstring>

namespace kw_matrix_test {

// Checks the 3x4 matrix helpers by pushing known points through them and comparing the results
// with values worked out by hand. A KwMatrix holds three rows of four floats with the translation
// at elements 3, 7 and 11, and it multiplies column vectors; the 4x4 device form is its transpose.
// Tests of free-standing matrices start from identity or a fixed sample, while the matrix stack
// tests share one global stack and reset it around each run. Bit-for-bit comparison is used where
// nothing may be recomputed, and a tolerance where sines, cosines or divisions come in.
constexpr float kTol = 1e-5f;

// The twelve values are all different and none is zero, so a swapped, dropped or rewritten element
// shows up in a comparison.
KwMatrix SampleMatrix() {
    return {{0.5f, -1.25f, 2.0f, 3.0f, 4.0f, 0.75f, -0.5f, -6.0f, 1.5f, 2.5f, -3.5f, 7.0f}};
}

// The default tolerance suits exact inputs; callers that go through angle rotations pass the
// looser 1e-4.
void ExpectVector(const KwVector& v, float x, float y, float z, float tol = kTol) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Comparing bytes is stricter than comparing floats: 0 and -0 count as different here.
bool SameBits(const KwMatrix& a, const KwMatrix& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The stack is global, so it is reset on both sides of a test: depth and top left by one test
// would otherwise become the starting point of the next.
class KwMatrixStackTest : public ::testing::Test {
protected:
    void SetUp() override { kwResetMatrixStack(); }
    void TearDown() override { kwResetMatrixStack(); }
};

// Angles are in units of 65536 to the turn, so 16384 is 90 degrees and 8192 is 45.
struct RotationCase {
    const char* name;
    void (*rotate)(KwMatrix*, Angle);
    Angle angle;
    KwVector in;
    KwVector expected;
};

// A positive quarter turn takes +Y to +Z about X, +Z to +X about Y and +X to +Y about Z.
TEST(KwMatrix, RotationDirectionsOfEachAxis) {
    const RotationCase cases[] = {
        {"X +", kwRotateMatrixX, 16384, {0, 1, 0}, {0, 0, 1}},
        {"X -", kwRotateMatrixX, -16384, {0, 1, 0}, {0, 0, -1}},
        {"X keeps X", kwRotateMatrixX, 16384, {1, 0, 0}, {1, 0, 0}},
        {"Y +", kwRotateMatrixY, 16384, {0, 0, 1}, {1, 0, 0}},
        {"Y -", kwRotateMatrixY, -16384, {0, 0, 1}, {-1, 0, 0}},
        {"Y +X", kwRotateMatrixY, 16384, {1, 0, 0}, {0, 0, -1}},
        {"Z +", kwRotateMatrixZ, 16384, {1, 0, 0}, {0, 1, 0}},
        {"Z -", kwRotateMatrixZ, -16384, {1, 0, 0}, {0, -1, 0}},
        {"Z half", kwRotateMatrixZ, 32768, {1, 0, 0}, {-1, 0, 0}},
        {"Z eighth", kwRotateMatrixZ, 8192, {1, 0, 0}, {0.70710678f, 0.70710678f, 0}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        KwMatrix m = kwIdentityMatrix();
        c.rotate(&m, c.angle);
        KwVector out;
        // The final 0 asks for a point, so translation would be added; a 1 makes it a direction.
        kwTransformPoint(&m, &out, &c.in, 0);
        ExpectVector(out, c.expected.x, c.expected.y, c.expected.z, 1e-4f);
    }
}

TEST(KwMatrix, QuarterTurnAboutYOnIdentity) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, 16384);
    EXPECT_NEAR(m.m[0], 0.0f, 1e-6f);
    // The sine elements must come out as exactly 1 and -1, while the cosine at element 0 may keep
    // a tiny remainder.
    EXPECT_EQ(m.m[2], 1.0f);
    EXPECT_EQ(m.m[8], -1.0f);
    EXPECT_EQ(m.m[3], 0.0f);
}

// Each operation multiplies on the right, so the last one applied moves a point first.
TEST(KwMatrix, OperationsMultiplyOnTheRight) {
    const KwVector p = {1, 0, 0};
    KwVector out;

    KwMatrix translateThenRotate = kwIdentityMatrix();
    kwTranslateMatrix(&translateThenRotate, 10, 0, 0);
    kwRotateMatrixY(&translateThenRotate, 16384);  // T x Ry: the point turns, then moves
    kwTransformPoint(&translateThenRotate, &out, &p, 0);
    // The turn takes (1,0,0) to (0,0,-1), then the move adds 10 to x.
    ExpectVector(out, 10, 0, -1, 1e-4f);

    KwMatrix rotateThenTranslate = kwIdentityMatrix();
    kwRotateMatrixY(&rotateThenTranslate, 16384);
    kwTranslateMatrix(&rotateThenTranslate, 10, 0, 0);  // Ry x T: the move happens in the turned frame
    kwTransformPoint(&rotateThenTranslate, &out, &p, 0);
    // The move gives (11,0,0) first, and the turn then takes +X to -Z, hence -11. The stored
    // translation is turned as well, which puts -10 in element 11.
    ExpectVector(out, 0, 0, -11, 1e-4f);
    EXPECT_NEAR(rotateThenTranslate.m[11], -10.0f, 1e-4f);

    // kwMultiplyMatrix(A, D, B): D = A x B, B applies first.
    KwMatrix a = kwIdentityMatrix();
    kwTranslateMatrix(&a, 0, 5, 0);
    KwMatrix b = kwIdentityMatrix();
    b.m[0] = 3.0f;
    KwMatrix d;
    kwMultiplyMatrix(&a, &d, &b);
    kwTransformPoint(&d, &out, &p, 0);
    ExpectVector(out, 3, 5, 0);
}

TEST(KwMatrix, DirectionFlagLeavesOutTranslation) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, 1, 2, 3);
    KwVector v = {4, 5, 6};
    // Source and destination are the same vector, so all three inputs must be read before the
    // first output is written.
    kwTransformPoint(&m, &v, &v, 1);  // in place
    ExpectVector(v, 4, 5, 6);
    kwTransformPoint(&m, &v, &v, 0);
    ExpectVector(v, 5, 7, 9);
    KwVector w;
    // The argument order differs here: source, destination, then matrix. The result stays (5,7,9)
    // instead of becoming (6,9,12), so this call treats its input as a direction.
    kwTransformVector(&v, &w, &m);
    ExpectVector(w, 5, 7, 9);
}

// A zero angle or a null matrix changes nothing, bit for bit.
TEST(KwMatrix, ZeroAngleAndNullMatrixDoNothing) {
    struct Op {
        const char* name;
        void (*apply)(KwMatrix*);
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Op, and calls
    // with different signatures can share one loop.
    const Op ops[] = {
        {"X 0", [](KwMatrix* m) { kwRotateMatrixX(m, 0); }},
        {"Y 0", [](KwMatrix* m) { kwRotateMatrixY(m, 0); }},
        {"Z 0", [](KwMatrix* m) { kwRotateMatrixZ(m, 0); }},
        {"X or current 0", [](KwMatrix* m) { kwRotateMatrixXOrCurrent(0, m); }},
        {"ZYX all 0", [](KwMatrix* m) { kwRotateMatrixZYX(0, 0, 0, m); }},
        {"translate 0", [](KwMatrix* m) { kwTranslateMatrix(m, 0, 0, 0); }},
        {"multiply by null", [](KwMatrix* m) { kwMultiplyMatrix(m, m, nullptr); }},
        {"from null 4x4", [](KwMatrix* m) { kwConvertMatrixFrom4x4(m, nullptr); }},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        KwMatrix m = SampleMatrix();
        op.apply(&m);
        EXPECT_TRUE(SameBits(m, SampleMatrix()));
    }
    // Null matrices are silent no-ops.
    kwTranslateMatrix(nullptr, 1, 2, 3);
    kwRotateMatrixX(nullptr, 100);
    kwRotateMatrixY(nullptr, 100);
    kwRotateMatrixZ(nullptr, 100);
    kwMultiplyMatrix(nullptr, nullptr, nullptr);
    EXPECT_EQ(kwTransposeRotationInPlace(nullptr), nullptr);
    KwMatrix44 untouched;
    // A recognisable fill pattern makes a partial write visible, which a zeroed matrix could hide.
    std::memset(&untouched, 0x5A, sizeof untouched);
    const KwMatrix44 before = untouched;
    kwConvertMatrixTo4x4(&untouched, nullptr);
    EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0);
}

TEST(KwMatrix, MultiplyInPlaceSquares) {
    const KwMatrix a = SampleMatrix();
    KwMatrix expected;
    kwMultiplyMatrix(&a, &expected, &a);
    KwMatrix d = a;
    // Both sources are also the destination. Writing results straight into it would feed new
    // elements into later sums, so the product has to match the one made with a separate
    // destination.
    kwMultiplyMatrix(&d, &d, &d);
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(d.m[i], expected.m[i]) << i;
    // Spot check one element by hand: row 0 x column 3 plus translation.
    EXPECT_FLOAT_EQ(expected.m[3], 0.5f * 3.0f + -1.25f * -6.0f + 2.0f * 7.0f + 3.0f);
}

TEST(KwMatrix, InverseUndoesTheMatrix) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, 3, -4, 5);
    kwRotateMatrixZYX(1000, -7000, 12000, &m);
    // Doubling one element makes the matrix more than a rotation, so its transpose would no longer
    // serve as the inverse.
    m.m[0] *= 2.0f;
    KwMatrix inverse;
    // A return of 1 reports that the matrix could be inverted.
    EXPECT_EQ(kwInvertMatrix(&m, &inverse), 1);
    KwMatrix product;
    kwMultiplyMatrix(&m, &product, &inverse);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(product.m[i], kwIdentityMatrix().m[i], 1e-4f) << i;

    KwMatrix44 singular = {};
    // The determinant is 1e-3 x 1e-3 x 1e-2 x 1. It is not zero, yet it counts as singular, and
    // the result is an all-zero matrix rather than very large numbers.
    singular.m[0] = 1e-3f;
    singular.m[5] = 1e-3f;
    singular.m[10] = 1e-2f;
    singular.m[15] = 1.0f;  // determinant 1e-8
    const KwMatrix44 zero = kwInvertMatrix4x4(singular);
    for (float v : zero.m) EXPECT_EQ(v, 0.0f);
}

// The world upload's inverse leaves out the last row's zero products: over
// worlds of every kind (identity, turned, mirrored, squashed, far off,
// singular) it gives the full inverse's floats, and a matrix of any other
// shape takes the full inverse itself.
TEST(KwMatrix, AffineInverseGivesTheFullInversesFloats) {
    struct Case {
        const char* name;
        float translate[3];
        Angle angles[3];
        float scale[3];
    };
    const Case cases[] = {
        {"identity", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {"moved", {1250.5f, -37.25f, 9000}, {0, 0, 0}, {1, 1, 1}},
        {"turned", {3, -4, 5}, {1000, -7000, 12000}, {1, 1, 1}},
        {"quarter turns", {-8, 0, 2}, {16384, 16384, -16384}, {1, 1, 1}},
        {"scaled", {0.125f, 2, -3}, {300, 9000, -2000}, {2, 0.5f, 3}},
        {"mirrored", {7, 7, 7}, {-4000, 0, 22000}, {-1, 1, 1}},
        {"far and small", {-98765.5f, 43210.25f, 1e5f}, {5000, 6000, 7000}, {0.01f, 0.02f, 0.03f}},
        {"flattened", {1, 2, 3}, {100, 200, 300}, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, c.translate[0], c.translate[1], c.translate[2]);
        // The table lists angles as x, y, z while the call takes z, y, x, hence the reversed
        // indices.
        kwRotateMatrixZYX(c.angles[2], c.angles[1], c.angles[0], &m);
        // Each column is scaled and column 3 is left alone, which is the same as multiplying by a
        // scale matrix on the right. The flattened case zeroes column 1 and so makes the matrix
        // singular.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) m.m[r * 4 + k] *= c.scale[k];
        // The device's form, as the world upload inverts it.
        KwMatrix44 world, t;
        // The conversion gives the device's transposed layout, and transposing again puts the
        // translation back at 3, 7 and 11 with a last row of (0, 0, 0, 1), the shape the affine
        // shortcut needs.
        kwConvertMatrixTo4x4(&world, &m);
        kwTransposeMatrix4x4To(&t, &world);
        const KwMatrix44 full = kwInvertMatrix4x4(t);
        const KwMatrix44 affine = kwInvertAffineMatrix4x4(t);
        // Float comparison accepts 0 against -0, a difference that leaving out zero products may
        // cause.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(affine.m[i], full.m[i]) << c.name << " element " << i;
    }
    // A projection's last row is not (0, 0, 0, 1): the full inverse, bit for bit.
    const KwMatrix44 p = {{1.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1.001f, -1.001f, 0, 0, 1, 0}};
    const KwMatrix44 full = kwInvertMatrix4x4(p);
    const KwMatrix44 affine = kwInvertAffineMatrix4x4(p);
    EXPECT_EQ(std::memcmp(&full, &affine, sizeof full), 0);
}

TEST(KwMatrix, TransposeRotationInvertsAPureRotation) {
    KwMatrix r = kwIdentityMatrix();
    kwRotateMatrixZYX(3000, 9000, -2000, &r);
    // A translation is added so that the next check can show the transpose discards it.
    r.m[3] = 9.0f;
    KwMatrix t;
    kwTransposeRotation(&t, &r);
    EXPECT_EQ(t.m[3], 0.0f);
    KwMatrix inPlace = r;
    kwTransposeRotationInPlace(&inPlace);
    // Working in place must swap the off-diagonal pairs without losing either value.
    EXPECT_TRUE(SameBits(t, inPlace));
    // The translation has to go before multiplying, or the product would still carry the 9 and not
    // be identity.
    r.m[3] = 0.0f;
    KwMatrix product;
    kwMultiplyMatrix(&r, &product, &t);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(product.m[i], kwIdentityMatrix().m[i], 1e-5f) << i;
}

TEST(KwMatrix, DeviceLayoutIsTheTranspose) {
    const KwMatrix m = SampleMatrix();
    KwMatrix44 d;
    kwConvertMatrixTo4x4(&d, &m);
    // Column 3 of the sample becomes elements 12 to 14, and element 4 moves to 1. The row that a
    // 3x4 matrix lacks is filled in as 0, 0, 0, 1 along elements 3, 7, 11 and 15.
    EXPECT_EQ(d.m[12], 3.0f);
    EXPECT_EQ(d.m[13], -6.0f);
    EXPECT_EQ(d.m[14], 7.0f);
    EXPECT_EQ(d.m[1], 4.0f);
    EXPECT_EQ(d.m[3], 0.0f);
    EXPECT_EQ(d.m[15], 1.0f);
    KwMatrix back;
    // Values are only moved, not computed, so the round trip returns the same bits.
    kwConvertMatrixFrom4x4(&back, &d);
    EXPECT_TRUE(SameBits(back, m));
}

TEST(KwMatrix, AxisRotationMatchesTheAxisCalls) {
    const KwVector yAxis = {0, 2, 0};  // normalised first
    KwMatrix axis;
    // This call takes radians, unlike the angle units of the axis calls.
    kwMakeAxisRotationMatrix(&yAxis, &axis, static_cast<float>(M_PI / 2));
    KwVector out;
    const KwVector z = {0, 0, 1};
    kwTransformPoint(&axis, &out, &z, 0);
    ExpectVector(out, 1, 0, 0);
    const KwVector tiny = {0, 0, 0};
    // A zero axis must not be divided by its own length. With all components zero only the cosine
    // remains on the diagonal and the rest is zero, which is no longer a rotation.
    kwMakeAxisRotationMatrix(&tiny, &axis, 1.0f);
    EXPECT_NEAR(axis.m[0], std::cos(1.0f), 1e-6f);
    EXPECT_EQ(axis.m[1], 0.0f);
}

TEST_F(KwMatrixStackTest, HoldsTheBottomPlusThirtyOnePushes) {
    KwMatrix* bottom = kwGetCurrentMatrix();
    EXPECT_TRUE(SameBits(*bottom, kwIdentityMatrix()));
    // The bottom is made different from identity, so a push that only cleared the new top would be
    // caught.
    kwTranslateMatrix(bottom, 1, 2, 3);
    for (int i = 1; i <= 31; ++i) {
        ASSERT_EQ(kwPushMatrixStack(), 1) << "push " << i;
        EXPECT_EQ(kwGetMatrixStackDepth(), i);
        EXPECT_TRUE(SameBits(*kwGetCurrentMatrix(), *bottom));  // a push copies the top
    }
    KwMatrix* top = kwGetCurrentMatrix();
    // Pointer subtraction works because the slots lie next to each other in one array.
    EXPECT_EQ(top - bottom, 31);
    EXPECT_EQ(kwPushMatrixStack(), 0);  // the 32nd push fails
    // A failed push must leave top and depth as they were, otherwise the 31 pops below would not
    // end at the bottom.
    EXPECT_EQ(kwGetCurrentMatrix(), top);
    EXPECT_EQ(kwGetMatrixStackDepth(), 31);
    for (int i = 31; i >= 1; --i) ASSERT_EQ(kwPopMatrixStack(), 1) << "pop " << i;
    EXPECT_EQ(kwGetCurrentMatrix(), bottom);
    EXPECT_EQ(kwPopMatrixStack(), 0);  // a pop at the bottom fails
    EXPECT_EQ(kwGetCurrentMatrix(), bottom);
}

TEST_F(KwMatrixStackTest, PopRestoresTheMatrixBeforeThePush) {
    kwTranslateMatrix(kwGetCurrentMatrix(), 5, 0, 0);
    // This is a copy by value, since a pointer would follow later changes to the slot.
    const KwMatrix saved = *kwGetCurrentMatrix();
    ASSERT_EQ(kwPushMatrixStack(), 1);
    kwRotateMatrixZOrCurrent(4000, nullptr);
    kwScaleCurrentMatrix(2, 2, 2);
    EXPECT_FALSE(SameBits(*kwGetCurrentMatrix(), saved));
    ASSERT_EQ(kwPopMatrixStack(), 1);
    EXPECT_TRUE(SameBits(*kwGetCurrentMatrix(), saved));
    KwMatrix copy;
    kwCopyCurrentMatrix(&copy);
    EXPECT_TRUE(SameBits(copy, saved));
}

TEST_F(KwMatrixStackTest, AngleRecordOrderFollowsTheFlag) {
    KwVector out;
    const KwAngles b = {0, 16384, 16384};
    const KwVector q = {1, 0, 0};
    kwRotateCurrentMatrixByAngles(&b, 0);  // M x Rz x Ry: Ry first: +X -> -Z, Rz keeps Z
    kwApplyCurrentMatrixToPoint(&q, &out);
    ExpectVector(out, 0, 0, -1, 1e-4f);
    // Without this reset the second rotation would be multiplied onto the first.
    kwResetMatrixStack();
    kwRotateCurrentMatrixByAngles(&b, 1);  // M x Ry x Rz: Rz first: +X -> +Y, Ry keeps Y
    kwApplyCurrentMatrixToPoint(&q, &out);
    ExpectVector(out, 0, 1, 0, 1e-4f);
}

TEST_F(KwMatrixStackTest, LookAtPutsTheEyeAtTheOriginLookingDownMinusZ) {
    const KwVector eye = {10, 5, 20};
    const KwVector target = {10, 5, 0};
    const KwVector up = {0, 1, 0};
    // Target comes before eye in the argument list.
    kwSetLookAtMatrix(&target, &eye, &up);
    KwVector out;
    kwApplyCurrentMatrixToPoint(&eye, &out);
    ExpectVector(out, 0, 0, 0, 1e-4f);
    kwApplyCurrentMatrixToPoint(&target, &out);
    // Eye and target are 20 apart and the view does not scale, so the target lands at z = -20.
    ExpectVector(out, 0, 0, -20, 1e-4f);
    const KwVector above = {10, 8, 20};
    kwApplyCurrentMatrixToPoint(&above, &out);
    ExpectVector(out, 0, 3, 0, 1e-4f);
}

TEST(KwMatrix, PerspectiveRows) {
    // A back buffer of the 640 x 480 shape needs no aspect correction.
    const float savedWidth = ScreenWidth, savedHeight = ScreenHeight;
    ScreenWidth = 640.0f;
    ScreenHeight = 480.0f;
    KwMatrix44 p;
    kwMakePerspectiveMatrix(&p, static_cast<float>(M_PI / 2), 2.0f, 1.0f, 101.0f);
    // With a 90 degree field of view the cotangent of the half angle is 1, and dividing by the
    // aspect of 2 gives 0.5.
    EXPECT_NEAR(p.m[0], 0.5f, 1e-6f);
    EXPECT_NEAR(p.m[5], 1.0f, 1e-6f);
    // Depth runs from 0 to 1: at z = -1 the row gives 1.01 - 1.01 = 0, and at z = -101 it gives
    // 101, which the divide by w = 101 turns into 1.
    EXPECT_NEAR(p.m[10], -101.0f / 100.0f, 1e-6f);
    EXPECT_NEAR(p.m[11], -101.0f / 100.0f, 1e-6f);
    EXPECT_EQ(p.m[14], -1.0f);
    // The screen projection is the row-vector form for a 640 x 480 shaped buffer.
    const KwMatrix44& s = kwGetScreenProjection();
    EXPECT_NEAR(s.m[0], 0.5f, 1e-6f);
    EXPECT_EQ(s.m[11], -1.0f);
    EXPECT_NEAR(s.m[14], 101.0f / -100.0f, 1e-6f);
    // The screen size is global. The checks above are EXPECTs, which carry on after a failure, so
    // this restore is reached.
    ScreenWidth = savedWidth;
    ScreenHeight = savedHeight;
}

TEST(KwMatrix, FrustumAndQuaternionBuilders) {
    KwMatrix44 f;
    // The bounds go top, bottom, left, right. Twice the near distance over the width of 4 gives
    // 0.5, and over the height of 2 gives 1.
    kwMakeFrustumMatrix(&f, 1.0f, -1.0f, -2.0f, 2.0f, 1.0f, 11.0f);
    EXPECT_FLOAT_EQ(f.m[0], 0.5f);
    EXPECT_FLOAT_EQ(f.m[5], 1.0f);
    EXPECT_FLOAT_EQ(f.m[2], 0.0f);
    EXPECT_FLOAT_EQ(f.m[10], -1.1f);
    EXPECT_FLOAT_EQ(f.m[11], -1.1f);
    EXPECT_EQ(f.m[14], -1.0f);
    KwMatrix s;
    kwMakeScreenFrustumMatrix(&s, 1.0f, -1.0f, -2.0f, 2.0f, 1.0f, 2.0f, 3.0f, 0.25f, 0.5f);
    // The 0.5 and 1 of the plain frustum are multiplied by the scales 2 and 3. The offsets are
    // stored negated because the later divide is by -z, which makes them positive again.
    EXPECT_FLOAT_EQ(s.m[0], 1.0f);
    EXPECT_FLOAT_EQ(s.m[2], -0.25f);
    EXPECT_FLOAT_EQ(s.m[5], 3.0f);
    EXPECT_FLOAT_EQ(s.m[6], -0.5f);
    EXPECT_EQ(s.m[10], -1.0f);

    // A quarter turn about Z in row-vector form: +X goes to +Y.
    const float h = std::sqrt(0.5f);
    KwMatrix44 q;
    // A quaternion holds the sine and cosine of half the angle, so 45 degrees in both terms means
    // a 90 degree turn: 1 - 2h x h = 0 and 2h x h = 1.
    kwMakeQuaternionMatrix4x4(&q, 0.0f, 0.0f, h, h);
    EXPECT_NEAR(q.m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(q.m[1], 1.0f, 1e-6f);
    EXPECT_NEAR(q.m[4], -1.0f, 1e-6f);
    EXPECT_EQ(q.m[15], 1.0f);
    KwMatrix fromQ;
    // The conversion transposes the row-vector form, so the result can be compared with the
    // ordinary Z rotation.
    kwConvertMatrixFrom4x4(&fromQ, &q);
    KwMatrix rz;
    kwMakeRotationZMatrix(&rz, 16384);
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(fromQ.m[i], rz.m[i], 1e-6f) << i;
}

} // namespace kw_matrix_test
