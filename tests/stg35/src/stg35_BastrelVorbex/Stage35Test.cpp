#include "src/land/Land.h"
#include "src/stg35_BastrelVorbex/Stage35.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Stage35Areas, TheDecisionTreeSplitsTheBaseAtItsBoundaries) {
    const struct {
        float x, y, z;
        std::uint32_t area;
    } cases[] = {
        {0, 0, -599.9f, 0x2},      {0, 0, -600, 0x4},          // -600 itself is past the start area
        {-200, 0, -700, 0x8},      {-200, 120, -700, 0x10},   {-350, 0, -700, 0x20},
        {0, 121, -800, 0x40},      {0, 0, -800, 0x80},        // -800 belongs to the next band
        {-231, 0, -1200, 0x100},   {-231, 0, -1300, 0x200},
        {-230, 0, -1200, 0x400},   // x -230 takes the right-hand branches
        {20, 0, -1200, 0x800},     {400, 0, -1839, 0x1000},   {670, 0, -1500, 0x2000},
        {671, 0, -1900, 0x4000},   {670, 0, -1900, 0x8000},
        {300, 41, -2300, 0x10000}, {300, 40, -2300, 0x20000}, {300, 0, -2650, 0x40000},
        {300, 0, -3044, 0x40000},  {300, 0, -3045, 0x80000},
    };
    for (const auto& c : cases) EXPECT_EQ(Stage35AreaBits(c.x, c.y, c.z), c.area) << c.x << " " << c.y << " " << c.z;
}

TEST(Stage35Areas, WithoutPlayerOneTheClipKeepsTheLastAreas) {
    Stage35Mask = 0x400;
    Stage35BgClip(nullptr);
    EXPECT_EQ(Stage35Mask, 0x400u);
    EXPECT_EQ(Stage35PreviousMask, 0x400u);
    EXPECT_EQ(LandBlockMask[0], 0x400u);
    Stage35Mask = Stage35PreviousMask = 0;
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
}

TEST(Stage35Hum, TheVolumeSwingsFromMinus10To30AndBackEvery480Frames) {
    int negative = 0;
    for (std::uint32_t f = 0; f < 480; ++f) negative += Stage35HumVolume(f) < 0 ? 1 : 0;
    EXPECT_EQ(Stage35HumVolume(0), 10);
    // The angle truncates just short of the quarter turns.
    EXPECT_EQ(Stage35HumVolume(120), 29);
    EXPECT_EQ(Stage35HumVolume(360), -9);
    EXPECT_GT(negative, 140);  // below zero while sin is under -0.5: a third of the turn
    EXPECT_LT(negative, 170);
}

TEST(Stage35Drawing, TheColourWheelClosesOnItsFirstEntryAndArcsOfNoFramesAreSkipped) {
    // The last quarter steps (indices 357 to 359) blend toward entry 0, never past the table.
    const std::uint32_t first = Stage35ColourWheel(1.0f, 0);
    const std::uint32_t last = Stage35ColourWheel(1.0f, 359);
    EXPECT_EQ(first >> 24, 255u);
    EXPECT_EQ(last >> 24, 255u);
    EXPECT_GT((last >> 16) & 0xFF, 100u) << "still red, next to the start of the wheel";
    EXPECT_EQ(Stage35ColourWheel(1.0f, -359), last) << "the index is taken by its size";
    EXPECT_EQ(Stage35ColourWheel(0.5f, 0) >> 24, 127u);
    EXPECT_EQ(Stage35ArcPeriod(0), 0);
    EXPECT_EQ(Stage35ArcPeriod(8), 21);
    EXPECT_EQ(Stage35ChaseAlpha(0), 0);
    EXPECT_EQ(Stage35ChaseAlpha(14), 255);
    EXPECT_EQ(Stage35ChaseAlpha(59), 0);
}

// Four ground queries around P, each with a floor at the given height (or none).
struct Probe {
    GroundQuery q[4] = {};
    void Floor(int i, float height, std::uint32_t flags = 0) {
        q[i].side[GroundMinusY] = {1, flags, 0, 0, height, {0, 1, 0}};
    }
    void Wall(int i, int side, float coordinate) { q[i].side[side] = {1, 0, 0, 0, coordinate, {1, 0, 0}}; }
};

TEST(Stage35FloorGlow, TheProbeTiltsFreezesAndBridgesANarrowLedge) {
    const KwVector p = {100.0f, 10.0f, -200.0f};
    Stage35Glow g{};
    {
        Probe s;  // a slope along x: tilt about Z only
        s.Floor(0, 6.0f), s.Floor(1, 0.0f), s.Floor(2, 3.0f), s.Floor(3, 3.0f);
        ASSERT_TRUE(Stage35GlowProbe(s.q, p, g));
        EXPECT_EQ(g.kind, 2);
        EXPECT_EQ(g.tiltX, 0);
        EXPECT_GT(g.tiltZ, 0);
        EXPECT_FLOAT_EQ(g.floor, 3.0f);
        EXPECT_FLOAT_EQ(g.x, p.x);
    }
    {
        Probe s;  // a floor marked 0x800 freezes the glow
        s.Floor(0, 0), s.Floor(1, 0, 0x800), s.Floor(2, 0), s.Floor(3, 0);
        EXPECT_FALSE(Stage35GlowProbe(s.q, p, g));
    }
    {
        Probe s;  // two gaps: a narrow ledge, frozen
        s.Floor(0, 0), s.Floor(2, 0);
        EXPECT_FALSE(Stage35GlowProbe(s.q, p, g));
    }
    {
        Probe s;  // one gap beside a near wall: its neighbours' average
        s.Floor(1, 4.0f), s.Floor(2, 2.0f), s.Floor(3, 6.0f);
        s.Wall(0, GroundMinusX, p.x + 20.0f);
        ASSERT_TRUE(Stage35GlowProbe(s.q, p, g));
        EXPECT_FLOAT_EQ(g.floor, 4.0f) << "dz 4 outweighs dx 0";
        EXPECT_GT(g.tiltX, 0) << "rising toward -z";
    }
    {
        Probe s;  // one gap without a near wall: the heights as they are, far too steep
        s.Floor(1, 4.0f), s.Floor(2, 2.0f), s.Floor(3, 6.0f);
        EXPECT_FALSE(Stage35GlowProbe(s.q, p, g));
    }
}

} // namespace
