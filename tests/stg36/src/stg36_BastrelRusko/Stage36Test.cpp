// Stage 36's rules: the eleven areas, the guide texts once each, the last
// area's solid piece, the wall panels' frame and gating, the orb cycle and
// the light fans' colour table.
#include "src/stg36_BastrelRusko/Stage36.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

// The rules overlap, so their order matters. The second row also lies beyond x -1890, yet z below
// -2140 is asked first and gives 0x200. At x 100, z -2000 the x rule gives 0x8 before the deeper z
// rules are reached. A value exactly on a boundary stays in the area on its higher side, as y
// -1200 gives 0x80 and -1200.01 gives 0x800.
TEST(Stage36Areas, TheFirstRuleThatMatchesWins) {
    const struct {
        float x, y, z;
        std::uint32_t area;
    } cases[] = {
        {0, 0, -2140.01f, 0x200},  {-2000, -1300, -2500, 0x200},  // first, whatever else holds
        {0, 0, -100, 0x2},         {-9000, -9000, 50, 0x2},
        {0, 0, -100.01f, 0x4},     {0, 0, -400, 0x4},
        {-450, 0, -400.01f, 0x8},  {100, 0, -2000, 0x8},         // x before the deeper z rules
        {-450.01f, 0, -770, 0x10}, {-600, -487, -1020, 0x20},
        {-600, -487.01f, -1020, 0x400}, {-1090, 0, -1020.01f, 0x40},
        {-1890, -1200, -1500, 0x80}, {-1890, -1200.01f, -1500, 0x800},
        {-1890.01f, 0, -1500, 0x100},
    };
    for (const auto& c : cases) EXPECT_EQ(Stage36AreaBits(c.x, c.y, c.z), c.area) << c.x << " " << c.y << " " << c.z;
}

// The shown byte holds one bit for each text: 1 for text 21 and 2 for text 22. Text 22 therefore
// still comes up when only bit 1 is set, and 0 means no text.
TEST(Stage36Guide, EachTextOnceOnItsOwnStep) {
    const struct {
        std::uint32_t previous, current;
        std::uint8_t shown;
        int text;
    } cases[] = {
        {0x4, 0x8, 0, 21},   {0x4, 0x8, 1, 0},  // walking into 0x8 again shows nothing
        {0x10, 0x8, 0, 0},   {0x4, 0x4, 0, 0},  // only the step from 0x4
        {0x100, 0x200, 0, 22}, {0x100, 0x200, 2, 0},
        {0x800, 0x200, 0, 0},  // 0x200 from another area than 0x100
        {0x100, 0x200, 1, 22},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Stage36GuideFor(c.previous, c.current, c.shown), c.text) << c.previous << " " << c.current << " " << +c.shown;
}

// The second argument is the freeze flag, so both the area and a running world are needed.
TEST(Stage36Piece, SolidOnlyInTheLastAreaWhileTheWorldRuns) {
    EXPECT_TRUE(Stage36PieceSolid(0x200, 0));
    EXPECT_FALSE(Stage36PieceSolid(0x200, 1));
    EXPECT_FALSE(Stage36PieceSolid(0x100, 0));
}

// Each frame is held for two counts: half the counter modulo 8 climbs to 4, and above 4 it is
// taken from 8. Count 10 gives 5, hence 3. The largest counter value is 15 modulo 16 and gives 1,
// so the wave has no jump when the counter wraps.
TEST(Stage36Panels, TheFrameIsATriangleWaveOfSixteenFrames) {
    const std::uint32_t wave[16] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 2, 2, 1, 1};
    for (std::uint32_t f = 0; f < 48; ++f) EXPECT_EQ(Stage36PanelFrame(f), wave[f % 16]) << f;
    EXPECT_EQ(Stage36PanelFrame(0xFFFFFFFFu), 1u);
}

// A panel is shown when its mask shares a bit with the area. The expected number is counted from
// the mask table itself and then pinned to 5, so a changed mask shows up here.
TEST(Stage36Panels, TheLastAreaShowsOnlyThePanelsThatNameIt) {
    int named = 0;
    for (std::uint32_t m : Stage36PanelMasks) named += (m & 0x200) ? 1 : 0;
    EXPECT_EQ(Stage36PanelsShown(0x200), named);
    EXPECT_EQ(named, 5) << "the three 0xB00 panels and the two 0x300 ones";
    EXPECT_EQ(Stage36PanelsShown(0x0), 0);
    EXPECT_EQ(Stage36PanelsShown(0xFFF), 46);
}

// Slot k is lit from frame 12k to 12k + 59. Slot 5 thus runs from 60 to 119, and its end closes
// the cycle of 120 frames.
TEST(Stage36Orbs, SixSlotsOfSixtyFramesTwelveApart) {
    EXPECT_TRUE(Stage36OrbLit(0, 0));
    EXPECT_FALSE(Stage36OrbLit(0, 1));
    EXPECT_TRUE(Stage36OrbLit(59, 0));
    EXPECT_FALSE(Stage36OrbLit(60, 0));
    EXPECT_TRUE(Stage36OrbLit(119, 5));
    EXPECT_FALSE(Stage36OrbLit(120, 5)) << "the cycle starts over";
    EXPECT_TRUE(Stage36OrbLit(120, 0));
}

// Ninety entries stand 4 degrees apart, so entry 89 is at 356 and 358 lies halfway to entry 0. The
// blend may differ by one from the average through rounding.
TEST(Stage36Fans, TheColourTableClosesFromEntry89ToEntry0) {
    const auto channels = [](std::uint32_t c) {
        return std::array<int, 3>{static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                  static_cast<int>(c & 0xFF)};
    };
    const auto e0 = channels(LightFanColour(1.0f, 0.0f));
    const auto e89 = channels(LightFanColour(1.0f, 356.0f));
    const auto half = channels(LightFanColour(1.0f, 358.0f));
    for (int k = 0; k < 3; ++k) {
        EXPECT_LE(std::abs(half[k] - (e0[k] + e89[k]) / 2), 1) << "channel " << k;
    }
    EXPECT_EQ(LightFanColour(1.0f, 360.0f), LightFanColour(1.0f, 0.0f)) << "a whole turn";
    EXPECT_EQ(LightFanColour(0.5f, 0.0f) >> 24, 127u) << "alpha 255 x intensity";
    // Only the colour bits are compared: at intensity 0 they are black whatever the angle.
    EXPECT_EQ(LightFanColour(0.0f, 100.0f) & 0xFFFFFFu, 0u);
}

} // namespace
