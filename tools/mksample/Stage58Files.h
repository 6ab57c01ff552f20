#pragma once
// Where stage 58's sample files put things, for the builders and the tests.
#include <cstdint>

namespace mksample::stage58 {

inline constexpr std::uint16_t RowLazer = 92;
// The laser across the floor ahead of the start at a runner's waist: ends 50
// either side of its centre (scale x 4), sweeping 20 along z at 2 degrees a frame.
inline constexpr float LazerX = 0.0f, LazerY = 5.0f, LazerZ = -150.0f;
inline constexpr float LazerScaleX = 4.0f, LazerSweep = 20.0f, LazerRate = 2.0f;
// A second laser, still, beside the first: the two beams alternate.
inline constexpr float StillLazerX = 0.0f, StillLazerZ = -300.0f;

} // namespace mksample::stage58
