// The lap counter's place on screens of other shapes: carried outward with
// the width, less the HUD's shift, then a twentieth in up to 16:10 and out
// beyond it. And the HUD's right-hand group, drawn with the shift negated,
// stands as far in from the right edge as its mirror image on the left.
#include "src/Cart/Cart.h"

#include <gtest/gtest.h>

namespace {

TEST(CartLapCounter, XFollowsTheScreensShape) {
    struct Case {
        float x, width, height, shift;
        int expected;
    };
    const Case cases[] = {
        {460.0f, 640.0f, 480.0f, 0.0f, 437},    // 4:3: 460 - 23
        {460.0f, 1280.0f, 960.0f, 0.0f, 437},   // the same shape, larger
        {460.0f, 1280.0f, 800.0f, 0.0f, 464},   // 16:10: 460 + 0.2 x 140 = 488, still in: 488 - 24
        {460.0f, 1920.0f, 1080.0f, 0.0f, 531},  // 16:9: trunc(460 + 0.333 x 140) = 506, out: 506 + 25
        {460.0f, 640.0f, 480.0f, 40.0f, 399},   // the shift comes off before the twentieth: 420 - 21
        {460.0f, 0.0f, 0.0f, 0.0f, 437},        // no size: the 640 x 480 screen
    };
    for (const Case& c : cases)
        EXPECT_EQ(LapDrawX(c.x, c.width, c.height, c.shift), c.expected) << c.width << " x " << c.height;
}

TEST(CartHudLayout, AMirroredGroupKeepsItsDistanceFromTheRightEdge) {
    // The screens' shapes with the shift the ring counter sets for each
    // (40 less 276 for every unit the shape is wider than 4:3).
    struct Case {
        float width, height, shift;
    };
    const Case cases[] = {
        {640.0f, 480.0f, 40.0f},      // 4:3
        {1280.0f, 800.0f, -15.2f},    // 16:10
        {853.0f, 480.0f, -51.85f},    // 16:9
        {2560.0f, 1080.0f, -144.0f},  // 21:9
    };
    for (const Case& c : cases) {
        // The screen's edges in layout units (the 640 x 480 layout centred).
        const float half = c.width / c.height * 480.0f / 2.0f;
        const float left = 320.0f - half, right = 320.0f + half;
        // The left-hand clock and label against the lap times' label and last digit.
        for (const float x : {16.0f, 92.0f, 460.0f, 607.0f}) {
            const float plain = CartHudX(x, false, c.shift) - left;
            const float mirrored = right - CartHudX(640.0f - x, true, c.shift);
            EXPECT_NEAR(mirrored, plain, 1e-3f) << c.width << " x " << c.height << " at " << x;
        }
    }
    // On the 4:3 screen the lap times' last digit (13 wide, from 607) ends
    // inside the right edge.
    EXPECT_LT(CartHudX(607.0f, true, 40.0f) + 13.0f, 640.0f);
}

} // namespace
