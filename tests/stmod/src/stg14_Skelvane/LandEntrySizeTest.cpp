// The size class of a moving solid's land entry: every bound is a strict
// "above", and a radius that is not a number counts as small.
#include "src/stg14_Skelvane/LandEntrySize.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(LandEntrySize, SizeClassOfTheRadius) {
    const struct {
        float radius;
        std::uint32_t flags;
    } cases[] = {{250.0f, 0},           {200.001f, 0},          {200.0f, 0x20000000u}, {100.01f, 0x20000000u},
                 {100.0f, 0x40000000u}, {30.001f, 0x40000000u}, {30.0f, 0x60000000u},  {1.0f, 0x60000000u},
                 {NAN, 0x60000000u}};
    for (const auto& c : cases) EXPECT_EQ(LandEntrySizeFlags(c.radius), c.flags) << c.radius;
}

} // namespace
