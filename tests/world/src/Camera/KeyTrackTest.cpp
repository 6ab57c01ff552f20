// Key tracks: record layout, weight tables, sampling and clamping.
#include "src/Camera/KeyTrack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// Each field starts at a multiple of its own size: in "CSF" the one-byte C sits at 0, S skips to 2
// and F to 4, which gives a size of 8.
TEST(KeyTrack, FormatOffsetsAndSizes) {
    struct Case {
        const char* format;
        std::vector<std::int32_t> offsets; // then the size
    };
    const Case cases[] = {
        {"FFF", {0, 4, 8, 12}}, {"CSF", {0, 2, 4, 8}}, {"CC", {0, 1, 2}}, {"cSs", {0, 2, 4, 6}}, {"Cl", {0, 4, 8}},
    };
    for (const Case& c : cases) {
        std::int32_t out[KeyTrackMaxFields + 1];
        const int n = KeyFormatOffsets(c.format, out);
        // The return value counts the fields and the size follows the last offset, so a mismatch
        // has to stop here before the loop indexes past the expected list.
        ASSERT_EQ(n + 1, static_cast<int>(c.offsets.size())) << c.format;
        for (int i = 0; i <= n; ++i) EXPECT_EQ(out[i], c.offsets[i]) << c.format << " " << i;
    }
    std::int32_t out[KeyTrackMaxFields + 1];
    // One unknown letter rejects the whole format, even after a valid field.
    EXPECT_EQ(KeyFormatOffsets("FQ", out), -1);
}

TEST(KeyTrack, WeightTablesAtTheEnds) {
    KeyTrackTablesBuild();
    const float* l0 = KeyTrackWeights(0, 0);
    EXPECT_FLOAT_EQ(l0[0], 0.0f);
    EXPECT_FLOAT_EQ(l0[1], 1.0f);
    EXPECT_FLOAT_EQ(l0[2], 0.0f);
    const float* b0 = KeyTrackWeights(1, 0);
    EXPECT_NEAR(b0[0], 1.0f / 6.0f, 1e-6f);
    EXPECT_NEAR(b0[1], 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(b0[2], 1.0f / 6.0f, 1e-6f);
    EXPECT_NEAR(b0[3], 0.0f, 1e-6f);
    // Rows are hundredths of the way between two keys. Weights that sum to 1 keep a track of equal
    // keys constant.
    for (int row = 0; row <= 100; ++row) {
        for (int curve = 0; curve < 2; ++curve) {
            const float* w = KeyTrackWeights(curve, row);
            EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0f, 1e-5f) << curve << " " << row;
        }
    }
}

// The members must match the "Fi" format used below, with x at offset 0 and n at 4.
struct Key {
    float x;
    std::int32_t n;
};

TEST(KeyTrack, SamplesBlendNeighboursAndLoop) {
    const Key keys[5] = {{0, 0}, {10, 100}, {20, 200}, {30, 300}, {40, 400}};
    Key out{};
    KeyTrack t{keys, 5, "Fi", 0, &out, 0};
    KeyTrackSample(&t, 2.0f); // Lagrange reproduces a key at its time
    EXPECT_FLOAT_EQ(out.x, 20.0f);
    EXPECT_EQ(out.n, 200);
    // Halfway, the cubic weights are -1/16, 9/16, 9/16 and -1/16, so keys 0, 10, 20 and 30 give
    // 5.625 + 11.25 - 1.875 = 15.
    KeyTrackSample(&t, 1.5f);
    EXPECT_NEAR(out.x, 15.0f, 1e-3f);
    t.curve = 1; // the B-spline at a key: 1/6, 2/3, 1/6
    KeyTrackSample(&t, 2.0f);
    EXPECT_NEAR(out.x, 20.0f, 1e-3f);
    KeyTrackSample(&t, 0.0f); // key before 0 is the last key
    EXPECT_NEAR(out.x, (40.0f + 4 * 0.0f + 10.0f) / 6.0f, 1e-3f);
    KeyTrackSample(&t, 4.5f); // the last key blends with the first ones
    const float* w = KeyTrackWeights(1, 50);
    EXPECT_NEAR(out.x, w[0] * 30 + w[1] * 40 + w[2] * 0 + w[3] * 10, 1e-3f);
    // Key 0 holds n = 0, so its term is left out; the tolerance of 1 allows for conversion to an
    // integer.
    EXPECT_NEAR(out.n, w[0] * 300 + w[1] * 400 + w[3] * 100, 1.0);
}

TEST(KeyTrack, ShortTracksAndTimesOutsideStayInsideTheKeys) {
    const float keys[3] = {1.0f, 2.0f, 3.0f};
    float out = -1.0f;
    KeyTrack t{keys, 3, "F", 0, &out, 1};
    for (float time : {-5.0f, 0.0f, 2.9f, 3.0f, 100.0f, 1e30f}) {
        // Resetting to -1 makes a sample that writes nothing fail the lower bound.
        out = -1.0f;
        KeyTrackSample(&t, time);
        EXPECT_GE(out, 1.0f - 1e-4f) << time;
        EXPECT_LE(out, 3.0f + 1e-4f) << time;
    }
    t.keyCount = 1;
    KeyTrackSample(&t, 0.5f);
    EXPECT_FLOAT_EQ(out, 1.0f);
    t.keyCount = 0;
    out = -1.0f;
    KeyTrackSample(&t, 0.5f);
    // With no keys the output is left untouched.
    EXPECT_FLOAT_EQ(out, -1.0f);
}

} // namespace
