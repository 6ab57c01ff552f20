#pragma once
// What stage 03's object files share inside the folder: angle units and the
// random fraction.
#include "graphics/kw/KwMatrix.h"
#include "src/misc/GameRand.h"

#include <cmath>
#include <cstdint>

namespace tolvery {

inline constexpr float UnitsPerDegree = 182.044f;  // one degree in 16-bit angle units
inline constexpr float Pi2 = 2.0f * 3.14f;         // the circle the vines' speeds are measured on

// Degrees to 16-bit angle units, truncated.
inline std::int32_t Deg(float degrees) { return static_cast<std::int32_t>(degrees * UnitsPerDegree); }
inline Angle DegAngle(float degrees) { return static_cast<Angle>(Deg(degrees)); }
// The angle rate x t of a frame-counter wave, in unsigned arithmetic.
inline Angle Wave(std::uint32_t rate, std::uint32_t t) { return static_cast<Angle>((rate * t) & 0xFFFFu); }
// rand / 32768 of the game's generator.
inline float Rand() { return static_cast<float>(GameRand()) / 32768.0f; }

} // namespace tolvery
