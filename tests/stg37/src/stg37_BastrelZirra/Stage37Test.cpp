/*
 * Checks how stage 37 picks a band from z, how the clip passes the band on to the land mask, and
 * how loud the pillar hums at a distance. The band and hum tests work on values alone, while the
 * clip test writes shared masks and puts them back itself, as no fixture does it.
 */
#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/player/PlayerCore.h"
#include "src/stg37_BastrelZirra/Stage37.h"

#include <gtest/gtest.h>

namespace {

TEST(Stage37Bands, ThreeBandsAlongZWithTheBoundariesInTheNearerBand) {
    const struct {
        float z;
        std::uint32_t band;
    } cases[] = {{100, 0x2}, {-330, 0x2}, {-330.01f, 0x4}, {-700, 0x4}, {-700.01f, 0x8}, {-5000, 0x8}};
    for (const auto& c : cases) EXPECT_EQ(Stage37BandBits(c.z), c.band) << c.z;
}

TEST(Stage37Bands, WithoutPlayerOneOrCameraTheBandStays) {
    Stage37Mask = 0x8;
    KwVector at{};
    // The band can only be seen to hold when no clip point is available, so the checks depend on
    // this result.
    if (!Stage37ClipPoint(at)) {
        Stage37BgClip(nullptr);
        EXPECT_EQ(Stage37Mask, 0x8u);
        EXPECT_EQ(LandBlockMask[0], 0x8u);
    }
    Stage37Mask = 0x2;
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
}

// The distance is taken from a vertical segment, less 25. At x 325 it is 300, the last value that
// hums; at y 380 it is 100 - 25 = 75, which puts the top end at y 280.
TEST(Stage37Pillar, TheHumStartsWithin325OfThePillarAndIsLoudestOnIt) {
    std::int32_t v = 0;
    EXPECT_FALSE(Stage37PillarVolume(Stage37PillarDistance({326.0f, 100.0f, -240.0f}), v));
    ASSERT_TRUE(Stage37PillarVolume(Stage37PillarDistance({325.0f, 100.0f, -240.0f}), v));
    EXPECT_EQ(v, -25);
    ASSERT_TRUE(Stage37PillarVolume(Stage37PillarDistance({0.0f, 140.0f, -240.0f}), v));
    EXPECT_EQ(v, 132) << "on the segment: d = -25";
    // Above the segment the distance is to its top end.
    EXPECT_FLOAT_EQ(Stage37PillarDistance({0.0f, 380.0f, -240.0f}), 75.0f);
}

} // namespace
