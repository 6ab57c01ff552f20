// The lap counter's place on screens of other shapes: carried outward with
// the width, less the HUD's shift, then a twentieth in up to 16:10 and out
// beyond it.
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

} // namespace
