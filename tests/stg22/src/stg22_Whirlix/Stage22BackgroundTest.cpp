// Stage 22's background pieces: the light strips' sliding start, the lamp
// chains' one-at-a-time lighting, the pools' poison frame written into
// their models and the floor spot's texture chosen by the texture box.
#include "src/stg22_Whirlix/Stage22.h"

#include <gtest/gtest.h>

namespace {

TEST(Stage22Background, TheStripsSlideFromAHundredToMinusAHundredEachWayOfTheirAngle) {
    struct Case {
        std::uint32_t frame;
        std::int32_t angle;
        float start;
    };
    // Length 1400: half of it is 700.
    for (const Case c : {Case{0, 0x8000, 100.0f - 700.0f}, Case{0, 0, -100.0f - 700.0f},
                         Case{150, 0x8000, 0.0f - 700.0f}, Case{299, 0, 99.333f - 700.0f},
                         Case{300, 0x8000, 100.0f - 700.0f}})
        EXPECT_NEAR(WhirlixStripStart(c.frame, c.angle, 1400.0f), c.start, 0.01f) << c.frame << " " << c.angle;
}

TEST(Stage22Background, OneChainLampIsLitAtATimeAndTheLastFadesAsTheNextComesUp) {
    struct Case {
        std::uint32_t frame;
        float lamps[4];
    };
    // The fourth lamp comes up first while the first (lit before it) fades.
    for (const Case& c : {Case{0, {1, 0, 0, 0}}, Case{5, {0.5f, 0, 0, 1}}, Case{20, {0, 0, 0, 1}},
                          Case{38, {0, 0, 0, 1}}, Case{43, {0, 0, 1, 0.5f}}, Case{152 + 5, {0.5f, 0, 0, 1}},
                          Case{114, {0, 1, 0, 0}}, Case{119, {1, 0.5f, 0, 0}}})
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(WhirlixLampBrightness(c.frame, i), c.lamps[i], 1e-5f) << c.frame << " lamp " << i;
}

TEST(Stage22Background, APoolTakesItsFrameInItsTextureChunkAndKeepsTheTopBits) {
    std::uint16_t polygons[] = {8, 0xC005, 65, 0, 0, 255};
    KwModel pool = {nullptr, polygons, {0, 0, 0}, 1.0f, 0, sizeof polygons / 2};
    EXPECT_TRUE(WhirlixPoolFrameSet(&pool, 12));
    EXPECT_EQ(polygons[1], 0xC00Cu);
    std::uint16_t plain[] = {64, 0, 0, 255};
    KwModel untextured = {nullptr, plain, {0, 0, 0}, 1.0f, 0, sizeof plain / 2};
    EXPECT_FALSE(WhirlixPoolFrameSet(&untextured, 12));
    EXPECT_EQ(plain[1], 0u);
    EXPECT_FALSE(WhirlixPoolFrameSet(nullptr, 1));
    for (int i = 0; i < WhirlixPoolCount; ++i) {
        ASSERT_NE(WhirlixPools()[i].node, nullptr);
        EXPECT_TRUE(WhirlixPoolFrameSet(static_cast<KwModel*>(kwNodeConsoleModel(WhirlixPools()[i].node)), 3)) << i;
    }
}

// The box is open: a point on any of its faces takes the plain spot.
TEST(Stage22Background, TheSpotTakesItsSecondTextureOnlyInsideTheTextureBox) {
    struct Case {
        KwVector q;
        int texture;
    };
    const Case cases[] = {
        {{-3830.0f, 285.0f, -1355.0f}, 1},  // the middle
        {{-3959.9f, -16.9f, -1484.9f}, 1},  // just inside the low corner
        {{-3700.1f, 586.9f, -1225.1f}, 1},  // just inside the high corner
        {{-3960.0f, 285.0f, -1355.0f}, 0},  // on each face
        {{-3700.0f, 285.0f, -1355.0f}, 0},
        {{-3830.0f, -17.0f, -1355.0f}, 0},
        {{-3830.0f, 587.0f, -1355.0f}, 0},
        {{-3830.0f, 285.0f, -1485.0f}, 0},
        {{-3830.0f, 285.0f, -1225.0f}, 0},
        {{-3960.5f, 0.0f, -1355.0f}, 0},    // just outside in x, y or z alone
        {{-3830.0f, -17.5f, -1355.0f}, 0},
        {{-3830.0f, 0.0f, -1224.5f}, 0},
        {{0.0f, 0.0f, 0.0f}, 0},            // the hall
        {{3830.0f, 285.0f, 1355.0f}, 0},    // the box mirrored through the origin
    };
    for (const Case& c : cases)
        EXPECT_EQ(WhirlixSpotTextureAt(c.q), c.texture) << c.q.x << " " << c.q.y << " " << c.q.z;
    const KwTexList* list = WhirlixSpotTexList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2u);
    EXPECT_STREQ(list->textures[0].name, "miu32_wx008");
    EXPECT_STREQ(list->textures[1].name, "miu32_wx009");
}

} // namespace
