#pragma once
// Whole numbers read from placement floats (counts, rows, frames): truncated
// toward zero as the game does, but a value that is not a number gives 0 and
// one beyond the 32-bit range stops at its end, where a plain conversion
// would be undefined.
#include <cmath>
#include <cstdint>

inline std::int32_t PlacementTrunc(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483520.0f) return 2147483520;
    if (value <= -2147483520.0f) return -2147483520;
    return static_cast<std::int32_t>(value);
}
