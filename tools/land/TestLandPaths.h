#pragma once
// The path table of the sample test land: a kind-1 path over the floor
// (west to the centre, north, then east), shared by the sample data library and
// the tests that follow it.
#include "src/land/Land.h"

namespace testland {

// Heading of +x is 0x4000, of +z 0.
inline constexpr PathPoint1 FloorPathPoints[4] = {
    {0, 0x4000, 80.0f, -80.0f, 0.0f, 0.0f},
    {0, 0x0000, 80.0f, 0.0f, 0.0f, 0.0f},
    {0, 0x4000, 60.0f, 0.0f, 0.0f, 80.0f},
    {0, 0x4000, 0.0f, 60.0f, 0.0f, 80.0f},
};
inline constexpr float FloorPathLength = 220.0f;

} // namespace testland
