// The sine table and the angle and float helpers.
#include "graphics/kw/KwMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace kw_angle_test {

// Entry 1024 is the quarter turn, so a full turn takes 4096 steps of the table. An angle counts
// 65536 to the turn, which makes one step 16 angle units.
TEST(KwAngle, SineTableAtTheQuarterTurns) {
    const float* t = kwSineTable();
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_EQ(t[1024], 1.0f);
    EXPECT_EQ(t[512], static_cast<float>(std::sin(M_PI / 4)));

    struct Case {
        Angle angle;
        float sine;
        float cosine;
    };
    // Angles outside 0 to 65535 are included on purpose: -16384 is the same direction as 49152,
    // and 65536 + 16384 the same as 16384.
    const Case cases[] = {
        {0, 0.0f, 1.0f},          {16384, 1.0f, 0.0f},    {32768, 0.0f, -1.0f},
        {49152, -1.0f, 0.0f},     {-16384, -1.0f, 0.0f},  {65536, 0.0f, 1.0f},
        {65536 + 16384, 1.0f, 0.0f}, {-32768, 0.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(kwGetSine(c.angle), c.sine);  // exact at the quarter turns
        EXPECT_EQ(kwGetCosine(c.angle), c.cosine);
    }
}

TEST(KwAngle, SineInterpolatesAndWraps) {
    const float* t = kwSineTable();
    // Entries are 16 units apart, so angle 8 lies midway between the first two and must be their
    // mean.
    EXPECT_FLOAT_EQ(kwGetSine(8), (t[0] + t[1]) * 0.5f);
    for (Angle a : {1, 100, 5000, 16390, 30000, 40000, 60000}) {
        SCOPED_TRACE(a);
        EXPECT_EQ(kwGetSine(a + 65536), kwGetSine(a));
        EXPECT_EQ(kwGetSine(a - 65536), kwGetSine(a));
        // Linear interpolation over steps of 2 pi / 4096 is off by about 3e-7 at most, which
        // leaves room for float rounding within the 2e-6.
        EXPECT_NEAR(kwGetSine(a), std::sin(a * 2 * M_PI / 65536), 2e-6);
        EXPECT_NEAR(kwGetCosine(a), std::cos(a * 2 * M_PI / 65536), 2e-6);
    }
}

// The distance has no sign and reaches 32768. The difference is the first angle minus the second,
// wrapped to -32768 to 32767: 10 - 65530 is -65520, and one turn more gives 16.
TEST(KwAngle, DifferenceDistanceAndStep) {
    EXPECT_EQ(GetAngleDistance(0, 32768), 32768);
    EXPECT_EQ(GetAngleDifference(0, 32768), -32768);
    EXPECT_EQ(GetAngleDifference(10, 65530), 16);
    EXPECT_EQ(GetAngleDifference(65530, 10), -16);

    struct Step {
        Angle target, step, current, expected;
    };
    // The sign of the wrapped difference picks the direction. From 65530 to 100 it is +106, so
    // 65530 + 10 wraps to 4. Half a turn wraps to -32768, hence the downward step from 0 to 65526.
    const Step steps[] = {
        {100, 10, 65530, 4},        // crosses zero upward
        {65530, 10, 100, 90},       // and downward
        {105, 10, 100, 105},        // within one step: lands on the target
        {65536 + 5, 10, 0, 5},      // the target is wrapped to 16 bits
        {32768, 10, 0, 65526},      // exactly half a turn turns downward
        {200, 50, 100, 150},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(StepAngleToward(s.target, s.step, s.current), s.expected)
            << s.target << " " << s.step << " " << s.current;
    }
}

// Without a reference the result stays within half a turn. With one, the side the cross product
// falls on decides between the angle and 65536 minus it, here 16384 or 49152.
TEST(KwAngle, AngleBetweenVectors) {
    const KwVector x = {1, 0, 0};
    const KwVector negX = {-1, 0, 0};
    const KwVector y = {0, 1, 0};
    const KwVector up = {0, 0, 1};
    const KwVector down = {0, 0, -1};
    EXPECT_EQ(GetAngleBetweenVectors(&x, &x, nullptr), 0);
    EXPECT_EQ(GetAngleBetweenVectors(&x, &negX, nullptr), 32768);
    EXPECT_NEAR(GetAngleBetweenVectors(&x, &y, nullptr), 16384, 1);
    // x cross y = +z: a reference against it reads the long way round.
    EXPECT_NEAR(GetAngleBetweenVectors(&x, &y, &up), 16384, 1);
    EXPECT_NEAR(GetAngleBetweenVectors(&x, &y, &down), 65536 - 16384, 1);
}

TEST(KwAngle, VectorAngles) {
    // The 123 is a marker that shows whether x is touched.
    KwAngles out = {123, 0, 0};
    const KwVector forward = {0, 0, -1};
    GetVectorAngles(&forward, &out, nullptr);
    EXPECT_EQ(out.x, 123);  // not written
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 0);
    const KwVector right = {1, 0, 0};
    GetVectorAngles(&right, &out, nullptr);
    EXPECT_NEAR(out.y, 16384, 1);
    const KwVector down = {0, -1, 0};
    GetVectorAngles(&down, &out, nullptr);
    EXPECT_NEAR(out.z, 16384, 1);
    // The third argument is the direction the angles are measured from, so a vector measured
    // against itself gives zero.
    GetVectorAngles(&right, &out, &right);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 0);
}

// The arguments are current, target and step, unlike StepAngleToward, which takes the target
// first. A step of 4 from 5 towards 3 would overshoot and lands on 3. The remainder takes the sign
// of a positive divisor, so -1 by 4 gives 3, and a zero divisor gives 0.
TEST(KwAngle, FloatHelpers) {
    EXPECT_EQ(StepFloatToward(5, 5, 1), 5.0f);
    EXPECT_EQ(StepFloatToward(5, 3, 4), 3.0f);
    EXPECT_EQ(StepFloatToward(3, 5, 1), 4.0f);
    EXPECT_EQ(StepFloatToward(-1, -4, 2), -3.0f);
    EXPECT_EQ(GetFloatRemainder(7.5f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(GetFloatRemainder(7.5f, 2.0f), 1.5f);
    EXPECT_FLOAT_EQ(GetFloatRemainder(-1.0f, 4.0f), 3.0f);
    EXPECT_EQ(kwSwapBytes32(0x11223344u), 0x44332211u);
    // 300.75 stored big-endian: truncated to 300 = 0x012C, bytes exchanged.
    const float value = 300.75f;
    std::uint32_t bits;
    // The bits are moved with memcpy, as the exchanged pattern is no longer the number 300.75 and
    // must not be converted on the way.
    std::memcpy(&bits, &value, 4);
    bits = __builtin_bswap32(bits);
    float stored;
    std::memcpy(&stored, &bits, 4);
    EXPECT_EQ(kwSwapFloatToShort(stored), 0x2C01);
}

} // namespace kw_angle_test
