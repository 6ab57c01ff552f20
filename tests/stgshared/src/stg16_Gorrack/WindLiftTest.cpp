// The updraft's lift: a 64-frame pulse between 0.5 and 1.0 times a push that
// falls from 0.2625 at the base to 0.0875 at the top.
#include "src/stg16_Gorrack/WindLift.h"

#include <gtest/gtest.h>

namespace {

TEST(WindLift, PulseTimesAPushThatFallsWithHeight) {
    struct Case {
        unsigned frame;
        float rise, height, want;
    };
    const Case cases[] = {
        {0, 0.0f, 100.0f, 0.2625f},     // full pulse at the base
        {0, 100.0f, 100.0f, 0.0875f},   // full pulse at the top
        {32, 0.0f, 100.0f, 0.13125f},   // half pulse at the base
        {64, 50.0f, 100.0f, 0.175f},    // the pulse repeats every 64 frames
        {0, 10.0f, 0.0f, 0.0f},         // no height: no lift
    };
    for (const Case& c : cases)
        EXPECT_NEAR(WindLiftAt(c.frame, c.rise, c.height), c.want, 1e-4f) << c.frame << " " << c.rise;
}

} // namespace
