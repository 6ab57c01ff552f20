#pragma once
// What stage 04's vine files share inside the folder: degrees in 16-bit angle
// units, the circle their speeds are measured on, and the fog switch around
// the drawings that go without fog.
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"

#include <cstdint>

namespace brumel {

inline constexpr float UnitsPerDegree = 182.044f;
inline constexpr float Pi2 = 2.0f * 3.14f;
inline std::int32_t Deg(float degrees) { return static_cast<std::int32_t>(degrees * UnitsPerDegree); }

} // namespace brumel

// The named texture lists of the props (stage 03's object list with the
// torch's post and the waterfall) and of the swinging vines, null-ended.
struct TexList;
TexList* const* BrumelPropTexGroup();
TexList* const* BrumelSwingTexGroup();

namespace brumel {

} // namespace brumel
