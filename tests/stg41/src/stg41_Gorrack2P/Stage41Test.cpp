// Stage 41: the bands with their hysteresis, each screen's blocks by band
// and x, each player's light under the shaft and the ambience's volume.
#include "src/stg41_Gorrack2P/Stage41.h"

#include "src/land/Land.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Stage41Band, ClimbingAndFallingChangeTheBandAtTheirOwnHeights) {
    struct Path {
        std::uint8_t startBand;
        std::vector<float> heights;
        std::vector<std::uint8_t> bands;
    };
    const Path paths[] = {
        // Climbing from 560 to 590: upper as soon as it passes 570.
        {1, {560.0f, 569.0f, 575.0f, 590.0f}, {1, 1, 0, 0}},
        // A climb that rests exactly on 570 has not come from below it.
        {1, {570.0f, 575.0f}, {1, 1}},
        // Falling from 610 to 580: lower as soon as it drops below 600.
        {0, {610.0f, 601.0f, 599.0f, 580.0f}, {0, 0, 1, 1}},
        // One that rests exactly on 600 has not come from above it.
        {0, {600.0f, 595.0f}, {0, 0}},
        // Wandering inside the gap keeps the band it had.
        {0, {590.0f, 580.0f, 595.0f}, {0, 0, 0}},
        {1, {575.0f, 590.0f, 585.0f}, {1, 1, 1}},
        // The first start: height 0 remembered, upper band: in the gap it turns upper.
        {0, {585.0f}, {0}},
    };
    for (const Path& path : paths) {
        std::uint8_t band = path.startBand;
        float last = path.heights.front() == 585.0f ? 0.0f : path.heights.front();
        for (std::size_t i = 0; i < path.heights.size(); ++i) {
            band = Stage41Band(band, path.heights[i], last);
            last = path.heights[i];
            EXPECT_EQ(band, path.bands[i]) << "at " << path.heights[i] << " step " << i;
        }
    }
}

TEST(Stage41Band, EachBandPicksItsBlocksByX) {
    const struct {
        std::uint8_t band;
        float x;
        std::uint32_t bits;
    } cases[] = {
        {0, -276.0f, 0x0c00u}, {0, -275.0f, 0x1400u}, {0, 899.0f, 0x1400u}, {0, 900.0f, 0x1c00u},
        {1, -1000.0f, 0x001eu}, {1, 579.0f, 0x001eu}, {1, 580.0f, 0x100000u},
    };
    for (const auto& c : cases) EXPECT_EQ(Stage41BlockBits(c.band, c.x), c.bits) << int(c.band) << " " << c.x;
}

class Stage41Light : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = Stage41Memory();
        for (int i = 0; i < 2; ++i) {
            entries_[i] = LightTable[10 + i];
            selectors_[i] = LightPlayer[i];
        }
    }
    void TearDown() override {
        Stage41Memory() = saved_;
        for (int i = 0; i < 2; ++i) {
            LightTable[10 + i] = entries_[i];
            LightPlayer[i] = selectors_[i];
        }
    }
    Stage41PlayerMemory saved_{};
    LightEntry entries_[2]{};
    std::uint8_t selectors_[2]{};
};

TEST_F(Stage41Light, BelowTheUpperBandEachPlayersLightBrightensTowardTheShaft) {
    const struct {
        int player;
        KwVector at;
        float red, blue, ambient;
    } cases[] = {
        {0, {200.0f, 100.0f, 0.0f}, 0.85f, 1.0f, 0.1f},    // at the axis
        {1, {200.0f, 100.0f, 0.0f}, 0.85f, 1.0f, 0.1f},
        {0, {500.0f, 100.0f, 0.0f}, 0.4f, 0.5f, 0.45f},    // 300 away
        {1, {200.0f, 100.0f, -400.0f}, 0.4f, 0.5f, 0.45f}, // farther
        {0, {350.0f, 100.0f, 0.0f}, 0.625f, 0.75f, 0.275f}, // halfway
    };
    for (const auto& c : cases) {
        // The scene entry carries what the step before computed.
        Stage41PlayerLightStep(c.player, c.at);
        Stage41PlayerLightStep(c.player, c.at);
        const LightEntry& l = LightTable[10 + c.player];
        EXPECT_NEAR(l.red, c.red, 1e-5f) << c.player << " " << c.at.x << " " << c.at.z;
        EXPECT_NEAR(l.green, c.red, 1e-5f);
        EXPECT_NEAR(l.blue, c.blue, 1e-5f);
        EXPECT_NEAR(l.ambient, c.ambient, 1e-5f);
        EXPECT_EQ(l.intensity, 1.0f);
        EXPECT_EQ(LightPlayer[c.player], 10 + c.player);
    }
}

TEST_F(Stage41Light, TheSceneEntryLagsAStepAndClimbingOutGivesTheLightBack) {
    Stage41PlayerLightStep(1, {200.0f, 100.0f, 0.0f});
    Stage41PlayerLightStep(1, {600.0f, 100.0f, 0.0f});
    EXPECT_NEAR(LightTable[11].red, 0.85f, 1e-5f) << "the axis's light, a step late";
    // Pointing from (200, 600, 0) down to the player at the axis.
    EXPECT_NEAR(LightTable[11].direction.y, -1.0f, 1e-5f);
    Stage41PlayerLightStep(1, {600.0f, 650.0f, 0.0f});
    EXPECT_EQ(LightPlayer[1], 1) << "back to player 2's own light";
    LightPlayer[1] = 7;
    Stage41PlayerLightStep(1, {600.0f, 660.0f, 0.0f});
    EXPECT_EQ(LightPlayer[1], 7) << "only the climb out resets it";
}

TEST(Stage41Ambience, TheVolumeFallsFrom125Within75To0From400) {
    const struct {
        float d;
        int volume;
    } cases[] = {{0.0f, 125}, {75.0f, 125}, {76.0f, 124}, {237.5f, 62}, {399.0f, 0}, {400.0f, 0}, {2000.0f, 0}};
    for (const auto& c : cases) EXPECT_EQ(Stage41AmbienceVolume(c.d), c.volume) << c.d;
}

} // namespace
