// Stage 28's scenery rules: the neon glow's flicker, the plant's sway frames,
// the windmill's speed, the block's nearness and the ship's sound and motion.
#include "src/stg28_Tombrel/Stage28.h"

#include "graphics/kw/KwMatrix.h"
#include "src/c_colli/Collision.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TombrelNeon, GlowDipsToAFifthThenComesBackToFull) {
    // No early turn (r high), and the choice at the second dip goes back up to full.
    NeonFlickerState s = {0, 0x4000};
    std::vector<int> glows;
    int request = -1;
    for (int i = 0; i < 40 && request < 0; ++i) {
        request = NeonFlickerStep(s, 0.9f, 0.1f);
        glows.push_back(s.glow);
    }
    const std::vector<int> expected = {0x3800, 0x3000, 0x2800, 0x2000, 0x1800, 0x1000, 0x800,  // down in seven
                                       0x1000, 0x1800, 0x2000,                                  // up to the cap
                                       0x1800, 0x1000, 0x800,                                   // down again
                                       0x1000, 0x1800, 0x2000, 0x2800, 0x3000, 0x3800, 0x4000}; // back to full
    EXPECT_EQ(glows, expected);
    EXPECT_EQ(request, 0);
    EXPECT_EQ(NeonBrightness(0x4000), 255);
    EXPECT_EQ(NeonBrightness(0x800), static_cast<int>(kwGetSine(0x800) * 255.0f));
}

TEST(TombrelNeon, FlickerStepsTurnEarlyAndRepeat) {
    const struct {
        NeonFlickerState in;
        float r, fresh;
        NeonFlickerState out;
        int request;
    } cases[] = {
        {{1, 0x800}, 0.2f, 0.0f, {2, 0x1000}, -1},   // an early turn below the cap
        {{1, 0x1800}, 0.9f, 0.0f, {2, 0x2000}, -1},  // the cap
        {{2, 0x1000}, 0.9f, 0.7f, {1, 0x800}, -1},   // flickers once more
        {{2, 0x1000}, 0.9f, 0.2f, {3, 0x800}, -1},   // rises to full
        {{3, 0x3800}, 0.9f, 0.0f, {3, 0x4000}, 0},   // full: back to steady
        {{0, 0x1000}, 0.9f, 0.0f, {1, 0x800}, -1},
    };
    for (const auto& c : cases) {
        NeonFlickerState s = c.in;
        EXPECT_EQ(NeonFlickerStep(s, c.r, c.fresh), c.request) << int(c.in.step) << " " << c.in.glow;
        EXPECT_EQ(s.step, c.out.step) << int(c.in.step) << " " << c.in.glow;
        EXPECT_EQ(s.glow, c.out.glow) << int(c.in.step) << " " << c.in.glow;
    }
}

std::vector<int> Sway(float scaleY) {
    std::vector<int> frames;
    int f = WeedNextFrame(0, scaleY, true);
    for (int i = 0; i < 40 && f != 0; ++i) {
        frames.push_back(f);
        f = WeedNextFrame(f, scaleY, true);
    }
    return frames;
}

TEST(TombrelWeed, SwayFramesFollowTheSpeedAndEndAtRest) {
    std::vector<int> oneByOne;
    for (int i = 1; i <= 19; ++i) oneByOne.push_back(i);
    EXPECT_EQ(Sway(0.0f), oneByOne);
    EXPECT_EQ(Sway(4.0f), (std::vector<int>{5, 10, 15}));
    EXPECT_EQ(Sway(-1.0f), std::vector<int>{});        // no speed: never starts
    EXPECT_EQ(Sway(-3.0f), std::vector<int>{});        // backward speed would never come back: stays at rest
    EXPECT_EQ(WeedNextFrame(0, 0.0f, false), 0);       // walking slowly or jumping through leaves it still
    EXPECT_EQ(WeedNextFrame(-4, -3.0f, false), 0);     // a stray frame goes back to rest
}

TEST(TombrelWindmill, SpeedIsTheLowSixteenBitsSigned) {
    const struct {
        std::int32_t rotationZ;
        int speed;
    } cases[] = {{0, 0}, {0x100, 256}, {0xFF00, -256}, {0x1FF00, -256}, {0x7FFF, 0x7FFF}};
    for (const auto& c : cases) EXPECT_EQ(WindmillSpeed(c.rotationZ), c.speed) << c.rotationZ;
}

