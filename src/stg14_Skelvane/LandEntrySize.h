#pragma once
// The size class of a dynamic land entry: the bits that tell the land code how
// far around a moving solid it must look. Moving land of many stages uses it.
#include <cstdint>

// 0 above radius 200, 0x20000000 above 100, 0x40000000 above 30, else (also
// for a NaN) 0x60000000; callers OR in their own flags.
std::uint32_t LandEntrySizeFlags(float radius);
