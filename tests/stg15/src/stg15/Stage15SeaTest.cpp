// Stage 15's sea: the height and wave one ripple gives a vertex at its
// centre and 200 away, the 800 cap, dead and unborn ripples, and a draw that
// leaves the model as it was.
#include "src/stg15/Stage15.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwModelChunks.h"
#include "src/stg12_Armorith/Stage12.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Rebuilds the wave from the ripple's fields, without its strength, which callers multiply in
// themselves. The front is late by d * 0.07 frames, truncated, so 14 frames at 200, where the
// divisor is 2. It tests neither whether the front has arrived nor whether the ripple is over, so
// use it only for ripples that touch the point.
float Expected(const SeaRipple& r, float d) {
    const int t = r.age - static_cast<int>(d * 0.07f);
    const float f = 1.0f - static_cast<float>(t) / static_cast<float>(r.duration);
    return kwGetSine(static_cast<Angle>(static_cast<std::int32_t>(r.step * static_cast<float>(t)))) * f /
           (d * 0.005f + 1.0f);
}

TEST(Stage15Sea, OneRippleRaisesTheGridByDistanceAndStrengthUpToTheCap) {
    struct Case {
        float d, strength;
        std::int32_t age;
        bool touched;
        bool capped;
    };
    for (const Case& c : {Case{0.0f, 10.0f, 20, true, false}, Case{200.0f, 10.0f, 30, true, false},
                          Case{200.0f, 10.0f, 10, false, false},  // the front (age 14 there) has not come yet
                          Case{0.0f, 5000.0f, 20, true, true}, Case{0.0f, 10.0f, 60, false, false}}) {
        SCOPED_TRACE(c.d);
        SeaRipple r{0.0f, 0.0f, c.strength, 1000.0f, c.age, 60, true};
        const Stage15Wave w = Stage15WaveAt(c.d, 0.0f, &r, 1);
        EXPECT_EQ(w.touched, c.touched);
        if (!c.touched) {
            EXPECT_EQ(w.height, 0.0f);
            EXPECT_EQ(w.sum, 0.0f);
            continue;
        }
        const float h = Expected(r, c.d);
        // The sum takes neither strength nor cap: at strength 5000 it is still about 0.63, while
        // the height, about 3135 uncapped, stops at 800.
        EXPECT_NEAR(w.sum, h, 1e-5f);
        EXPECT_NEAR(w.height, c.capped ? 800.0f : h * c.strength, 1e-3f);
    }
    SeaRipple dead{0.0f, 0.0f, 10.0f, 1000.0f, 20, 60, false};
    EXPECT_FALSE(Stage15WaveAt(0.0f, 0.0f, &dead, 1).touched) << "a ripple that is not live";
}

TEST(Stage15Sea, TheLastRippleSetsTheHeightAndTheSumCountsThemAll) {
    SeaRipple two[2] = {{0.0f, 0.0f, 10.0f, 1000.0f, 20, 60, true}, {0.0f, 0.0f, 2.0f, 2000.0f, 25, 60, true}};
    // The first ripple gives about 0.63 and the second about -0.58, so the sum nearly cancels to
    // 0.05. The height is the second wave alone times its strength 2, about -1.16, so swapping the
    // two would change it.
    const Stage15Wave w = Stage15WaveAt(0.0f, 0.0f, two, 2);
    EXPECT_NEAR(w.sum, Expected(two[0], 0.0f) + Expected(two[1], 0.0f), 1e-5f);
    EXPECT_NEAR(w.height, Expected(two[1], 0.0f) * 2.0f, 1e-4f);
}

TEST(Stage15Sea, TheGridSideComesFromTheVertexCountAndAnEmptyModelHasNone) {
    EXPECT_EQ(Stage15GridSide(Stage15SeaModel()), 9);
    // The model only points at this array, so it has to outlive the call.
    std::uint32_t empty[3] = {kKwVertexPositionColour | (1u << 16), 0, 0xFF};
    KwModel none{};
    none.vertexList = empty;
    EXPECT_EQ(Stage15GridSide(&none), 0);
    EXPECT_EQ(Stage15GridSide(nullptr), 0);
}

} // namespace