TEST(TombrelBlock, NearnessGrowsWithTheLargestSize) {
    const struct {
        TaskVector scale;
        float radius;
    } cases[] = {{{0, 0, 0}, 210.0f}, {{-1, 0, 0}, 210.0f}, {{0, 3, 1}, 810.0f}, {{2, 0, -1}, 610.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(BlockNearRadius(c.scale), c.radius);
}

TEST(TombrelShip, VolumeFadesWithDistanceAndStopsBeyond3500) {
    const struct {
        float d;
        bool sounds;
        int volume;
    } cases[] = {{0.0f, true, 85}, {1500.0f, true, 85}, {2864.0f, true, 9}, {3045.0f, true, 0}, {3499.0f, true, -24}, {3500.0f, false, 0}};
    for (const auto& c : cases) {
        int v = 0;
        EXPECT_EQ(ShipVolume(c.d, &v), c.sounds) << c.d;
        if (c.sounds) {
            EXPECT_EQ(v, c.volume) << c.d;
        }
    }
}

TEST(TombrelShip, MotionWrapsBothWays) {
    const struct {
        float frame, scaleY;
        int count;
        float next;
    } cases[] = {
        {0.0f, 0.0f, 200, 0.667f},   {10.0f, -1.0f, 200, 10.0f},  // speed 0: stands
        {198.9f, 0.0f, 200, 0.0f},   {0.0f, -3.0f, 200, 199.0f},  // past the end / below 0
        {5.0f, 0.0f, 0, 0.0f},       {5.0f, 0.0f, 1, 0.0f},       // no frames / one frame
    };
    for (const auto& c : cases) EXPECT_NEAR(ShipNextFrame(c.frame, c.scaleY, c.count), c.next, 1e-4f) << c.frame;
}

TEST(TombrelWall, SightCrossesTheWindowTenInFront) {
    EXPECT_FLOAT_EQ(WallWidth(1.0f), 1.0625f);
    EXPECT_FLOAT_EQ(WallWidth(-2.0f), 0.8f);
    const float w = 1.0625f;  // window |X| < 58.125
    const struct {
        KwVector p, c;
        int seeThrough;
    } cases[] = {
        {{0, 20, -40}, {0, 40, 100}, 1},          // player behind, camera in front
        {{58.0f, 20, -40}, {58.0f, 20, 100}, 1},  // inside the edge
        {{58.2f, 20, -40}, {58.2f, 20, 100}, 0},  // past it
        {{0, 20, 20}, {0, 40, 100}, 0},           // both in front: drawn solid
        {{0, 70, -40}, {0, 70, 100}, 0},          // over the top
        {{0, -9, -40}, {0, -9, 100}, 1},
        {{10, 20, -10}, {0, 40, 100}, 1},         // player on the plane: his own spot
        {{0, 20, -10}, {0, 20, -10}, 0},          // no line
    };
    for (const auto& c : cases)
        EXPECT_EQ(WallSightLocal(c.p, c.c, w), c.seeThrough) << c.p.x << " " << c.p.y << " " << c.p.z;
    EXPECT_EQ(WallSightLocal({55, 20, -40}, {55, 20, 100}, 0.8f), 0) << "the narrow wall's window ends at 45";
}

TEST(TombrelBlink, UpInFiveFramesDownOverFiftyFive) {
    const struct {
        std::uint32_t frame;
        float q;
    } cases[] = {{0, 0.0f}, {2, 0.5f}, {4, 1.0f}, {5, 54.0f / 54.0f}, {32, 27.0f / 54.0f}, {59, 0.0f}, {60, 0.0f}, {64, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(TombrelBlink(c.frame), c.q) << c.frame;
}

TEST(TombrelChimney, AnEruptionStepsOnEvenFramesForTwentyFrames) {
    std::uint8_t mode = 1;
    std::int32_t counter = 0;
    std::vector<int> shapes;
    std::uint32_t f = 100;
    for (; mode == 1 && f < 200; ++f) {
        ChimneyEruptionStep(mode, counter, f);
        if (mode == 1) shapes.push_back(ChimneyFrameTable[counter]);
    }
    EXPECT_EQ(f - 100, 19u) << "the tenth step, on the 19th frame after the start, ends it";
    EXPECT_EQ(counter, 0);
    std::vector<int> expected;
    for (int c = 1; c < 10; ++c) expected.insert(expected.end(), {ChimneyFrameTable[c], ChimneyFrameTable[c]});
    EXPECT_EQ(shapes, expected);
}

TEST(TombrelChimney, BackgroundChimneysEruptInTurn) {
    const struct {
        std::uint32_t frame;
        int i, phase;
    } cases[] = {{0, 0, 0}, {9, 0, 9}, {10, 0, -1}, {299, 0, -1}, {300, 0, 0},
                 {289, 1, 0}, {298, 1, 9}, {299, 1, -1}, {288, 1, -1}};
    for (const auto& c : cases) EXPECT_EQ(ChimneyBackgroundPhase(c.frame, c.i), c.phase) << c.frame << " " << c.i;
}

TEST(TombrelHangRing, SpokesStand6553ApartAndTheBarsReachTheEnds) {
    EXPECT_EQ(HangRingSpokeAngles(), (std::vector<std::int32_t>{0, 6553, 13106, 19659, 26212}));
    const struct {
        float sx;
        float barCentre, barHalf, end;
    } cases[] = {{0.0f, 41.0f, 19.0f, 70.0f}, {20.0f, 51.0f, 29.0f, 90.0f}};
    for (const auto& c : cases) {
        CollisionShape s[4];
        HangRingBarShapes(c.sx, s);
        // Each bar runs from the drum (22 out) to its end ball.
        EXPECT_FLOAT_EQ(s[0].centre.x, c.barCentre) << c.sx;
        EXPECT_FLOAT_EQ(s[1].centre.x, -c.barCentre) << c.sx;
        EXPECT_FLOAT_EQ(s[0].centre.x - s[0].b, 22.0f) << c.sx;
        EXPECT_FLOAT_EQ(s[0].b, c.barHalf) << c.sx;
        EXPECT_EQ(s[0].angZ, 0x4000) << "laid along the axis";
        EXPECT_FLOAT_EQ(s[2].centre.x, c.end) << c.sx;
        EXPECT_FLOAT_EQ(s[3].centre.x, -c.end) << c.sx;
    }
}

} // namespace
